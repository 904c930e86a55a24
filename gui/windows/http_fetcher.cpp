#include "gui/windows/http_fetcher.h"

#include "kernel/base/output.h"

#include <curl/curl.h>
#include <dlfcn.h>
#include <memory>

namespace vantrel::gui {

namespace {

constexpr int POLL_MS = 50;
constexpr const char* CURL_LIBRARY = "libcurl.so.4";

// libcurl is opened on the first fetch rather than linked: linked, every start of the program
// would load it and the dozen libraries it needs and resolve their symbols, for the advert
// pictures alone. Only the header's types and constants are used at build time.
// The functions used, each named once: the table's members take the header's own types, so a
// signature is never written twice, and the look-ups take the names. curl_multi_poll came with
// 7.66; an older library cannot be cancelled in time.
#define VANTREL_CURL_FUNCTIONS(X)                                                                  \
    X(global_init)                                                                                 \
    X(easy_init)                                                                                   \
    X(easy_cleanup)                                                                                \
    X(easy_setopt)                                                                                 \
    X(easy_getinfo)                                                                                \
    X(multi_init)                                                                                  \
    X(multi_cleanup)                                                                               \
    X(multi_add_handle)                                                                            \
    X(multi_remove_handle)                                                                         \
    X(multi_perform)                                                                               \
    X(multi_info_read)                                                                             \
    X(multi_poll)

struct Curl {
#define VANTREL_CURL_MEMBER(name) decltype(&curl_##name) name = nullptr;
    VANTREL_CURL_FUNCTIONS(VANTREL_CURL_MEMBER)
#undef VANTREL_CURL_MEMBER
    // Empty once every function above is found.
    std::string error;
};

template <class F> void find(void* library, const char* name, F& function, std::string& error) {
    function = reinterpret_cast<F>(dlsym(library, name));
    if (!function && error.empty())
        error = std::string(name) + " is missing";
}

Curl load_curl(const char* file) {
    Curl curl;
    const auto failed = [&](const std::string& why) {
        curl = Curl{};
        curl.error = "Web pictures are not fetched: " + std::string(file) +
                     " could not be loaded (" + why + ")";
        return curl;
    };
    // Never closed: the handles made stay valid for the program's life.
    void* library = dlopen(file, RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        const char* why = dlerror();
        return failed(why ? why : "not found");
    }
    std::string missing;
#define VANTREL_CURL_FIND(name) find(library, "curl_" #name, curl.name, missing);
    VANTREL_CURL_FUNCTIONS(VANTREL_CURL_FIND)
#undef VANTREL_CURL_FIND
    if (!missing.empty())
        return failed(missing);
    // curl 7.84 and later initialise safely from any thread; once is enough, and the static
    // below makes it once.
    if (curl.global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK)
        return failed("its initialisation failed");
    return curl;
}

// Loaded on the first call from any thread; a library that cannot be loaded is said once.
const Curl& curl_api() {
    static const Curl curl = [] {
        Curl loaded = load_curl(CURL_LIBRARY);
        if (!loaded.error.empty())
            print_error_line(loaded.error);
        return loaded;
    }();
    return curl;
}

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

} // namespace

HttpFetcher::HttpFetcher(FetchLimits limits)
    : limits_(limits) {}

std::string HttpFetcher::library_error() {
    return curl_api().error;
}

std::string HttpFetcher::library_error_for(const char* file) {
    return load_curl(file).error;
}

std::optional<std::string> HttpFetcher::get(const std::string& url,
                                            const std::atomic<bool>* cancel) const {
    const Curl& api = curl_api();
    if (!api.error.empty())
        return std::nullopt;
    std::unique_ptr<CURL, void (*)(CURL*)> handle(api.easy_init(), api.easy_cleanup);
    if (!handle)
        return std::nullopt;
    Transfer transfer;
    transfer.max_bytes = limits_.max_bytes;
    CURL* curl = handle.get();
    api.easy_setopt(curl, CURLOPT_URL, url.c_str());
    // Threads of this program must never get signals from the resolver's time-outs.
    api.easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    api.easy_setopt(curl, CURLOPT_FAILONERROR, 1L);
    api.easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    api.easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    api.easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    api.easy_setopt(curl, CURLOPT_MAXREDIRS, 3L);
    api.easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS,
                    static_cast<long>(limits_.connect_timeout.count()));
    api.easy_setopt(curl, CURLOPT_TIMEOUT_MS, static_cast<long>(limits_.total_timeout.count()));
    // A declared length past the cap is refused before any of the body is read.
    api.easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(limits_.max_bytes));
    api.easy_setopt(curl, CURLOPT_WRITEFUNCTION, append_body);
    api.easy_setopt(curl, CURLOPT_WRITEDATA, &transfer);
    // Driven through a multi handle, so a cancel is seen within one short poll even while
    // the connection waits for a server that never answers.
    std::unique_ptr<CURLM, CURLMcode (*)(CURLM*)> multi(api.multi_init(), api.multi_cleanup);
    if (!multi || api.multi_add_handle(multi.get(), curl) != CURLM_OK)
        return std::nullopt;
    CURLcode result = CURLE_ABORTED_BY_CALLBACK;
    for (int running = 1; running;) {
        if (cancel && cancel->load(std::memory_order_acquire))
            break;
        if (api.multi_perform(multi.get(), &running) != CURLM_OK)
            break;
        int queued = 0;
        while (CURLMsg* message = api.multi_info_read(multi.get(), &queued))
            if (message->msg == CURLMSG_DONE)
                result = message->data.result;
        if (running && api.multi_poll(multi.get(), nullptr, 0, POLL_MS, nullptr) != CURLM_OK)
            break;
    }
    api.multi_remove_handle(multi.get(), curl);
    if (result != CURLE_OK)
        return std::nullopt;
    long status = 0;
    api.easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    if (status < 200 || status >= 300)
        return std::nullopt;
    return std::move(transfer.body);
}

} // namespace vantrel::gui
