/*
 * Tests HttpFetcher against a loopback HTTP server with canned answers and against a port that
 * never answers. The tight limits are 500 ms to connect, 800 ms in all, and a 1000-byte cap. The
 * tests cover the reasons a library cannot serve, which answers yield a body, time-outs, and a
 * cancel from another thread.
 */
#include "gui/windows/http_fetcher.h"
#include "gui/windows/testing/loopback_http_server.h"
#include "kernel/testing/eventually.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <thread>

namespace vantrel::gui {
namespace {

using testing::CannedAnswer;
using testing::LoopbackHttpServer;

// A 1000-byte cap makes the 1001-byte "/large" body one byte too many.
const FetchLimits short_limits{std::chrono::milliseconds(500), std::chrono::milliseconds(800),
                               1000};

// The library comes with the first fetch; one that is not there, or is not libcurl, is named
// in the reason rather than failing the program's start or a fetch's call.
TEST(HttpFetcher, SaysWhyItsLibraryCannotServe) {
    // Empty means libcurl itself loads on this machine, which the later tests rely on.
    EXPECT_EQ(HttpFetcher::library_error(), "");
    const struct {
        const char* file;
        const char* said;
    } cases[] = {
        {"libvantrel-absent.so.4", "libvantrel-absent.so.4 could not be loaded"},
        {"libm.so.6", "curl_global_init is missing"},
    };
    for (const auto& c : cases) {
        const std::string error = HttpFetcher::library_error_for(c.file);
        EXPECT_THAT(error, ::testing::StartsWith("Web pictures are not fetched: ")) << c.file;
        EXPECT_THAT(error, ::testing::HasSubstr(c.said)) << c.file;
    }
}

TEST(HttpFetcher, BodyOnlyForASuccessWithinTheCap) {
    LoopbackHttpServer server({{"/ok", {200, "picture bytes"}},
                               {"/missing", {404, "no"}},
                               {"/fails", {500, "oops"}},
                               {"/large", {200, std::string(1001, 'x')}},
                               {"/moved", {301, ""}}});
    const HttpFetcher fetcher(short_limits);
    EXPECT_EQ(fetcher.get(server.address() + "/ok"), "picture bytes");
    EXPECT_FALSE(fetcher.get(server.address() + "/missing"));
    EXPECT_FALSE(fetcher.get(server.address() + "/fails"));
    EXPECT_FALSE(fetcher.get(server.address() + "/large")) << "past the size cap";
    // Nothing listens on that port, so the connection fails.
    EXPECT_FALSE(fetcher.get(testing::closed_port_address() + "/ok"));
    // The file scheme is outside the http and https protocols that the fetcher allows.
    EXPECT_FALSE(fetcher.get("file:///etc/hostname")) << "only http and https are spoken";
    EXPECT_FALSE(fetcher.get("not an address"));
}

TEST(HttpFetcher, ServerThatNeverAnswersTimesOut) {
    LoopbackHttpServer server({{"/held", {200, "", "", true}}});
    testing::SilentPort silent;
    const HttpFetcher fetcher(short_limits);
    // The server takes the request but never answers, so the 800 ms total time-out ends it. At the
    // silent port, the connection itself waits until the time-outs end it.
    EXPECT_FALSE(fetcher.get(server.address() + "/held"));
    EXPECT_FALSE(fetcher.get(silent.address() + "/ad/ad1.jpg"));
}

// A cancel ends a transfer that waits for its server long before the time-out.
TEST(HttpFetcher, CancelEndsAWaitingTransfer) {
    LoopbackHttpServer server({{"/held", {200, "", "", true}}});
    // Hour-long limits leave the cancel as the only thing that can end this transfer.
    const HttpFetcher fetcher(FetchLimits{std::chrono::hours(1), std::chrono::hours(1), 1000});
    std::atomic<bool> cancel{false};
    // "unset" shows that get's result really replaced the value.
    std::optional<std::string> body{"unset"};
    std::thread transfer([&] { body = fetcher.get(server.address() + "/held", &cancel); });
    // Waiting for the request ensures the cancel hits a transfer that is already waiting on its
    // server, not one that has not started.
    ASSERT_TRUE(vantrel::testing::eventually([&] { return server.requests() == 1; }));
    cancel = true;
    transfer.join();
    // After the cancel breaks the loop, the result is still CURLE_ABORTED_BY_CALLBACK, so get
    // returns nothing.
    EXPECT_FALSE(body);
}

} // namespace
} // namespace vantrel::gui
