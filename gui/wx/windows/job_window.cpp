/*
 * Builds the job window's frame and its four menus, and forwards every user action to a JobInfo
 * presenter that is created only in on_open. The frame holds the operation list, the pending
 * command list, the job button and a spooler button. JobInfo refreshes the controls by calling
 * back through show_lists, show_button and show_checks; those hold wxWeakRefs, so a callback that
 * arrives after a control is destroyed does nothing. All menu ids lie in one contiguous range, so
 * a single bound handler sees them, and each automatic id is its item index offset from
 * ID_HOME_BEFORE. The action handlers return early until job_ exists and while device() yields
 * nothing.
 */
#include "gui/wx/windows/job_window.h"

#include "gui/window_names.h"
#include "gui/wx/gui_module.h"
#include "gui/wx/icons.h"
#include "gui/wx/text.h"
#include "gui/wx/windows/window_factories.h"
#include "planning/job_steps.h"

#include <wx/bmpbuttn.h>
#include <wx/button.h>
#include <wx/listbox.h>
#include <wx/menu.h>
#include <wx/sizer.h>
#include <wx/statbox.h>

namespace vantrel::gui {
namespace {

// The ids start past wxID_HIGHEST so they cannot clash with wx's standard ids. Their order
// matters: the automatic items must run consecutively from ID_HOME_BEFORE to ID_BEEP_AFTER, and
// the whole enum is the range bound in build_menus.
enum JobMenuId {
    ID_HOME_BEFORE = wxID_HIGHEST + 100,
    ID_HOME_AFTER,
    ID_PHYSICAL_BEFORE,
    ID_PHYSICAL_AFTER,
    ID_ORIGIN_AFTER,
    ID_BEEP_AFTER,
    ID_ADD_HOME,
    ID_ADD_PHYSICAL_HOME,
    ID_ADD_WAIT,
    ID_ADD_BEEP,
    ID_ADD_INTERRUPT,
    ID_RAPID_BETWEEN,
    ID_JOG_STANDARD,
    ID_JOG_FINISH,
    ID_STEP_AND_REPEAT, // last: the menu handler takes the range from the first
};

// The automatic steps take the ids from ID_HOME_BEFORE on, in JOB_AUTOMATIC_ITEMS' order.
static_assert(ID_HOME_BEFORE + JOB_AUTOMATIC_ITEMS.size() == ID_BEEP_AFTER + 1);

// Item 2, for example, gives ID_HOME_BEFORE + 2, which is ID_PHYSICAL_BEFORE.
int automatic_id(std::size_t item) {
    return ID_HOME_BEFORE + static_cast<int>(item);
}

const char* needs = "a list of operations";

} // namespace

// A non-list Value is wrapped as a one-item list, so a single operation and a list of one give the
// same JobList. The first item that is not a LaserOperation throws WindowArgumentError, so a
// partly valid list opens nothing. An empty list yields an empty JobList.
planning::JobList job_operations(const OpenArgs& args) {
    auto given = required_window_arg<Value>(args, 0, window_names::JobInfo, needs);
    std::vector<Value> items;
    if (given.is_list())
        items = given.as_list().items;
    else
        items.push_back(given);
    planning::JobList list;
    for (const Value& item : items) {
        auto operation = item.object_as<elements::LaserOperation>();
        if (!operation)
            throw WindowArgumentError(std::string("The window JobInfo needs ") + needs + ".");
        list.emplace_back(std::move(operation));
    }
    return list;
}

// opening_ is filled in the initialiser list, so a bad argument throws before this constructor
// creates any control.
JobWindow::JobWindow(Device&, const OpenArgs& args)
    : ToolWindow(window_names::JobInfo, args)
    , opening_(job_operations(args)) {
    wxFrame* f = frame();
    auto* box = new wxStaticBoxSizer(wxHORIZONTAL, f, tr("Operations and Commands"));
    auto* entries = new wxListBox(box->GetStaticBox(), wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                  0, nullptr, wxLB_SINGLE | wxLB_ALWAYS_SB);
    entries->SetName("job_entries");
    entries->SetToolTip(tr("operation List"));
    auto* pending = new wxListBox(box->GetStaticBox(), wxID_ANY);
    pending->SetName("job_commands");
    pending->SetToolTip(tr("Command List"));
    box->Add(entries, 10, wxEXPAND);
    box->Add(pending, 3, wxEXPAND);
    entries_ = entries;
    pending_ = pending;

    auto* button = new wxButton(f, wxID_ANY, tr("Start Job"));
    button->SetName("job_button");
    button->SetToolTip(tr("Start the Job"));
    button->SetBitmap(icon("icons8_laser_beam_52").GetBitmap());
    wxFont font = button->GetFont();
    font.SetPointSize(15);
    button->SetFont(font);
    button->SetForegroundColour(*wxBLACK);
    button_ = button;
    auto* spooler = new wxBitmapButton(f, wxID_ANY, icon("icons8_route_50").GetBitmap());
    spooler->SetToolTip(tr("View Spooler"));
    spooler->SetMinSize(wxSize(50, 50));

    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(button, 1, wxEXPAND);
    row->Add(spooler, 0, wxEXPAND);
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(box, 1, wxEXPAND);
    column->Add(row, 0, wxEXPAND);
    f->SetSizer(column);
    build_menus();
    f->Centre();

    button->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { press(); });
    spooler->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { open_spooler(); });
    entries->Bind(wxEVT_LISTBOX_DCLICK,
                  [this](wxCommandEvent& event) { open_operation(event.GetSelection()); });
}

void JobWindow::build_menus() {
    auto* bar = new wxMenuBar();
    auto* automatic = new wxMenu();
    for (std::size_t i = 0; i < JOB_AUTOMATIC_ITEMS.size(); ++i)
        automatic->AppendCheckItem(automatic_id(i), tr(JOB_AUTOMATIC_ITEMS[i].label));
    bar->Append(automatic, tr("Automatic"));
    auto* add = new wxMenu();
    add->Append(ID_ADD_HOME, tr("Home"));
    add->Append(ID_ADD_PHYSICAL_HOME, tr("Physical Home"));
    add->Append(ID_ADD_WAIT, tr("Wait"));
    add->Append(ID_ADD_BEEP, tr("Beep"));
    add->Append(ID_ADD_INTERRUPT, tr("Interrupt"));
    bar->Append(add, tr("Add"));
    auto* settings = new wxMenu();
    settings->AppendCheckItem(ID_RAPID_BETWEEN, tr("Rapid Between"));
    // Two check items kept as a pair: a jog mode of 1 marks neither, which a radio pair cannot.
    settings->AppendCheckItem(ID_JOG_STANDARD, tr("Jog Standard"));
    settings->AppendCheckItem(ID_JOG_FINISH, tr("Jog Finish"));
    bar->Append(settings, tr("Settings"));
    auto* tools = new wxMenu();
    tools->Append(ID_STEP_AND_REPEAT, tr("Step and Repeat"));
    bar->Append(tools, tr("Tools"));
    frame()->SetMenuBar(bar);
    // Only the menus' own items: the skeleton's Ctrl+W arrives as a menu event too.
    frame()->Bind(
        wxEVT_MENU, [this](wxCommandEvent& event) { on_menu(event.GetId()); }, ID_HOME_BEFORE,
        ID_STEP_AND_REPEAT);
}

void JobWindow::on_open(Channel&) {
    Device& device = owner();
    // The presenter is built here rather than in the constructor because it needs the owning
    // Device; set_view gives it this window as the view it reports to.
    job_ = std::make_unique<JobInfo>(device, opening_);
    job_->set_view(this);
    // The view is handed over again on every element_property_update signal from the device; the
    // job_ check stops a signal that arrives with no presenter from dereferencing null.
    listeners().listen(device, "element_property_update", [this](const SignalArgs&) {
        if (job_)
            job_->set_view(this);
    });
}

void JobWindow::on_menu(int id) {
    if (!job_ || !device())
        return;
    Device& device = owner();
    wxMenuBar* bar = frame()->GetMenuBar();
    // An automatic item passes its index and the check state the bar holds when the event is
    // handled; ID_PHYSICAL_AFTER, for example, gives index 3.
    if (id >= ID_HOME_BEFORE && id <= ID_BEEP_AFTER)
        return job_->set_automatic(static_cast<std::size_t>(id - ID_HOME_BEFORE),
                                   bar->IsChecked(id));
    switch (id) {
    case ID_ADD_HOME:
        return job_->add(planning::home());
    case ID_ADD_PHYSICAL_HOME:
        return job_->add(planning::physicalhome());
    case ID_ADD_WAIT:
        return job_->add(planning::wait());
    case ID_ADD_BEEP:
        return job_->add(planning::beep());
    case ID_ADD_INTERRUPT: {
        // The box is shown on the GUI thread; the job goes on once it is closed. Nothing of
        // this window is needed by then.
        std::shared_ptr<Prompts> prompts;
        if (auto gui = gui_module(device))
            prompts = gui->prompts_ptr();
        auto* root = &device.device_root();
        // Only a weak_ptr to the root is captured, so the queued step does not keep the kernel
        // alive. If the root is gone, or there are no prompts, when the step runs, release is
        // called at once and the job goes on.
        std::weak_ptr<Module> kernel = root->weak_from_this();
        return job_->add(interrupt_step([prompts, kernel](std::function<void()> release) {
            auto root = std::dynamic_pointer_cast<Kernel>(kernel.lock());
            if (!root || !prompts)
                return release();
            // release is called only after the message box returns, so the job waits until OK is
            // pressed.
            root->run_later([prompts, release] {
                prompts->message("Interrupt", "Spooling Interrupted. Press OK to Continue.",
                                 PromptIcon::Information);
                release();
            });
        }));
    }
    case ID_RAPID_BETWEEN:
        return job_->set_rapid_between(bar->IsChecked(id));
    // The two jog items send the fixed modes 0 and 2, and mode 1 has no item. Both checks are then
    // redrawn by show_checks from what JobInfo reports, not left to wx's own toggling.
    case ID_JOG_STANDARD:
        return job_->set_jog_mode(0);
    case ID_JOG_FINISH:
        return job_->set_jog_mode(2);
    case ID_STEP_AND_REPEAT:
        // Without a GUI module there are no prompts to ask with, so the item does nothing.
        if (auto gui = gui_module(device))
            job_->ask_step_and_repeat(gui->prompts());
        return;
    default:
        return;
    }
}

void JobWindow::press() {
    if (!job_ || !device())
        return;
    auto gui = gui_module(owner());
    // A false result leaves the window open; the first press, which only prepares the job, takes
    // this path.
    if (!job_->press(gui ? &gui->prompts() : nullptr))
        return;
    open_spooler();
    frame()->Close();
}

void JobWindow::open_spooler() {
    // opens_spooler lets JobInfo refuse to open the spooler. The spooler window gets this window's
    // parent as its only argument.
    if (!job_ || !device() || !job_->opens_spooler())
        return;
    Device& device = owner();
    OpenArgs args;
    args.positional.emplace_back(parent());
    device.open("window", window_names::JobSpooler, std::move(args));
}

void JobWindow::open_operation(int row) {
    // The row is range-checked against entries() before indexing, which also rejects a negative
    // selection.
    if (!job_ || !device() || row < 0 || static_cast<std::size_t>(row) >= job_->entries().size())
        return;
    // Only rows that hold an OperationPtr open a property window. A row holding another
    // alternative of the entry variant does nothing, and so does a device with no
    // OperationProperty window registered.
    const auto* operation = std::get_if<elements::OperationPtr>(&job_->entries()[row]);
    if (!operation ||
        !owner().device_root().registry().find("window", window_names::OperationProperty))
        return;
    OpenArgs args;
    args.positional.emplace_back(parent());
    args.positional.emplace_back(Value(*operation));
    owner().open("window", window_names::OperationProperty, std::move(args));
}

void JobWindow::show_lists(const std::vector<std::string>& entries,
                           const std::vector<std::string>& pending) {
    // Each list is cleared and refilled whole, and a list whose control has been destroyed is
    // skipped through its weak ref.
    if (wxListBox* list = entries_.get()) {
        list->Clear();
        for (const auto& entry : entries)
            list->Append(wx_text(entry));
    }
    if (wxListBox* list = pending_.get()) {
        list->Clear();
        for (const auto& step : pending)
            list->Append(wx_text(step));
    }
}

void JobWindow::show_button(bool prepare) {
    wxButton* button = button_.get();
    if (!button)
        return;
    button->SetLabel(prepare ? tr("Execute Commands") : tr("Start Job"));
    // Yellow marks the prepare state and green the start state.
    button->SetBackgroundColour(prepare ? wxColour(255, 255, 102) : wxColour(102, 255, 102));
}

void JobWindow::show_checks(const JobMenuChecks& checks) {
    wxMenuBar* bar = frame()->GetMenuBar();
    if (!bar)
        return;
    // checks.automatic is indexed like JOB_AUTOMATIC_ITEMS, so automatic_id maps each flag to its
    // menu item.
    for (std::size_t i = 0; i < checks.automatic.size(); ++i)
        bar->Check(automatic_id(i), checks.automatic[i]);
    bar->Check(ID_RAPID_BETWEEN, checks.rapid_between);
    bar->Check(ID_JOG_STANDARD, checks.jog_standard);
    bar->Check(ID_JOG_FINISH, checks.jog_finish);
}

std::shared_ptr<Object> make_job_window(Device& device, const OpenArgs& args) {
    return make_window<JobWindow>(device, args);
}

} // namespace vantrel::gui
