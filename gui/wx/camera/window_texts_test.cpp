// Every text a tool window shows comes from the catalogue: each window of the table opened
// under Chinese shows no English label, header, box title, page name, menu, title or tooltip,
// and raises no English box; so do every step panel of the raster wizard and the device manager's
// change dialog. A picture of each, in English and in Chinese, lands under build/screens/ to be
// looked at.
#include "gui/window_names.h"
#include "gui/windows/window_table.h"
#include "gui/wx/camera/camera_windows.h"
#include "gui/wx/frame/testing/gui_fixture.h"
#include "gui/wx/frame/testing/in_chinese.h"
#include "gui/wx/raster/raster_windows.h"
#include "gui/wx/raster/raster_wizard_window.h"
#include "gui/wx/testing/screenshot.h"
#include "gui/wx/text.h"
#include "gui/wx/windows/device_manager_window.h"
#include "gui/wx/windows/tool_window.h"
#include "kernel/elements/element.h"
#include "kernel/elements/elemental.h"
#include "kernel/elements/model_lock.h"
#include "planning/raster_scripts.h"
#include "platform/geom/path_data.h"

#include <functional>
#include <set>
#include <wx/bookctrl.h>
#include <wx/checklst.h>
#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/frame.h>
#include <wx/listctrl.h>
#include <wx/menu.h>
#include <wx/radiobox.h>
#include <wx/statbox.h>
#include <wx/textctrl.h>
#include <wx/timer.h>

namespace vantrel::gui::testing {
namespace {

struct ShownText {
    std::string where; // the kind of control
    std::string text;
};

// The texts a person reads on the window, not the data it shows: labels of every control,
// box titles, list headers, page names, the items of a radio box and of a list of check
// boxes, and the tooltip of every control, data fields' included. Text fields, and the items
// of drop-down lists (names of devices, of ports, of colours), hold the user's data. Hidden
// parts are read too: a window shows some only for some objects or after a tick (the operation
// window's raster and advanced settings).
void collect(wxWindow* window, std::vector<ShownText>& out) {
    if (const wxString tip = window->GetToolTipText(); !tip.empty())
        out.push_back(
            {"tooltip of " + utf8(wxString(window->GetClassInfo()->GetClassName())), utf8(tip)});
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

// The window's object besides its parent, by the window's name: the operations of a job, an
// operation, an element, or the photo that the raster wizard finds selected in the store.
enum class WindowTarget { None, Operations, Operation, Path, Text, Image, SelectedImage };

WindowTarget window_target_of(std::string_view name) {
    namespace n = window_names;
    using enum WindowTarget;
    static const std::pair<std::string_view, WindowTarget> targets[] = {
        {n::JobInfo, Operations},  {n::OperationProperty, Operation},
        {n::PathProperty, Path},   {n::TextProperty, Text},
        {n::ImageProperty, Image}, {n::RasterWizard, SelectedImage},
    };
    for (const auto& [window, target] : targets)
        if (window == name)
            return target;
    return None;
}

// Every window of the table, so a window added to it is checked with the others.
std::vector<std::string> window_texts_cases() {
    std::vector<std::string> names;
    for (const WindowSpec& spec : window_table())
        names.emplace_back(spec.name);
    return names;
}

elements::ElementPtr window_texts_picture() {
    auto picture = std::make_shared<const image::Image>(image::Image::from_pixels(
        cv::Mat(30, 40, CV_8UC3, cv::Scalar(120, 160, 200)), image::Mode::rgb));
    return elements::Element::make(elements::ImagePayload{picture, std::nullopt});
}

// The texts of the frame's own parts around its controls: its title and its menu bar.
void collect_frame_texts(wxTopLevelWindow& frame, std::vector<ShownText>& out) {
    const std::string title = utf8(frame.GetTitle());
    if (!title.empty())
        out.push_back({"title", title});
    auto* with_menus = dynamic_cast<wxFrame*>(&frame);
    wxMenuBar* bar = with_menus ? with_menus->GetMenuBar() : nullptr;
    if (!bar)
        return;
    std::function<void(wxMenu&)> items = [&](wxMenu& menu) {
        for (wxMenuItem* item : menu.GetMenuItems()) {
            if (item->IsSeparator())
                continue;
            out.push_back({"menu item", utf8(item->GetItemLabelText())});
            if (wxMenu* sub = item->GetSubMenu())
                items(*sub);
        }
    };
    for (std::size_t i = 0; i < bar->GetMenuCount(); ++i) {
        out.push_back({"menu", utf8(bar->GetMenuLabelText(i))});
        items(*bar->GetMenu(i));
    }
}

void expect_no_english_text(const std::vector<ShownText>& texts) {
    for (const auto& shown : texts)
        EXPECT_FALSE(reads_english(shown.text)) << shown.where << ": \"" << shown.text << "\"";
}

// The windows registered as the program registers them, the raster and camera rooms' included.
class WindowTextsFixture : public GuiFixture {
protected:
    void SetUp() override {
        GuiFixture::SetUp();
        register_raster_windows(*kernel);
        register_camera_windows(*kernel);
        planning::RasterScripts::sub_register(*kernel);
    }
};

class WindowTextsTest : public WindowTextsFixture,
                        public ::testing::WithParamInterface<std::string> {
protected:
    std::shared_ptr<ToolWindow> open_window(MainFrameModule& main) {
        const std::string& name = GetParam();
        OpenArgs args;
        args.positional.emplace_back(static_cast<wxWindow*>(main.frame()));
        auto store = elements::elements_of(*kernel);
        switch (window_target_of(name)) {
        case WindowTarget::Operations:
        case WindowTarget::Operation:
            if (!store)
                break;
            store->load_default();
            if (window_target_of(name) == WindowTarget::Operations)
                args.positional.emplace_back(Value::list({Value(store->ops().front())}));
            else
                args.positional.emplace_back(Value(store->ops().front()));
            break;
        case WindowTarget::Path:
            args.positional.emplace_back(
                Value(elements::Element::make(geom::parse_path("M0,0 h100 v100 z"))));
            break;
        case WindowTarget::Text:
            // The preview label shows the user's text: here one that reads the same in both.
            args.positional.emplace_back(
                Value(elements::Element::make(elements::TextPayload{.text = "\u6837\u672c 123"})));
            break;
        case WindowTarget::Image:
            args.positional.emplace_back(Value(window_texts_picture()));
            break;
        case WindowTarget::SelectedImage:
            if (store && store->elems().empty()) {
                auto photo = window_texts_picture();
                const auto lock = elements::lock_model();
                store->add_elem(photo);
                store->set_selected(std::vector<elements::ElementPtr>{photo});
            }
            break;
        case WindowTarget::None:
            break;
        }
        return std::dynamic_pointer_cast<ToolWindow>(opened_on().open("window", name, args));
    }
    Device& opened_on() {
        const WindowSpec* spec = find_window_spec(GetParam());
        return spec && spec->opened_on == OpenedOn::Kernel ? *kernel : *device;
    }
    void close_window() { opened_on().close("window", GetParam()); }
    void look(const std::string& language) {
        pump_for(std::chrono::milliseconds(300));
        save_screenshot(fmt::format("window_texts_{}_{}", GetParam(), language));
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
    collect_frame_texts(*window->frame(), texts);
    collect(window->frame(), texts);
    // The boxes the window raised on opening (the camera's "No Webcam found." when the test's
    // machine has no camera), as the toolkit's box shows them.
    for (const auto& asked : prompts->asked()) {
        texts.push_back({"box title", utf8(wxGetTranslation(wx_text(asked.title)))});
        texts.push_back({"box text", utf8(wxGetTranslation(wx_text(asked.text)))});
    }
    expect_no_english_text(texts);
    close_window();
}

INSTANTIATE_TEST_SUITE_P(Windows, WindowTextsTest, ::testing::ValuesIn(window_texts_cases()),
                         [](const auto& info) { return info.param; });

// The wizard shows one step's panel at a time: every step of every script, each panel's texts.
TEST_F(WindowTextsFixture, UnderChineseEveryStepPanelOfTheRasterWizardShowsNoEnglishLabel) {
    auto& main = open_frame();
    auto store = elements::elements_of(*kernel);
    ASSERT_TRUE(store);
    {
        auto photo = window_texts_picture();
        const auto lock = elements::lock_model();
        store->add_elem(photo);
        store->set_selected(std::vector<elements::ElementPtr>{photo});
    }
    InChinese chinese(*kernel, *prompts);
    ASSERT_TRUE(chinese.switched());
    OpenArgs args;
    args.positional.emplace_back(static_cast<wxWindow*>(main.frame()));
    auto window = std::dynamic_pointer_cast<RasterWizardWindow>(
        device->open("window", window_names::RasterWizard, args));
    ASSERT_TRUE(window && window->panel());
    RasterWizardPanel& panel = *window->panel();
    const auto scripts = device->device_root().registry().names("raster_script");
    ASSERT_FALSE(scripts.empty());
    std::set<std::string> seen;
    for (const std::string& script : scripts) {
        panel.load_script(script);
        for (unsigned step = 0; step < panel.step_list()->GetCount(); ++step) {
            panel.select_step(static_cast<int>(step));
            std::vector<ShownText> texts;
            collect(panel.step_panel(), texts);
            for (const auto& shown : texts) {
                if (!seen.insert(shown.where + shown.text).second)
                    continue;
                EXPECT_FALSE(reads_english(shown.text))
                    << script << ", step " << step << ", " << shown.where << ": \"" << shown.text
                    << "\"";
            }
        }
    }
    EXPECT_GT(seen.size(), 20u);
    device->close("window", window_names::RasterWizard);
}

// The device manager's change dialog, opened from a row as the user's double click opens it:
// it is modal, so it is read while it runs and dismissed.
class ChangeDialogTextsTest : public GuiFixture {};

TEST_F(ChangeDialogTextsTest, UnderChineseTheChangeDialogShowsNoEnglishLabel) {
    auto& main = open_frame();
    InChinese chinese(*kernel, *prompts);
    ASSERT_TRUE(chinese.switched());
    OpenArgs args;
    args.positional.emplace_back(static_cast<wxWindow*>(main.frame()));
    auto manager = std::dynamic_pointer_cast<DeviceManagerWindow>(
        kernel->open("window", window_names::DeviceManager, args));
    ASSERT_TRUE(manager && manager->list());
    ASSERT_GT(manager->list()->GetItemCount(), 0);

    std::vector<ShownText> texts;
    bool read = false;
    wxTimer timer;
    timer.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        for (wxWindow* top : wxTopLevelWindows)
            if (auto* dialog = dynamic_cast<ChangeDepthDialog*>(top); dialog && dialog->IsModal()) {
                save_screenshot("window_texts_change_dialog_zh");
                collect_frame_texts(*dialog, texts);
                collect(dialog, texts);
                read = true;
                dialog->EndModal(wxID_CANCEL);
            }
        if (!read)
            timer.StartOnce(100);
    });
    timer.StartOnce(500);
    manager->change_row(0);
    EXPECT_TRUE(read) << "the dialog was never seen open";
    EXPECT_GT(texts.size(), 8u);
    expect_no_english_text(texts);
    kernel->close("window", window_names::DeviceManager);
}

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
