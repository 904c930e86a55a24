// Every text a tool window shows comes from the catalogue: each window of the table opened
// under Chinese shows no English label, header, box title, page name or title. A picture of
// each, in English and in Chinese, lands under build/screens/ to be looked at.
#include "gui/window_names.h"
#include "gui/windows/window_table.h"
#include "gui/wx/testing/gui_fixture.h"
#include "gui/wx/testing/in_chinese.h"
#include "gui/wx/testing/screenshot.h"
#include "gui/wx/text.h"
#include "gui/wx/windows/tool_window.h"
#include "kernel/elements/element.h"
#include "kernel/elements/elemental.h"
#include "platform/geom/path_data.h"

#include <set>
#include <wx/bookctrl.h>
#include <wx/checklst.h>
#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/listctrl.h>
#include <wx/radiobox.h>
#include <wx/statbox.h>
#include <wx/textctrl.h>

namespace vantrel::gui::testing {
namespace {

struct ShownText {
    std::string where; // the kind of control
    std::string text;
};

// The texts a person reads on the window, not the data it shows: labels of every control,
// box titles, list headers, page names, the items of a radio box and of a list of check
// boxes. Text fields, and the items of drop-down lists (names of devices, of ports, of
// colours), hold the user's data.
void collect(wxWindow* window, std::vector<ShownText>& out) {
    if (!window->IsShown())
        return;
    if (auto* list = dynamic_cast<wxListCtrl*>(window)) {
        if (list->InReportView())
            for (int column = 0; column < list->GetColumnCount(); ++column) {
                wxListItem item;
                item.SetMask(wxLIST_MASK_TEXT);
                list->GetColumn(column, item);
                out.push_back({"list header", utf8(item.GetText())});
            }
    } else if (auto* radio = dynamic_cast<wxRadioBox*>(window)) {
        out.push_back({"radio box", utf8(radio->GetLabel())});
        for (unsigned i = 0; i < radio->GetCount(); ++i)
            out.push_back({"radio item", utf8(radio->GetString(i))});
    } else if (auto* book = dynamic_cast<wxBookCtrlBase*>(window)) {
        for (std::size_t page = 0; page < book->GetPageCount(); ++page)
            out.push_back({"page", utf8(book->GetPageText(page))});
    } else if (auto* checks = dynamic_cast<wxCheckListBox*>(window)) {
        for (unsigned i = 0; i < checks->GetCount(); ++i)
            out.push_back({"check list item", utf8(checks->GetString(i))});
    } else if (dynamic_cast<wxTextCtrl*>(window) || dynamic_cast<wxComboBox*>(window) ||
               dynamic_cast<wxChoice*>(window) || dynamic_cast<wxListBox*>(window)) {
        return;
    } else if (auto* control = dynamic_cast<wxControl*>(window)) {
        out.push_back({utf8(wxString(control->GetClassInfo()->GetClassName())),
                       utf8(control->GetLabelText())});
    }
    for (wxWindow* child : window->GetChildren())
        if (!child->IsTopLevel())
            collect(child, out);
}

// Words that read the same in Chinese: units, the plotters' languages, names.
const std::set<std::string>& same_in_chinese() {
    static const std::set<std::string> words = {"mm",  "HPGL", "DMPL",    "DPI", "dpi", "px",
                                                "ppi", "USB",  "Vantrel", "SVG", "RGB", "ms"};
    return words;
}

// A text with a word of two or more ASCII letters that is not the same in Chinese, and no
// Chinese beside it.
bool reads_english(const std::string& text) {
    if (holds_chinese(text))
        return false;
    std::string word;
    auto is_letter = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); };
    for (std::size_t i = 0; i <= text.size(); ++i) {
        if (i < text.size() && is_letter(text[i])) {
            word.push_back(text[i]);
            continue;
        }
        if (word.size() >= 2 && !same_in_chinese().contains(word))
            return true;
        word.clear();
    }
    return false;
}

struct WindowCase {
    const char* name;
    // The window's object besides its parent: an operation or an element of the store.
    enum class Target { None, Operations, Operation, Path } target = Target::None;
};

const WindowCase window_cases[] = {
    {window_names::Navigation},
    {window_names::JobInfo, WindowCase::Target::Operations},
    {window_names::JobSpooler},
    {window_names::Controller},
    {window_names::Keymap},
    {window_names::Terminal},
    {window_names::BufferView},
    {window_names::Notes},
    {window_names::UsbConnect},
    {window_names::DeviceManager},
    {window_names::OperationProperty, WindowCase::Target::Operation},
    {window_names::PathProperty, WindowCase::Target::Path},
    {window_names::Preferences},
    {window_names::Settings},
    {window_names::Rotary},
    {window_names::Alignment},
    {window_names::Adjustments},
    {window_names::About},
};

class WindowTextsTest : public GuiFixture, public ::testing::WithParamInterface<WindowCase> {
protected:
    std::shared_ptr<ToolWindow> open_window(MainFrameModule& main) {
        const WindowCase& c = GetParam();
        OpenArgs args;
        args.positional.emplace_back(static_cast<wxWindow*>(main.frame()));
        auto store = elements::elements_of(*kernel);
        if (c.target == WindowCase::Target::Operations && store) {
            store->load_default();
            args.positional.emplace_back(Value::list({Value(store->ops().front())}));
        } else if (c.target == WindowCase::Target::Operation && store) {
            store->load_default();
            args.positional.emplace_back(Value(store->ops().front()));
        } else if (c.target == WindowCase::Target::Path) {
            auto path = elements::Element::make(geom::parse_path("M0,0 h100 v100 z"));
            args.positional.emplace_back(Value(path));
        }
        const WindowSpec* spec = find_window_spec(c.name);
        Device& on = spec && spec->opened_on == OpenedOn::Kernel ? *kernel : *device;
        return std::dynamic_pointer_cast<ToolWindow>(on.open("window", c.name, args));
    }
    void close_window() {
        const WindowSpec* spec = find_window_spec(GetParam().name);
        Device& on = spec && spec->opened_on == OpenedOn::Kernel ? *kernel : *device;
        on.close("window", GetParam().name);
    }
    void look(const std::string& language) {
        pump_for(std::chrono::milliseconds(300));
        save_screenshot(fmt::format("window_texts_{}_{}", GetParam().name, language));
    }
};

TEST_P(WindowTextsTest, UnderChineseTheWindowShowsNoEnglishLabel) {
    auto& main = open_frame();
    auto english = open_window(main);
    ASSERT_TRUE(english && english->frame());
    english->frame()->Raise();
    look("en");
    close_window();
    english.reset();
    pump_for(std::chrono::milliseconds(50));

    InChinese chinese(*kernel, *prompts);
    ASSERT_TRUE(chinese.switched());
    auto window = open_window(main);
    ASSERT_TRUE(window && window->frame());
    window->frame()->Raise();
    look("zh");
    std::vector<ShownText> texts;
    const std::string title = utf8(window->frame()->GetTitle());
    if (!title.empty())
        texts.push_back({"title", title});
    collect(window->frame(), texts);
    for (const auto& shown : texts)
        EXPECT_FALSE(reads_english(shown.text)) << shown.where << ": \"" << shown.text << "\"";
    close_window();
}

INSTANTIATE_TEST_SUITE_P(Windows, WindowTextsTest, ::testing::ValuesIn(window_cases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(WindowTexts, AWordOfTwoLettersReadsEnglishButUnitsAndChineseDoNot) {
    struct Case {
        const char* text;
        bool english;
    };
    for (const Case& c : {Case{"Speed", true}, Case{"mm", false}, Case{"100 mm", false},
                          Case{"速度 (mm/s)", false}, Case{"X:", false}, Case{"Byte 0", true},
                          Case{"#", false}, Case{"Ok", true}, Case{"", false}})
        EXPECT_EQ(reads_english(c.text), c.english) << c.text;
}

} // namespace
} // namespace vantrel::gui::testing
