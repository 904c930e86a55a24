// The layer's contract with the host: suites by name and version, a refusal told and
// answered, unhandled messages answered 0, and no exception across the boundary.
#include "plugins/host/plugin_base.h"
#include "plugins/host/testing/fake_host.h"

#include <gtest/gtest.h>

namespace vantrel::host {
namespace {

// The pointers the table fills. Each is null before acquisition and again after the last release.
struct Held {
    const MenuSuite* menu = nullptr;
    const UserSuite* user = nullptr;
    const DialogSuite* dialog = nullptr;
};

class Probe final : public PluginBase {
public:
    explicit Probe(SuiteTable& t)
        : PluginBase(t) {}
    int startups = 0;
    bool throw_on_about = false;

protected:
    Err on_startup(MessageHeader&) override {
        ++startups;
        return no_error;
    }
    Err on_about(MessageHeader&) override {
        if (throw_on_about)
            throw std::runtime_error("a bug in the plug-in");
        throw HostError(fourcc("BUSY"));
    }
};

class PluginBaseTest : public ::testing::Test {
protected:
    testing::FakeHost host;
    Held held;
    SuiteTable table{{slot_for(held.menu), slot_for(held.user), slot_for(held.dialog)}};
    Probe probe{table};
    MessageHeader message{nullptr, nullptr, host.basic()};
};

TEST_F(PluginBaseTest, ARefusedSuiteIsToldAndAnsweredAndNothingStaysHeld) {
    // Refusing the third slot means the menu and user suites were already taken and must be given
    // back. host.held being empty afterwards checks that.
    host.refused.insert("ADM Dialog Suite/10");
    const Err answered = probe.dispatch(caller::interface, selector::startup, &message);
    EXPECT_NE(answered, no_error);
    ASSERT_EQ(host.alerts.size(), 1u);
    EXPECT_EQ(host.alerts[0],
              "Error: " + std::to_string(answered) + ", suite: ADM Dialog Suite, version: 10!");
    // The startup handler must not run when the suites could not all be acquired.
    EXPECT_EQ(probe.startups, 0);
    EXPECT_TRUE(host.held.empty());
    EXPECT_EQ(held.menu, nullptr);
}

TEST_F(PluginBaseTest, SuitesAreHeldForTheMessageAndAcquisitionsNest) {
    EXPECT_EQ(probe.dispatch(caller::interface, selector::startup, &message), no_error);
    EXPECT_EQ(probe.startups, 1);
    EXPECT_TRUE(host.held.empty()) << "released after the message";
    // The dispatch released its own acquisition, so these two calls take the depth from 0 to 2.
    // The first release leaves the slots filled, and only the second clears them.
    ASSERT_EQ(table.acquire_all(host.basic()), no_error);
    ASSERT_EQ(table.acquire_all(host.basic()), no_error);
    table.release_all(host.basic());
    EXPECT_NE(held.menu, nullptr) << "one acquisition is still open";
    table.release_all(host.basic());
    EXPECT_EQ(held.menu, nullptr);
    EXPECT_TRUE(host.held.empty());
}

TEST_F(PluginBaseTest, UnhandledPairsAnswerZeroAndExceptionsStopAtTheBoundary) {
    // A caller and selector pair the plug-in does not handle is expected to be answered with
    // no_error.
    EXPECT_EQ(probe.dispatch("AI Tool", "AI Track", &message), no_error);
    EXPECT_EQ(probe.dispatch(caller::access, "Acquire", &message), no_error);
    // A HostError's code is expected to pass through as the answer. Any other exception becomes
    // internal_error, so nothing escapes dispatch.
    EXPECT_EQ(probe.dispatch(caller::interface, selector::about, &message), fourcc("BUSY"));
    probe.throw_on_about = true;
    EXPECT_EQ(probe.dispatch(caller::interface, selector::about, &message), internal_error);
    // A null message is expected to be answered with bad_parameter before any suite is acquired.
    EXPECT_EQ(probe.dispatch(caller::interface, selector::startup, nullptr), bad_parameter);
    EXPECT_TRUE(host.held.empty());
}

TEST(FourCharacterCodes, PackBigEndian) {
    // fourcc puts the first character in the highest byte: C, A, N and T are 0x43, 0x41, 0x4e and
    // 0x54.
    static_assert(fourcc("CANT") == 0x43414e54);
    EXPECT_EQ(cant_error, 0x43414e54);
}

} // namespace
} // namespace vantrel::host
