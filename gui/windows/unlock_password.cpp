/*
 * Keeps the overcut unlock password as a secret text setting of the kernel and checks entries
 * against it. While no password is set, the user can choose one through two masked prompts. A
 * chosen password is written to the kernel attribute and to persistent storage at once.
 */
#include "gui/windows/unlock_password.h"

#include "kernel/trace.h"

namespace vantrel::gui {
namespace {

bool password_set(const Kernel& kernel) {
    // A missing attribute, a non-text value and an empty text all count as no password.
    auto password = kernel.get_attr(UNLOCK_PASSWORD_KEY);
    return password && password->is_text() && !password->as_text().empty();
}

bool choose_password(Kernel& kernel, Prompts& prompts) {
    const std::string title = kernel.translate("Unlock Password");
    // A cancelled prompt gives no value, and nothing is set.
    auto chosen = prompts.password(
        title, kernel.translate("No unlock password is set. Choose one: from now on it "
                                "unlocks the overcut lengths."));
    if (!chosen)
        return false;
    // Stored, an empty text would still leave password_set false, so it is refused with a warning
    // instead.
    if (chosen->empty()) {
        prompts.message(title, kernel.translate("An empty password was not set."),
                        PromptIcon::Warning);
        return false;
    }
    // Typed into a masked field, a slip would lock the overcuts for good: the console does not
    // replace a secret that is set.
    auto again = prompts.password(title, kernel.translate("Type the new password again."));
    if (!again)
        return false;
    if (*again != *chosen) {
        prompts.message(title, kernel.translate("The two passwords differ; none was set."),
                        PromptIcon::Warning);
        return false;
    }
    // The attribute serves unlocks() right away, the persistent copy serves later runs, and when
    // there is a store the flush writes it at once.
    kernel.set_attr(UNLOCK_PASSWORD_KEY, Value(*chosen));
    kernel.write_persistent(UNLOCK_PASSWORD_KEY, Value(*chosen));
    if (auto store = kernel.store())
        store->flush();
    return true;
}

} // namespace

void declare_unlock_password(Kernel& kernel) {
    mark_secret_setting(UNLOCK_PASSWORD_KEY);
    kernel.setting(ValueType::Text, UNLOCK_PASSWORD_KEY, Value(std::string()));
}

bool unlocks(const Kernel& kernel, const std::string& entered) {
    // password_set is checked first, so get_attr's result is dereferenced only when it holds a
    // text.
    return password_set(kernel) && kernel.get_attr(UNLOCK_PASSWORD_KEY)->as_text() == entered;
}

bool ask_to_unlock(Kernel& kernel, Prompts& prompts) {
    // With no password set, choosing one counts as unlocking: choose_password returns true only
    // once a password is stored.
    if (!password_set(kernel))
        return choose_password(kernel, prompts);
    auto entered = prompts.password("", kernel.translate("Password"));
    // A cancelled prompt and a wrong password both give false, with no message.
    return entered && unlocks(kernel, *entered);
}

} // namespace vantrel::gui
