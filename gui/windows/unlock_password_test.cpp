/*
 * Tests the unlock password flow on a kernel backed by an in-memory store. With no password set,
 * ask_to_unlock asks twice so the user can choose one. The choice is held in the kernel's
 * attribute and written to the store at once. After that, it asks once, with a plain "Password"
 * prompt. A choice that fails leaves both places unchanged. The fixture declares the setting
 * before each test, and its two readers return "-" for a missing value so that a missing value can
 * be told apart from empty text.
 */
#include "gui/testing/scripted_prompts.h"
#include "gui/windows/unlock_password.h"
#include "kernel/memory_store.h"
#include "kernel/trace.h"

#include <gtest/gtest.h>

namespace vantrel::gui {
namespace {

struct UnlockPasswordTest : ::testing::Test {
    // SetUp runs after the members below are built, so the kernel it declares the setting on
    // already exists.
    void SetUp() override { declare_unlock_password(*kernel); }
    // "-" means the store has no entry at all, which is not the same as an entry holding empty
    // text.
    std::string stored() const { return store->read_text(UNLOCK_PASSWORD_KEY).value_or("-"); }
    std::string held() const {
        auto value = kernel->get_attr(UNLOCK_PASSWORD_KEY);
        // "-" covers both an absent attribute and one that holds something other than text.
        return value && value->is_text() ? value->as_text() : "-";
    }

    std::shared_ptr<MemoryStore> store = std::make_shared<MemoryStore>();
    // Members are built in the order they are declared, so the store exists before the kernel is
    // created on it.
    std::shared_ptr<Kernel> kernel = Kernel::create(store);
    testing::ScriptedPrompts prompts;
};

TEST_F(UnlockPasswordTest, WithNoneSetTheUserChoosesOneThatUnlocksFromThenOn) {
    EXPECT_TRUE(is_secret_setting(UNLOCK_PASSWORD_KEY));
    EXPECT_FALSE(unlocks(*kernel, "")) << "no built-in password, and empty unlocks nothing";
    // The first answer is the new password and the second is the same password typed again to
    // confirm it.
    prompts.answer_texts({"knife", "knife"});
    EXPECT_TRUE(ask_to_unlock(*kernel, prompts));
    ASSERT_EQ(prompts.count("password"), 2u);
    EXPECT_NE(prompts.asked()[0].text.find("No unlock password is set"), std::string::npos);
    EXPECT_EQ(prompts.count("message"), 0u);
    EXPECT_EQ(held(), "knife");
    EXPECT_EQ(stored(), "knife") << "stored at once, not only at shutdown";

    // From then on "Change" asks for it, once, and says nothing of a wrong one.
    prompts.clear();
    // "Knife" differs from "knife" only in case, and it is refused, so the comparison is case
    // sensitive.
    prompts.answer_texts({"Knife", "knife"});
    EXPECT_FALSE(ask_to_unlock(*kernel, prompts));
    EXPECT_TRUE(ask_to_unlock(*kernel, prompts));
    EXPECT_EQ(prompts.count("password"), 2u);
    EXPECT_EQ(prompts.count("message"), 0u);
    for (const auto& asked : prompts.asked())
        EXPECT_EQ(asked.text, "Password");
}

TEST_F(UnlockPasswordTest, AChoiceThatFailsSetsNothingAndSaysWhyUnlessCancelled) {
    struct Case {
        const char* name;
        std::vector<std::string> answers; // an answer missing is a cancel
        std::size_t messages;
    };
    // Each case gives the answers and the number of message boxes expected. A cancel shows none,
    // while an empty choice or two answers that differ shows one.
    const Case cases[] = {
        {"cancelled at once", {}, 0},
        {"empty", {""}, 1},
        {"cancelled when typed again", {"knife"}, 0},
        {"the two differ", {"knife", "knive"}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        prompts.clear();
        prompts.answer_texts(c.answers);
        EXPECT_FALSE(ask_to_unlock(*kernel, prompts));
        EXPECT_EQ(prompts.count("message"), c.messages);
        // The declared attribute holds empty text while the store has no entry, which is why
        // held() and stored() expect different values.
        EXPECT_EQ(held(), "");
        EXPECT_EQ(stored(), "-");
        // No prompt or message may repeat the typed password.
        for (const auto& asked : prompts.asked())
            EXPECT_EQ(asked.text.find("knife"), std::string::npos) << "a password in a message";
    }
}

// Declared when the GUI starts: a password stored by an earlier run, or set on the console
// before any window opened, is the one asked for.
TEST(UnlockPasswordDeclared, APasswordStoredOrSetBeforeAnyWindowIsTaken) {
    auto store = std::make_shared<MemoryStore>();
    store->write_text(UNLOCK_PASSWORD_KEY, "stored");
    auto kernel = Kernel::create(store);
    declare_unlock_password(*kernel);
    EXPECT_TRUE(unlocks(*kernel, "stored"));

    auto fresh = Kernel::create(std::make_shared<MemoryStore>());
    declare_unlock_password(*fresh);
    // The console's `set` takes only names the device has.
    ASSERT_TRUE(fresh->get_attr(UNLOCK_PASSWORD_KEY));
    // Setting the attribute directly stands for the console's set, used before any window opened.
    fresh->set_attr(UNLOCK_PASSWORD_KEY, Value(std::string("typed")));
    testing::ScriptedPrompts prompts;
    prompts.answer_texts({"typed"});
    EXPECT_TRUE(ask_to_unlock(*fresh, prompts));
    EXPECT_EQ(prompts.count("password"), 1u) << "a password set is asked for, not chosen";
}

} // namespace
} // namespace vantrel::gui
