/*
 * Builds the program's main window and the module that owns it. MainFrame lays out the ribbon, the
 * tree and scene panels, the status bar, the menus, the zoom accelerators and a file drop target,
 * and hands every user action to its MainFrameModule through module_. The module is a ToolWindow
 * whose factory builds the frame. on_open declares the settings, sizes the frame and listens to
 * kernel and device signals, turning them into tree rebuilds, scene refreshes and status-bar text.
 * Each frame handler checks module_ first, so after detach_module (from on_close or the module's
 * destructor) the frame's handlers stop reaching the module.
 */
#include "gui/wx/frame/main_frame.h"

#include "devices/link/line_progress.h"
#include "gui/key_routing.h"
#include "gui/languages.h"
#include "gui/picture_message.h"
#include "gui/render/draw_mode.h"
#include "gui/scene/scene_settings.h"
#include "gui/windows/job_progress_text.h"
#include "gui/wx/app.h"
#include "gui/wx/browser.h"
#include "gui/wx/frame/main_frame_controls.h"
#include "gui/wx/frame/position_page.h"
#include "gui/wx/frame/scene_panel.h"
#include "gui/wx/frame/tree_panel.h"
#include "gui/wx/gui_module.h"
#include "gui/wx/icons.h"
#include "gui/wx/key_bindings.h"
#include "gui/wx/text.h"
#include "gui/wx/tr_format.h"
#include "gui/wx/wx_prompts.h"
#include "kernel/base/output.h"
#include "kernel/base/textform.h"
#include "kernel/console_line.h"
#include "kernel/device_setting.h"
#include "kernel/kernel.h"
#include "kernel/signaler.h"
#include "kernel/state.h"
#include "platform/geom/scene_units.h"

#include <fmt/format.h>
#include <wx/choice.h>
#include <wx/dnd.h>
#include <wx/menu.h>
#include <wx/ribbon/bar.h>
#include <wx/ribbon/buttonbar.h>
#include <wx/ribbon/page.h>
#include <wx/ribbon/panel.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/tglbtn.h>
#include <wx/utils.h>

namespace vantrel::gui {
namespace {

// One View menu check item per draw-mode bit. This table builds the menu items, routes their
// clicks to toggle_draw_mode and sets their check marks in check_view_items, so a new row gets all
// three.
struct ViewToggle {
    int id;
    const char* label;
    std::int64_t bit;
};
constexpr ViewToggle view_toggles[] = {
    {ID_HIDE_GRID, "Hide Grid", DRAW_MODE_GRID},
    {ID_HIDE_BACKGROUND, "Hide Background", DRAW_MODE_BACKGROUND},
    {ID_HIDE_GUIDES, "Hide Guides", DRAW_MODE_GUIDES},
    {ID_INVERT, "Invert", DRAW_MODE_INVERT},
    {ID_FLIP_XY, "Flip XY", DRAW_MODE_FLIPXY},
};

// The frame's own settings; the draw mode, the bed, the units and the language are declared
// with their rooms.
const DeviceSetting<std::int64_t> window_width_setting{"window_width", 1200};
// on_open raises a stored width or height below 300 to 300, so a stored 200 opens as 300 and is
// written back to the device as 300.
const DeviceSetting<std::int64_t> window_height_setting{"window_height", 600};

// Relies on the device's root being the Kernel: static_cast does no check at run time.
Kernel& kernel_of(Device& device) {
    return static_cast<Kernel&>(device.device_root());
}

// Handed to SetDropTarget, which gives the window ownership of it, so the frame deletes it.
class FileDrop final : public wxFileDropTarget {
public:
    explicit FileDrop(MainFrame& frame)
        : frame_(&frame) {}
    // Returns true at once with the names copied as UTF-8 paths. The module's drop runs on a later
    // turn of the event loop.
    bool OnDropFiles(wxCoord, wxCoord, const wxArrayString& names) override {
        // The drag protocol waits for this to return: load afterwards.
        std::vector<std::filesystem::path> paths;
        for (const auto& name : names)
            paths.emplace_back(utf8(name));
        // The lambda holds a weak reference of its own, so a frame destroyed before the call runs
        // turns it into a no-op. A frame whose module has been detached also loads nothing.
        wxWeakRef<MainFrame> frame = frame_.get();
        frame_->CallAfter([frame, paths] {
            if (frame && frame->module())
                frame->module()->drop(paths);
        });
        return true;
    }

private:
    wxWeakRef<MainFrame> frame_;
};

} // namespace

// --- the frame -------------------------------------------------------------------------------

MainFrame::MainFrame(MainFrameModule& module, Device& device, wxWindow* parent, long style)
    : ToolFrame(parent, style)
    , module_(&module) {
    // The ribbon comes first because the column sizer below finds it by the name "ribbon" that
    // build_ribbon gives it. The scene is built before the tree so that set_tree can link the two.
    build_ribbon();
    scene_ = new ScenePanel(this, device);
    tree_ = new TreePanel(this, device, module);
    scene_->set_tree(tree_);
    // While the scene's redraw job runs, the tree holds back its fill. The destructor clears this
    // predicate because it captures the scene pointer.
    tree_->hold_fill_while([scene = scene_] { return scene->redraw_job().running(); });

    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(tree_, 1, wxEXPAND);
    row->Add(scene_, 5, wxEXPAND);
    // The tree and scene share the row 1:5, and the tree is capped at 275 pixels.
    tree_->SetMaxSize(wxSize(275, -1));
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(FindWindow("ribbon"), 0, wxEXPAND);
    column->Add(row, 1, wxEXPAND);
    SetSizer(column);

    CreateStatusBar(3);
    // The first field carries the program's sentences (a refused file, where the guide is),
    // the second the controller's state with the running job's progress beside it.
    const int status_widths[] = {-2, -2, -1};
    // Negative widths are proportions, 2:2:1: with about 1000 pixels to share, the fields get
    // about 400, 400 and 200. The third field shows the spooler's state.
    SetStatusWidths(3, status_widths);
    SetStatusText(tr("Status"), 0);
    {
        // The program's colour picture, never turned white in dark mode.
        wxIcon frame_icon;
        frame_icon.CopyFromBitmap(icon("icon_ferrowin").GetBitmap(false));
        SetIcon(frame_icon);
    }
    build_menus();

    const wxAcceleratorEntry zoom_keys[] = {
        wxAcceleratorEntry(wxACCEL_CTRL, '+', wxID_ZOOM_IN),
        wxAcceleratorEntry(wxACCEL_CTRL, '=', wxID_ZOOM_IN),
        wxAcceleratorEntry(wxACCEL_CTRL, '-', wxID_ZOOM_OUT),
        // Where + is a shifted key the press arrives with Shift held.
        wxAcceleratorEntry(wxACCEL_CTRL | wxACCEL_SHIFT, '+', wxID_ZOOM_IN),
        wxAcceleratorEntry(wxACCEL_CTRL | wxACCEL_SHIFT, '=', wxID_ZOOM_IN),
        wxAcceleratorEntry(wxACCEL_CTRL, WXK_NUMPAD_ADD, wxID_ZOOM_IN),
        wxAcceleratorEntry(wxACCEL_CTRL, WXK_NUMPAD_SUBTRACT, wxID_ZOOM_OUT),
    };
    // Ctrl+W is the main frame's own, since it has no parent.
    accelerator_table(*this, zoom_keys);

    // Skip lets the sizer still lay out the children. The size is only recorded while the frame is
    // shown, so sizes set during construction are not stored.
    Bind(wxEVT_SIZE, [this](wxSizeEvent& event) {
        event.Skip();
        if (module_ && IsShown())
            module_->on_resized(GetSize().x, GetSize().y);
    });
    // Keys are looked up in the kernel's bindings, and the lines they produce go through
    // write_key_line. With no module the lookup gives nothing, so bound keys do nothing after
    // detach.
    install_key_bindings(
        *this, {scene_, tree_},
        [this](std::string_view key) -> std::optional<std::string> {
            if (!module_)
                return std::nullopt;
            return kernel_of(module_->owner()).binding(key);
        },
        [this](const std::string& line, bool press) { write_key_line(line, press); });
    SetDropTarget(new FileDrop(*this));
    scene_->SetFocus();
    // Bound after the skeleton's close rule, so heard before it: a close the user asked for
    // waits for their answers and may end refused.
    Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent& event) {
        // A close that cannot be vetoed passes straight through. So does a close with no module:
        // on_close detaches the module before the frame is closed, so a close from the program
        // asks nothing. Only a user close with a module may be refused by may_quit.
        if (module_ && event.CanVeto() && !module_->may_quit()) {
            event.Veto();
            return;
        }
        event.Skip();
    });
}

// Clears module_, which every handler checks first, and detaches the tree too. Both the module's
// destructor and on_close call this.
void MainFrame::detach_module() {
    module_ = nullptr;
    tree_->detach();
}

// Unlinks the two panels while both still exist, so neither reaches the other while the toolkit
// destroys the children after this body.
MainFrame::~MainFrame() {
    scene_->set_tree(nullptr);
    tree_->hold_fill_while({});
}

void MainFrame::build_ribbon() {
    // Named "ribbon" so the constructor's FindWindow can put it into the column sizer.
    auto* bar = new wxRibbonBar(this, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                wxRIBBON_BAR_DEFAULT_STYLE | wxRIBBON_BAR_SHOW_HELP_BUTTON);
    bar->SetName("ribbon");
    wxBitmap page_icon =
        icon("icons8_opened_folder_50").GetBitmap().ConvertToImage().Rescale(16, 16);

    auto* home = new wxRibbonPage(bar, wxID_ANY, tr("Home"), page_icon);
    auto* main_panel =
        new wxRibbonPanel(home, wxID_ANY, tr("Main"), wxNullBitmap, wxDefaultPosition,
                          wxDefaultSize, wxRIBBON_PANEL_NO_AUTO_MINIMISE | wxRIBBON_PANEL_FLEXIBLE);
    auto* main_buttons = new wxRibbonButtonBar(main_panel);
    main_buttons->AddButton(ID_RIBBON_OPEN, tr("Open"),
                            icon("icons8_opened_folder_50").GetBitmap());
    main_buttons->AddButton(ID_RIBBON_SAVE, tr("Save"), icon("icons8_save_50").GetBitmap());
    auto* windows_panel =
        new wxRibbonPanel(home, wxID_ANY, tr("Windows"), wxNullBitmap, wxDefaultPosition,
                          wxDefaultSize, wxRIBBON_PANEL_NO_AUTO_MINIMISE);
    auto* window_buttons = new wxRibbonButtonBar(windows_panel);
    // A launcher's button id is ID_LAUNCHER_FIRST plus its index in window_launchers(). The click
    // handler subtracts to find it again, so the list must keep the same order on every call.
    const auto launchers = window_launchers();
    for (std::size_t i = 0; i < launchers.size(); ++i) {
        const WindowLauncher& launcher = launchers[i];
        if (launcher.place != LauncherPlace::RibbonMain &&
            launcher.place != LauncherPlace::RibbonWindows)
            continue;
        wxBitmap picture = icon(launcher.icon).GetBitmap();
        // The program's own picture is a colour one, larger than the buttons.
        if (picture.GetWidth() > 52)
            picture = icon(launcher.icon).GetBitmap(false).ConvertToImage().Rescale(50, 50);
        auto* buttons = launcher.place == LauncherPlace::RibbonMain ? main_buttons : window_buttons;
        buttons->AddButton(ID_LAUNCHER_FIRST + static_cast<int>(i), tr(launcher.label), picture);
    }

    auto* position = new wxRibbonPage(bar, wxID_ANY, tr("Position"), page_icon);
    auto* position_panel =
        new wxRibbonPanel(position, wxID_ANY, tr("Position"), wxNullBitmap, wxDefaultPosition,
                          wxDefaultSize, wxRIBBON_PANEL_NO_AUTO_MINIMISE);
    // The page reads the design's bounds and writes console lines through these two callbacks.
    // With no module or no element store it gets no bounds and sends nothing.
    position_ = new PositionPage(
        position_panel,
        [this]() -> std::optional<PositionFields::Bounds> {
            auto store = module_ ? elements::elements_of(module_->owner()) : nullptr;
            return store ? store->bounds() : std::nullopt;
        },
        [this](const std::string& line) {
            if (module_)
                console_line(module_->owner(), line);
        });
    auto* position_sizer = new wxBoxSizer(wxHORIZONTAL);
    position_sizer->Add(position_, 0, wxALIGN_CENTER_VERTICAL);
    position_panel->SetSizer(position_sizer);
    // Realize lays the bar out; it is called once every page and panel exists.
    bar->Realize();

    // Launcher ids are tried first by range: for example ID_LAUNCHER_FIRST+3 opens launchers[3].
    // An id below the range or past the end falls through to Open and Save. The status line is
    // cleared first, so it only answers this click.
    auto click = [this](wxRibbonButtonBarEvent& event) {
        if (!module_)
            return;
        clear_last_answer();
        const auto launchers = window_launchers();
        const int launcher = event.GetId() - ID_LAUNCHER_FIRST;
        if (launcher >= 0 && static_cast<std::size_t>(launcher) < launchers.size())
            return module_->open_launcher(launchers[static_cast<std::size_t>(launcher)]);
        switch (event.GetId()) {
        case ID_RIBBON_OPEN:
            module_->open_dialog();
            break;
        case ID_RIBBON_SAVE:
            module_->save();
            break;
        default:
            break;
        }
    };
    bar->Bind(wxEVT_RIBBONBUTTONBAR_CLICKED, click);
    // The help button in the ribbon opens the same help as Help > Help.
    bar->Bind(wxEVT_RIBBONBAR_HELP_CLICK, [this](wxRibbonBarEvent&) {
        if (module_)
            open_help_from(this, module_->owner().device_root());
    });
}

void MainFrame::build_menus() {
    auto* bar = new wxMenuBar();
    auto* file = new wxMenu();
    file->Append(wxID_NEW, tr("New") + "\tCtrl-N");
    file->Append(wxID_OPEN, tr("Open Project") + "\tCtrl-O");
    // Kept so that recent-file clicks can read the clicked item's label back as the path to load.
    recent_menu_ = new wxMenu();
    file->AppendSubMenu(recent_menu_, tr("Recent"));
    file->Append(ID_IMPORT, tr("Import File"));
    file->AppendSeparator();
    file->Append(wxID_SAVE, tr("Save") + "\tCtrl-S");
    file->Append(wxID_SAVEAS, tr("Save As") + "\tCtrl-Shift-S");
    file->AppendSeparator();
    // The Ctrl-Q in the label gives the item its accelerator. The handler's Close() then takes the
    // same veto path as the close box.
    file->Append(wxID_EXIT, tr("Exit") + "\tCtrl-Q");
    bar->Append(file, tr("File"));

    auto* view = new wxMenu();
    // The frame's accelerator table also takes Ctrl+= and the keypad's keys.
    view->Append(wxID_ZOOM_OUT, tr("Zoom Out") + "\tCtrl+-");
    view->Append(wxID_ZOOM_IN, tr("Zoom In") + "\tCtrl++");
    view->Append(ID_ZOOM_SIZE, tr("Zoom To Size"));
    view->AppendSeparator();
    for (const auto& toggle : view_toggles)
        view->AppendCheckItem(toggle.id, tr(toggle.label));
    bar->Append(view, tr("View"));

    auto* tools = new wxMenu();
    auto* help = new wxMenu();
    help->Append(wxID_HELP, tr("Help"));
    help->Append(ID_WEBPAGE, tr("Webpage"));
    const auto launchers = window_launchers();
    // Launchers placed on the ribbon are skipped here; the others go to the Tools or Help menu by
    // their place.
    for (std::size_t i = 0; i < launchers.size(); ++i) {
        const int id = ID_LAUNCHER_FIRST + static_cast<int>(i);
        if (launchers[i].place == LauncherPlace::ToolsMenu)
            tools->Append(id, tr(launchers[i].label));
        else if (launchers[i].place == LauncherPlace::HelpMenu)
            help->Append(id, tr(launchers[i].label));
    }
    bar->Append(tools, tr("Tools"));
    bar->Append(help, tr("Help"));
    SetMenuBar(bar);

    // Ids are matched in order: launchers, view toggles, up to ten recent files, languages, then
    // fixed ids. The language range ends at ID_RECENT_FIRST, so ID_LANGUAGE_FIRST+2 gives
    // update_language(2).
    Bind(wxEVT_MENU, [this](wxCommandEvent& event) {
        if (!module_)
            return;
        clear_last_answer();
        int id = event.GetId();
        const auto launchers = window_launchers();
        if (id >= ID_LAUNCHER_FIRST &&
            static_cast<std::size_t>(id - ID_LAUNCHER_FIRST) < launchers.size())
            return module_->open_launcher(
                launchers[static_cast<std::size_t>(id - ID_LAUNCHER_FIRST)]);
        for (const auto& toggle : view_toggles)
            if (toggle.id == id)
                return module_->toggle_draw_mode(toggle.bit);
        if (id >= ID_RECENT_FIRST && id < ID_RECENT_FIRST + 10) {
            auto* item = recent_menu_->FindItem(id);
            // The label is used as the path as it stands, and load_or_open decides what to do with
            // it.
            if (item)
                module_->load_or_open(std::filesystem::path(utf8(item->GetItemLabelText())));
            return;
        }
        if (id >= ID_LANGUAGE_FIRST && id < ID_RECENT_FIRST) {
            if (auto* gui = gui_module(module_->owner()).get())
                gui->update_language(id - ID_LANGUAGE_FIRST);
            return;
        }
        switch (id) {
        case wxID_NEW:
            module_->new_project();
            break;
        case wxID_OPEN:
        case ID_IMPORT:
            module_->open_dialog();
            break;
        case wxID_SAVE:
            module_->save();
            break;
        case wxID_SAVEAS:
            module_->save_as();
            break;
        case wxID_EXIT:
            Close();
            break;
        case wxID_ZOOM_IN:
            // 1.5 and 2/3 are reciprocals, so one Zoom In and then one Zoom Out returns to the
            // same scale.
            scene_->zoom(1.5);
            break;
        case wxID_ZOOM_OUT:
            scene_->zoom(2.0 / 3.0);
            break;
        case ID_ZOOM_SIZE:
            scene_->zoom_to_size();
            break;
        case wxID_HELP:
            open_help_from(this, module_->owner().device_root());
            break;
        case ID_WEBPAGE:
            open_maker_page_from(this, module_->owner().device_root(), WEB_URL_SETTING);
            break;
        case ID_CLEAR_RECENT:
            module_->clear_recent();
            break;
        default:
            // An id not handled here is skipped on so that other handlers can take it.
            event.Skip();
            break;
        }
    });
}

// A set bit checks its item: with DRAW_MODE_GRID set, "Hide Grid" shows a check.
void MainFrame::check_view_items(std::int64_t draw_mode) {
    for (const auto& toggle : view_toggles)
        GetMenuBar()->Check(toggle.id, (draw_mode & toggle.bit) != 0);
}

// With no translations available there is no Languages menu at all. Index 0 is always enabled; any
// other language is enabled only if its code is in the list. Item ids are ID_LANGUAGE_FIRST plus
// the index, which the menu handler subtracts again.
void MainFrame::add_languages_menu(const std::vector<std::string>& available,
                                   std::int64_t current) {
    if (available.empty())
        return;
    auto* menu = new wxMenu();
    for (const auto& language : supported_languages()) {
        auto* item = menu->AppendRadioItem(ID_LANGUAGE_FIRST + language.index, tr(language.name));
        bool installed = language.index == 0 || std::find(available.begin(), available.end(),
                                                          language.code) != available.end();
        if (language.index == current)
            item->Check(true);
        item->Enable(installed);
    }
    GetMenuBar()->Append(menu, tr("Languages"));
}

// Called for the "language" signal. An id with no item, or whose item is not a radio item, is
// ignored.
void MainFrame::check_language(std::int64_t index) {
    auto* item = GetMenuBar()->FindItem(ID_LANGUAGE_FIRST + static_cast<int>(index));
    if (item && item->IsRadio())
        item->Check(true);
}

void MainFrame::show_tree(bool shown) {
    // Returning early when nothing changes avoids a Layout on every tree rebuild.
    if (tree_->IsShown() == shown)
        return;
    tree_->Show(shown);
    Layout();
}

void MainFrame::give_keys_to_scene() {
    // wxGTK records the window given the focus at once and clears the record only when the
    // toolkit reports a focus change. A modal dialog that comes and goes before any event is
    // handled (a large file read within the first turn, before the frame is even mapped) leaves
    // the record on the scene while GTK, which drops the focus of a disabled frame, has none:
    // SetFocus on the recorded window then does nothing, and the bound keys go unheard until a
    // click. Recording the tree first makes the scene's SetFocus reach the toolkit.
    tree_->SetFocus();
    scene_->SetFocus();
}

void MainFrame::clear_last_answer() {
    // The status line answers what was done last; left there, it would read as the answer to
    // the next action too.
    SetStatusText(wxEmptyString, 0);
}

// Only a press clears the status line, so the answer to a key press stays after the key is
// released.
void MainFrame::write_key_line(const std::string& line, bool press) {
    if (!module_)
        return;
    if (press)
        clear_last_answer();
    // A key bound to a window this build lacks answers as the window's button does.
    if (const auto window = window_opened_by(line);
        window && !module_->owner().device_root().registry().find("window", *window))
        return module_->open_window(*window, true);
    console_line(module_->owner(), line);
}

// --- the module ------------------------------------------------------------------------------

MainFrameModule::MainFrameModule(Device& device, const OpenArgs& args)
    : ToolWindow(main_window_spec(), args, [this, &device](wxWindow* parent, long style) {
        // ToolWindow calls this factory to build the frame, with the parent and style it chooses.
        return new MainFrame(*this, device, parent, style);
    }) {}

MainFrameModule::~MainFrameModule() {
    // The frame may outlive this module, so it is cut off from it here.
    if (MainFrame* frame = this->frame())
        frame->detach_module();
}

MainFrame* MainFrameModule::frame() const {
    return static_cast<MainFrame*>(ToolWindow::frame());
}

GuiModule* MainFrameModule::gui() const {
    return gui_module(owner()).get();
}

// Dialogs get the frame as their parent before anything else. The revision of the design at open
// is taken as the kept one, so a design already present at open does not count as unsaved.
void MainFrameModule::on_open(Channel&) {
    Device& device = owner();
    Kernel& kernel = kernel_of(device);
    MainFrame* frame = this->frame();
    if (auto* module = gui())
        if (auto* prompts = dynamic_cast<WxPrompts*>(&module->prompts()))
            prompts->set_parent(frame);

    // Read once: it sets the View checks and whether the tree shows. The tree shows when
    // DRAW_MODE_TREE is clear.
    std::int64_t draw_mode = draw_mode_setting.on(device).get();
    std::int64_t width = std::max<std::int64_t>(300, window_width_setting.on(device).get());
    std::int64_t height = std::max<std::int64_t>(300, window_height_setting.on(device).get());
    device.set_attr("window_width", Value(width));
    device.set_attr("window_height", Value(height));
    scene_settings::units_convert.on(kernel);
    scene_settings::units_name.on(kernel);
    scene_settings::units_marks.on(kernel);
    scene_settings::units_index.on(kernel);
    kernel.setting(ValueType::Bool, "print_shutdown", Value(false));
    kernel.setting(ValueType::Text, "help_url", Value(std::string()));
    kernel.setting(ValueType::Text, "web_url", Value(std::string()));
    // An fps of zero or less is replaced by 60.
    if (scene_settings::fps.on(device).get() <= 0)
        device.set_attr("fps", Value(std::int64_t{60}));
    settings::bed_width.on(device);
    settings::bed_height.on(device);
    // The device's own view of its window, while it is open.
    device.set_attr("gui", Value(shared_from_this()));
    if (frame->tree()->root_object())
        device.set_attr("root", Value(frame->tree()->root_object()));
    listen_signals();
    controls_ = add_frame_controls(*this);

    show_title(std::nullopt);
    if (auto store = elements::elements_of(device))
        unsaved_.kept(store->design_revision());
    frame->SetSize(static_cast<int>(width), static_cast<int>(height));
    if (auto* module = gui())
        frame->add_languages_menu(module->translate_list(), language_setting.on(kernel).get());
    frame->check_view_items(draw_mode);
    frame->position()->fields().units_changed(
        static_cast<int>(scene_settings::units_index.on(kernel).get()));
    populate_recent_menu();
    frame->show_tree((draw_mode & DRAW_MODE_TREE) == 0);
    frame->Centre();
}

void MainFrameModule::listen_signals() {
    // The design's signals come from the kernel; the window's and link's signals come from this
    // device. Listeners are registered through listeners().
    Device& device = owner();
    Device& kernel = device.device_root();
    // The design's signals are the kernel's; the rest are the device's own.
    auto listen = [&](const char* code, std::function<void(const SignalArgs&)> fn) {
        listeners().listen(kernel, code, std::move(fn));
    };
    auto listen_device = [&](const char* code, std::function<void(const SignalArgs&)> fn) {
        listeners().listen(device, code, std::move(fn));
    };
    for (const char* code :
         {"element_added", "operation_added", "element_removed", "operation_removed", "altered"})
        listen(code, [this](const SignalArgs&) { owner().signal("rebuild_tree"); });
    listen_device("rebuild_tree", [this](const SignalArgs&) { rebuild_tree(); });
    for (const char* code : {"selected", "emphasized", "highlighted"})
        listen(code, [this](const SignalArgs&) {
            if (MainFrame* frame = this->frame(); frame && frame->tree()->root())
                frame->tree()->root()->select_in_tree_by_selected();
        });
    // note_field_edit runs before the frame checks, so an edit is still judged as a change or not
    // when there is no tree. Then the tree updates the node for an Element or a LaserOperation;
    // any other object is ignored.
    listen_device("element_property_update", [this](const SignalArgs& args) {
        if (!args.empty())
            note_field_edit(args[0]);
        MainFrame* frame = this->frame();
        if (!frame || !frame->tree()->root() || args.empty())
            return;
        if (auto e = args[0].object_as<elements::Element>())
            frame->tree()->root()->on_element_update(e.get());
        else if (auto op = args[0].object_as<elements::LaserOperation>())
            frame->tree()->root()->on_element_update(op.get());
    });
    listen_device("refresh_scene", [this](const SignalArgs&) { refresh_scene(); });
    listen_device("bed_size", [this](const SignalArgs&) { rescale_scene(); });
    // The camera's picture of the bed; a signal with no picture clears it.
    listen_device("background", [this](const SignalArgs& args) {
        MainFrame* frame = this->frame();
        if (!frame)
            return;
        // The picture is passed on as an std::any. PictureMessage::picture_of reads it from the
        // arguments, and a signal with no picture clears the background.
        frame->scene()->scene().signal("background", {std::any(PictureMessage::picture_of(args))});
        refresh_scene();
    });
    listen("units", [this](const SignalArgs&) {
        if (frame())
            frame()->position()->fields().units_changed(
                static_cast<int>(scene_settings::units_index.on(kernel_of(owner())).get()));
        rescale_scene();
    });
    for (const char* code : {"modified", "altered", "emphasized", "selected_bounds",
                             "element_added", "element_removed"})
        listen(code, [this](const SignalArgs&) { refresh_scene(); });
    // Every change of emphasis starts the laser path afresh.
    listen("emphasized", [this](const SignalArgs&) {
        if (frame())
            frame()->scene()->laser_path().clear();
    });
    listen("selected_bounds", [this](const SignalArgs&) {
        if (frame())
            frame()->position()->fields().update();
    });
    listen("language", [this](const SignalArgs& args) {
        if (frame() && !args.empty())
            frame()->check_language(args[0].to_int().value_or(0));
    });
    listen_device("interpreter;mode", [this](const SignalArgs& args) {
        if (frame() && !args.empty())
            frame()->scene()->set_interpreter_mode(args[0].to_int().value_or(0));
    });
    listen_device("pipe;usb_state_text", [this](const SignalArgs& args) {
        if (!args.empty())
            set_status(0, fmt::format(fmt::runtime(tr_utf8("Usb: {}")), str_of(args[0])));
    });
    // Acts only on an integer state that differs from the last one, so repeated states do not
    // rewrite the status field.
    listen_device("pipe;thread", [this](const SignalArgs& args) {
        if (args.empty() || !args[0].is_int() || pipe_state_ == args[0].as_int())
            return;
        pipe_state_ = args[0].as_int();
        show_controller_status();
    });
    // No figures gives an empty line. An unchanged line returns early, so progress signals that do
    // not change the text leave the status bar alone.
    listen_device(link::PROGRESS_SIGNAL, [this](const SignalArgs& args) {
        const auto figures = link::progress_figures(args);
        const auto texts =
            figures ? progress_texts(*figures,
                                     [](std::string_view english) { return tr_utf8(english); })
                    : std::nullopt;
        std::string line = texts ? texts->line : std::string();
        if (line == progress_line_)
            return;
        progress_line_ = std::move(line);
        show_controller_status();
    });
    // The spooler's thread state goes to the narrow third field.
    listen_device("spooler;thread", [this](const SignalArgs& args) {
        if (args.empty() || !args[0].is_int())
            return;
        set_status(2,
                   fmt::format(fmt::runtime(tr_utf8("Spooler: {}")),
                               owner().get_text_thread_state(static_cast<int>(args[0].as_int()))));
    });
    // Every "pipe;error" signal shows a warning through the GUI's prompts.
    listen_device("pipe;error", [this](const SignalArgs&) {
        if (auto* module = gui())
            module->prompts().message(tr_utf8("Usb Connection Problem."),
                                      tr_utf8("All attempts to connect to USB have failed."),
                                      PromptIcon::Warning);
    });
}

// Joins the two parts with a middle dot: "Controller: <state> · <progress>". Either part alone is
// shown as it is, and with neither the field is cleared.
void MainFrameModule::show_controller_status() {
    std::string text;
    if (pipe_state_)
        text = fmt::format(fmt::runtime(tr_utf8("Controller: {}")),
                           owner().get_text_thread_state(static_cast<int>(*pipe_state_)));
    if (!progress_line_.empty())
        text = text.empty() ? progress_line_ : text + " \u00b7 " + progress_line_;
    set_status(1, text);
}

// Counts each write that reaches a frame. With no frame nothing is counted or shown.
void MainFrameModule::set_status(int field, const std::string& text) {
    MainFrame* frame = this->frame();
    if (!frame)
        return;
    ++status_updates_;
    frame->SetStatusText(wx_text(text), field);
}

void MainFrameModule::toggle_draw_mode(std::int64_t bit) {
    Device& device = owner();
    // XOR flips just the one bit: a mode of 0b0101 toggled with bit 0b0001 gives 0b0100.
    std::int64_t mode = draw_mode_setting.on(device).get() ^ bit;
    device.set_attr("draw_mode", Value(mode));
    device.signal("draw_mode", {Value(mode)});
    if (frame())
        frame()->check_view_items(mode);
    refresh_scene();
}

// The grid and guides are rebuilt for new units or a new bed size before the scene is repainted.
void MainFrameModule::rescale_scene() {
    MainFrame* frame = this->frame();
    if (!frame)
        return;
    frame->scene()->scene().signal("grid");
    frame->scene()->scene().signal("guide");
    refresh_scene();
}

void MainFrameModule::refresh_scene() {
    if (frame())
        frame()->scene()->request_refresh();
}

void MainFrameModule::rebuild_tree() {
    MainFrame* frame = this->frame();
    if (!frame)
        return;
    // The tree's visibility is brought up to date first. A hidden tree is not rebuilt, and neither
    // is the scene refreshed.
    bool hidden = (draw_mode_setting.on(owner()).get() & DRAW_MODE_TREE) != 0;
    frame->show_tree(!hidden);
    if (hidden)
        return;
    frame->tree()->rebuild();
    refresh_scene();
}

void MainFrameModule::open_launcher(const WindowLauncher& launcher) {
    OpenArgs args;
    // A launcher that asks for operations gets a single positional list holding every operation of
    // the store, or an empty list when there is no store.
    if (launcher.with_operations) {
        std::vector<Value> operations;
        if (auto store = elements::elements_of(owner()))
            for (const auto& operation : store->ops())
                operations.emplace_back(operation);
        args.positional.emplace_back(Value::list(std::move(operations)));
    }
    open_window(launcher.window, launcher.on_kernel, std::move(args));
}

void MainFrameModule::open_window(const std::string& name, bool on_kernel, OpenArgs args) {
    Device& target = on_kernel ? owner().device_root() : owner();
    // A window missing from the registry is reported on the status line, and nothing is opened.
    if (!target.registry().find("window", name)) {
        set_status(0, tr_format("Window '{}' not found.", name));
        return;
    }
    // The frame goes in front of any other positional arguments, as the new window's parent.
    args.positional.insert(args.positional.begin(), std::any(static_cast<wxWindow*>(frame())));
    target.open("window", name, std::move(args));
}

void MainFrameModule::on_resized(int width, int height) {
    owner().set_attr("window_width", Value(static_cast<std::int64_t>(width)));
    owner().set_attr("window_height", Value(static_cast<std::int64_t>(height)));
    refresh_scene();
}

void MainFrameModule::on_close(Channel&) {
    Device& device = owner();
    Kernel& kernel = kernel_of(device);
    // With print_shutdown set true, the kernel's shutdown lines are also printed to standard
    // output.
    auto print = kernel.get_attr("print_shutdown");
    if (print && print->is_bool() && print->as_bool())
        kernel.add_watcher("shutdown",
                           Watcher{WatcherKey{this, "stdout"},
                                   [](std::string_view line) { print_line(line); }, std::nullopt});
    // The device stops before the controls and attributes are removed.
    device.stop();
    remove_frame_controls(device, controls_);
    controls_.clear();
    device.set_attr("gui", Value());
    device.set_attr("root", Value());
    // The frame stops reaching this module before the module goes. A device's shutdown closes
    // the window on its scheduler thread, so this too waits for the GUI thread; the skeleton
    // closes the frame right after.
    run_on_gui([self = std::static_pointer_cast<MainFrameModule>(shared_from_this())] {
        if (MainFrame* frame = self->frame()) {
            frame->scene()->detach();
            frame->detach_module();
        }
    });
}

void register_main_frame(Device& kernel) {
    // Registers the module under its registry name on the given device, labelled "Vantrel".
    kernel.register_class("window", MainFrameModule::registry_name,
                          class_entry<MainFrameModule>("Vantrel"));
}

} // namespace vantrel::gui
