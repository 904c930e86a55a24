#pragma once
// One HTTP GET over libcurl, for the advertisement pictures. The body comes back only for a
// success status; a connection that fails, an error status, a body past the size cap, a
// transfer past its time-out or one cancelled meanwhile all give nothing. Only http and https
// are spoken, also across redirects.
//
// libcurl (libcurl.so.4) is loaded by the first fetch, not with the program. Where it cannot
// be, every fetch gives nothing and the reason is written to standard error once.
#include <atomic>
#include <chrono>
#include <cstddef>
#include <optional>
#include <string>

namespace vantrel::gui {

struct FetchLimits {
    std::chrono::milliseconds connect_timeout{3000};
    // The whole transfer, connection included.
    std::chrono::milliseconds total_timeout{10000};
    // Bytes of body; a larger one is dropped before it is decoded.
    std::size_t max_bytes = 16u << 20;
};

class HttpFetcher {
public:
    explicit HttpFetcher(FetchLimits limits = {});

    // Any thread; one transfer per call. `cancel`, when given, ends the transfer within about
    // 50 ms of being set, also while a connection is still waiting for its server.
    std::optional<std::string> get(const std::string& url,
                                   const std::atomic<bool>* cancel = nullptr) const;

    // Empty when libcurl is loaded (loading it if no fetch has); else why it is not.
    static std::string library_error();
    // What loading `file` in its place says, the same way: empty when it would serve.
    static std::string library_error_for(const char* file);

private:
    FetchLimits limits_;
};

} // namespace vantrel::gui
