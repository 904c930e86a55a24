#include "gui/windows/http_fetcher.h"

#include <curl/curl.h>
#include <memory>
#include <mutex>

namespace vantrel::gui {

namespace {

constexpr int POLL_MS = 50;

struct Transfer {
    std::string body;
    std::size_t max_bytes = 0;
};

std::size_t append_body(char* data, std::size_t size, std::size_t count, void* user) {
    auto* transfer = static_cast<Transfer*>(user);
    const std::size_t bytes = size * count;
    // Returning less than was given ends the transfer as an error.
    if (transfer->body.size() + bytes > transfer->max_bytes)
        return 0;
    transfer->body.append(data, bytes);
    return bytes;
}

void global_init() {
    // curl 7.84 and later initialise safely from any thread; once is enough.
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

} // namespace

HttpFetcher::HttpFetcher(FetchLimits limits)
    : limits_(limits) {
    global_init();
}

std::optional<std::string> HttpFetcher::get(const std::string& url,
                                            const std::atomic<bool>* cancel) const {
    std::unique_ptr<CURL, void (*)(CURL*)> handle(curl_easy_init(), curl_easy_cleanup);
    if (!handle)
        return std::nullopt;
    Transfer transfer;
    transfer.max_bytes = limits_.max_bytes;
    CURL* curl = handle.get();
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    // Threads of this program must never get signals from the resolver's time-outs.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_FAILONERROR, 1L);
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 3L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS,
                     static_cast<long>(limits_.connect_timeout.count()));
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(limits_.total_timeout.count()));
    // A declared length past the cap is refused before any of the body is read.
    curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(limits_.max_bytes));
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, append_body);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &transfer);
    // Driven through a multi handle, so a cancel is seen within one short poll even while
    // the connection waits for a server that never answers.
    std::unique_ptr<CURLM, CURLMcode (*)(CURLM*)> multi(curl_multi_init(), curl_multi_cleanup);
    if (!multi || curl_multi_add_handle(multi.get(), curl) != CURLM_OK)
        return std::nullopt;
    CURLcode result = CURLE_ABORTED_BY_CALLBACK;
    for (int running = 1; running;) {
        if (cancel && cancel->load(std::memory_order_acquire))
            break;
        if (curl_multi_perform(multi.get(), &running) != CURLM_OK)
            break;
        int queued = 0;
        while (CURLMsg* message = curl_multi_info_read(multi.get(), &queued))
            if (message->msg == CURLMSG_DONE)
                result = message->data.result;
        if (running && curl_multi_poll(multi.get(), nullptr, 0, POLL_MS, nullptr) != CURLM_OK)
            break;
    }
    curl_multi_remove_handle(multi.get(), curl);
    if (result != CURLE_OK)
        return std::nullopt;
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    if (status < 200 || status >= 300)
        return std::nullopt;
    return std::move(transfer.body);
}

} // namespace vantrel::gui
