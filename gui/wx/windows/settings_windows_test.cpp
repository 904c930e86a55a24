// The Settings window's language choice and the Languages menu give one answer: the warning
// comes once, from whichever was used first, and the menu's radio and the window's choice both
// show the language chosen by either.
#include "gui/window_names.h"
#include "gui/wx/main_frame.h"
#include "gui/wx/testing/gui_fixture.h"
#include "gui/wx/text.h"

#include <wx/choice.h>
#include <wx/menu.h>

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

} // namespace
} // namespace vantrel::gui::testing
