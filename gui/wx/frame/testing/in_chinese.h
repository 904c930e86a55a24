#pragma once
// The GUI tests' view of the Chinese interface: the switch as the console's `language zh`
// makes it, and the check that a text came from the Chinese catalogue.
#include "gui/testing/scripted_prompts.h"
#include "gui/wx/frame/testing/gui_fixture.h"
#include "kernel/kernel.h"

#include <functional>
#include <string>

namespace vantrel::gui::testing {

// True when the text holds a CJK ideograph (U+4E00 to U+9FFF, lead bytes E4 to E9 in UTF-8):
// a text the Chinese catalogue lacks is shown in English and holds none.
inline bool holds_chinese(const std::string& text) {
    for (unsigned char c : text)
        if (c >= 0xE4 && c <= 0xE9)
            return true;
    return false;
}

// Switches the interface to Chinese for the length of a test, through the kernel's switch or
// the given one (a console line). The catalogue is the process's, so English comes back at the
// end for the tests that follow; the switch's warning is taken off the record.
class InChinese {
public:
    InChinese(Kernel& kernel, ScriptedPrompts& prompts,
              const std::function<void()>& switch_over = {})
        : kernel_(kernel) {
        if (switch_over)
            switch_over();
        else
            kernel.language_functions().translate_active("zh");
        pump_until([&prompts] { return prompts.count("message") > 0; });
        prompts.clear();
        switched_ = kernel.get_attr("language") == Value(std::int64_t{1});
    }
    ~InChinese() {
        if (auto functions = kernel_.language_functions())
            functions.translate_active("0");
    }
    InChinese(const InChinese&) = delete;
    InChinese& operator=(const InChinese&) = delete;
    bool switched() const { return switched_; }

private:
    Kernel& kernel_;
    bool switched_ = false;
};

} // namespace vantrel::gui::testing
