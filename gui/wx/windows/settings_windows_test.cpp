// The Settings window's language choice and the Languages menu give one answer: the warning
// comes once, from whichever was used first, and the menu's radio and the window's choice both
// show the language chosen by either. The rotary window shows every control whole, and opens
// without the toolkit complaining.
#include "gui/window_names.h"
#include "gui/wx/frame/main_frame.h"
#include "gui/wx/frame/testing/gui_fixture.h"
#include "gui/wx/text.h"

#include <cstdio>
#include <fstream>
#include <sstream>
#include <unistd.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/menu.h>
#include <wx/stattext.h>

namespace vantrel::gui::testing {
namespace {

using SettingsWindowTest = GuiFixture;

wxChoice* choice_offering(wxWindow* window, const wxString& item) {
    if (auto* choice = dynamic_cast<wxChoice*>(window); choice && choice->FindString(item) >= 0)
        return choice;
    for (wxWindow* child : window->GetChildren())
        if (auto* found = choice_offering(child, item))
            return found;
    return nullptr;
}

// What the process writes to its standard error while it lives: the toolkit's own complaints
// (a control measured below its size) go there and nowhere else.
class StandardErrorRecord {
public:
    explicit StandardErrorRecord(const std::filesystem::path& file)
        : file_(file) {
        std::fflush(stderr);
        saved_ = ::dup(STDERR_FILENO);
        std::FILE* out = std::fopen(file.c_str(), "w");
        ::dup2(::fileno(out), STDERR_FILENO);
        std::fclose(out);
    }
    ~StandardErrorRecord() { restore(); }
    std::string text() {
        restore();
        std::ifstream in(file_);
        std::stringstream all;
        all << in.rdbuf();
        return all.str();
    }

private:
    void restore() {
        if (saved_ < 0)
            return;
        std::fflush(stderr);
        ::dup2(saved_, STDERR_FILENO);
        ::close(saved_);
        saved_ = -1;
    }
    std::filesystem::path file_;
    int saved_ = -1;
};

// The controls of the window that stand, wholly or in part, outside the client area of the
// window or of the box around them, and the texts given less width than they need (a field
// may be narrower than the toolkit's usual width).
std::vector<std::string> cut_controls(wxWindow& frame) {
    std::vector<std::string> cut;
    const auto client = [](wxWindow& window) {
        return wxRect(window.ClientToScreen(wxPoint(0, 0)), window.GetClientSize());
    };
    const wxRect area = client(frame);
    std::function<void(wxWindow&)> visit = [&](wxWindow& window) {
        for (wxWindow* child : window.GetChildren()) {
            if (child->IsTopLevel() || !child->IsShown())
                continue;
            const wxRect rect = child->GetScreenRect();
            const bool text =
                dynamic_cast<wxStaticText*>(child) || dynamic_cast<wxCheckBox*>(child);
            if (!area.Contains(rect) || !client(window).Contains(rect) ||
                (text && rect.width < child->GetBestSize().x))
                cut.push_back(utf8(child->GetClassInfo()->GetClassName()) + " \"" +
                              utf8(child->GetLabel()) + "\"");
            visit(*child);
        }
    };
    visit(frame);
    return cut;
}

void choose(wxChoice& choice, int index) {
    choice.SetSelection(index);
    wxCommandEvent event(wxEVT_CHOICE, choice.GetId());
    event.SetEventObject(&choice);
    event.SetInt(index);
    choice.GetEventHandler()->ProcessEvent(event);
}

TEST_F(SettingsWindowTest, ALanguageChosenInEitherPlaceWarnsOnceAndShowsInBoth) {
    MainFrame* frame = open_frame().frame();
    ASSERT_TRUE(frame);
    OpenArgs args;
    args.positional.emplace_back(static_cast<wxWindow*>(frame));
    auto window =
        std::dynamic_pointer_cast<ToolWindow>(kernel->open("window", window_names::Settings, args));
    ASSERT_TRUE(window && window->frame());
    wxChoice* language = choice_offering(window->frame(), "Chinese");
    ASSERT_TRUE(language);
    wxMenuBar& bar = *frame->GetMenuBar();
    ASSERT_TRUE(bar.FindItem(ID_LANGUAGE_FIRST + 1));
    EXPECT_TRUE(bar.IsChecked(ID_LANGUAGE_FIRST));

    choose(*language, 1);
    EXPECT_TRUE(pump_until([&] { return bar.IsChecked(ID_LANGUAGE_FIRST + 1); }))
        << "the menu's radio stays on English";
    ASSERT_EQ(prompts->count("message"), 1u);
    EXPECT_EQ(prompts->asked()[0].text, "Please reset the software");
    EXPECT_EQ(kernel->get_attr("language"), Value(std::int64_t{1}));

    // The same language from the menu: no second warning.
    wxCommandEvent item(wxEVT_MENU, ID_LANGUAGE_FIRST + 1);
    frame->GetEventHandler()->ProcessEvent(item);
    pump_for(std::chrono::milliseconds(100));
    EXPECT_EQ(prompts->count("message"), 1u);

    // English from the menu: one warning, and the window's choice follows.
    wxCommandEvent english(wxEVT_MENU, ID_LANGUAGE_FIRST);
    frame->GetEventHandler()->ProcessEvent(english);
    EXPECT_TRUE(pump_until([&] { return language->GetSelection() == 0; }));
    EXPECT_TRUE(bar.IsChecked(ID_LANGUAGE_FIRST));
    EXPECT_EQ(prompts->count("message"), 2u);
    choose(*language, 0);
    pump_for(std::chrono::milliseconds(100));
    EXPECT_EQ(prompts->count("message"), 2u) << "English again from the window";
    kernel->close("window", window_names::Settings);
}

TEST_F(SettingsWindowTest, TheRotaryWindowShowsItsUnitsWholeAndOpensWithoutComplaint) {
    MainFrame* frame = open_frame().frame();
    ASSERT_TRUE(frame);
    pump_for(std::chrono::milliseconds(100));
    OpenArgs args;
    args.positional.emplace_back(static_cast<wxWindow*>(frame));
    std::shared_ptr<ToolWindow> window;
    std::string complaints;
    {
        StandardErrorRecord record(folder / "stderr.txt");
        window = std::dynamic_pointer_cast<ToolWindow>(
            device->open("window", window_names::Rotary, args));
        ASSERT_TRUE(window && window->frame());
        pump_for(std::chrono::milliseconds(300));
        complaints = record.text();
    }
    EXPECT_EQ(complaints.find("Gtk-CRITICAL"), std::string::npos) << complaints;
    EXPECT_EQ(cut_controls(*window->frame()), std::vector<std::string>{});
    EXPECT_GE(window->frame()->GetSize().x, 222);
    device->close("window", window_names::Rotary);
}

} // namespace
} // namespace vantrel::gui::testing
