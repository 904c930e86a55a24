/*
 * Turns the job window's opening list into a job and sends it to the device's spooler.
 * build_job_list wraps the present entries in the automatic steps read from the device,
 * step_and_repeat tiles the opening list over a grid, and spool_entries converts a finished list
 * into spooler jobs. JobInfo ties these together: each build replaces its list and resets its
 * preprocessor, whose pending preparation commands are run by one press before a later press hands
 * the list over. Every change is pushed to the view, when one is set, through show.
 */
#include "gui/windows/job_list.h"

#include "kernel/base/errors.h"
#include "kernel/base/textform.h"
#include "kernel/commands.h"
#include "kernel/spooler.h"
#include "planning/job_steps.h"
#include "planning/nothing_to_cut.h"
#include "planning/operation_job.h"
#include "platform/geom/length.h"
#include "platform/geom/scene_units.h"

#include <atomic>
#include <charconv>
#include <cmath>
#include <fmt/format.h>
#include <utility>

namespace vantrel::gui {
namespace {

// The job's options on its device.
using planning::job_options::auto_spooler;
using planning::job_options::autobeep;
using planning::job_options::autohome;
using planning::job_options::autoorigin;
using planning::job_options::autophysicalhome;
using planning::job_options::autostart;
using planning::job_options::opt_jog_mode;
using planning::job_options::opt_rapid_between;
using planning::job_options::prehome;
using planning::job_options::prephysicalhome;
using planning::job_options::rotary;
using planning::job_options::scale_x;
using planning::job_options::scale_y;

// A step, or while the rotary is on the text that says it was left out.
void add_home(planning::JobList& list, bool rotary, planning::JobStep step, const char* what) {
    if (rotary)
        list.emplace_back(fmt::format("{}: Disabled (Rotary On)", what));
    else
        list.emplace_back(std::move(step));
}

} // namespace

// Touching each setting with on declares it, and the handles are dropped. The constructor calls
// this first, so every setting exists before read_job_automatics or checks reads it.
void declare_job_settings(Device& device) {
    rotary.on(device);
    scale_x.on(device);
    scale_y.on(device);
    prehome.on(device);
    autohome.on(device);
    prephysicalhome.on(device);
    autophysicalhome.on(device);
    autoorigin.on(device);
    autobeep.on(device);
    autostart.on(device);
    opt_rapid_between.on(device);
    opt_jog_mode.on(device);
    auto_spooler.on(device.device_root());
}

// Only the settings that build_job_list uses are read; the scale, rapid and jog settings are not.
JobAutomatics read_job_automatics(Device& device) {
    JobAutomatics a;
    a.rotary = rotary.on(device).get();
    a.prehome = prehome.on(device).get();
    a.autohome = autohome.on(device).get();
    a.prephysicalhome = prephysicalhome.on(device).get();
    a.autophysicalhome = autophysicalhome.on(device).get();
    a.autoorigin = autoorigin.on(device).get();
    a.autobeep = autobeep.on(device).get();
    return a;
}

planning::JobList build_job_list(const planning::JobList& present, const JobAutomatics& a) {
    // The order is fixed: physical home, home, the entries, beep, physical home, home, origin.
    // With every flag on there are six automatic steps; rotary turns only the four home ones into
    // notes, never beep or origin.
    planning::JobList list;
    if (a.prephysicalhome)
        add_home(list, a.rotary, planning::physicalhome(), "Physical Home Before");
    if (a.prehome)
        add_home(list, a.rotary, planning::home(), "Home Before");
    for (const auto& entry : present) {
        if (const auto* operation = std::get_if<elements::OperationPtr>(&entry)) {
            // A null operation, one not set for output, or one with no children is dropped; a kept
            // one is replaced by its copy, so the preprocessor works on the job's own operation.
            if (*operation && (*operation)->output && !(*operation)->children.empty())
                list.emplace_back((*operation)->copy());
            continue;
        }
        // Steps and note texts are kept as they are, in their place.
        list.push_back(entry);
    }
    if (a.autobeep)
        list.emplace_back(planning::beep());
    if (a.autophysicalhome)
        add_home(list, a.rotary, planning::physicalhome(), "Physical Home After");
    if (a.autohome)
        add_home(list, a.rotary, planning::home(), "Home After");
    if (a.autoorigin)
        list.emplace_back(planning::origin());
    return list;
}

planning::JobList step_and_repeat(const planning::JobList& opening, int columns, int rows,
                                  double x_gap, double y_gap) {
    planning::JobList list;
    // Gaps are cut toward zero: 393.7 gives a step of 393, and -2.5 gives -2.
    const double dx = std::trunc(x_gap);
    const double dy = std::trunc(y_gap);
    double last_x = 0, last_y = 0;
    // Zero or negative columns or rows run no copy, so the list stays empty and the return step
    // below is skipped as well.
    for (int j = 0; j < rows; ++j) {
        for (int k = 0; k < columns; ++k) {
            // Offsets are relative to the previous copy: with 3 columns and a gap of 100, the
            // copies at 0, 100 and 200 get no offset, +100 and +100, and the first copy of the
            // next row shifts x by -200.
            const double x = k * dx, y = j * dy;
            list.emplace_back(planning::origin());
            // The first copy is at the previous place (0, 0), so it gets only origin and the
            // entries; a zero gap skips every offset.
            if (x != last_x || y != last_y)
                list.emplace_back(planning::offset(x - last_x, y - last_y));
            list.insert(list.end(), opening.begin(), opening.end());
            last_x = x;
            last_y = y;
        }
    }
    // Back to the frame the job started in: the head to the last copy's origin, then the
    // shifts undone. (The shifts add up to the last copy's place, not to the grid's size.)
    if (last_x != 0 || last_y != 0) {
        list.emplace_back(planning::origin());
        list.emplace_back(planning::offset(-last_x, -last_y));
    }
    return list;
}

std::optional<double> parse_gap(std::string_view text, double bed_mm) {
    // Text made only of spaces or tabs is also a zero gap, not an error.
    if (text.find_first_not_of(" \t") == std::string_view::npos)
        return 0.0;
    auto length = geom::Length::parse(text);
    // Nothing comes back here, and ask_step_and_repeat then stops as it does on a cancel.
    if (!length || length->unit == geom::LengthUnit::Em || length->unit == geom::LengthUnit::Ex)
        return std::nullopt;
    // Absolute units resolve through scene units per inch, and a percentage against the bed length
    // in scene units; the tests expect 1in as 1000 and 10% of a 210 mm bed as about 826.77.
    const double value =
        length->resolve(geom::SCENE_UNITS_PER_INCH, bed_mm * geom::SCENE_UNITS_PER_MM);
    // An infinite or NaN result is refused like unreadable text.
    if (!std::isfinite(value))
        return std::nullopt;
    return value;
}

std::string entry_label(const planning::JobEntry& entry) {
    // A null operation gets an empty label, a live one its text form.
    if (const auto* operation = std::get_if<elements::OperationPtr>(&entry))
        return *operation ? (*operation)->text() : std::string();
    if (const auto* step = std::get_if<planning::JobStep>(&entry))
        return step->name;
    // Any other entry is read as its note text; std::get throws std::bad_variant_access if the
    // entry is neither.
    return std::get<std::string>(entry);
}

namespace {

// Wraps a callback as a COMMAND_FUNCTION command whose only argument is the function value.
Command call(std::function<void()> action) {
    std::vector<Value> values;
    values.push_back(Value::function(std::move(action)));
    return Command(COMMAND_FUNCTION, std::move(values));
}

// Parameters by value: the frame keeps them while the spooled job steps through it.
Generator<Command> interrupt_commands(AskToContinue ask) {
    // The flag is shared by the coroutine and the release callback, so either may outlive the
    // other; being atomic, a store from another thread is seen by the loop below.
    auto released = std::make_shared<std::atomic<bool>>(false);
    co_yield Command(COMMAND_WAIT_FINISH);
    // Made before the co_yield, never inside it: g++ 12 destroys the captures of a lambda
    // made in a co_yield's expression once too often, and the job crashed as it ended.
    Command hand_over = call([ask, released] {
        // With no question the step releases itself at once, and the loop below never waits.
        if (ask)
            ask([released] { released->store(true); });
        else
            released->store(true);
    });
    // The function runs when the spooler carries out this command, so the question is asked only
    // once the stream reaches it, not when the step is made.
    co_yield std::move(hand_over);
    // The spooling holds here, tick by tick, until the user goes on; the device's thread never
    // waits for the GUI, so a shutdown meanwhile just stops the device.
    while (!released->load()) {
        // Each pass yields a single wait of 0.05 seconds and checks the flag again when resumed.
        std::vector<Value> seconds;
        seconds.emplace_back(0.05);
        co_yield Command(COMMAND_WAIT, std::move(seconds));
    }
}

} // namespace

planning::JobStep interrupt_step(AskToContinue ask) {
    planning::JobStep step;
    step.name = "interrupt";
    // The step keeps the question by value and makes a new command stream on each call, so one
    // step can run more than once.
    step.make = [ask] { return interrupt_commands(ask); };
    return step;
}

std::vector<SpoolJobPtr> spool_entries(planning::JobList entries,
                                       std::weak_ptr<const elements::Elemental> design) {
    std::vector<SpoolJobPtr> jobs;
    // One spooler job per entry, in the list's order.
    jobs.reserve(entries.size());
    for (auto& entry : entries) {
        if (auto* operation = std::get_if<elements::OperationPtr>(&entry)) {
            // Whoever else holds it may still change it while the interpreter reads it.
            if (operation->use_count() > 1)
                *operation = (*operation)->copy();
            // The operation is moved into the job, so this list keeps no reference to it; the job
            // gets only a weak handle to the design.
            jobs.push_back(planning::spool_job(std::move(*operation), design));
        } else if (const auto* step = std::get_if<planning::JobStep>(&entry))
            jobs.push_back(planning::spool_job(*step));
        else
            jobs.push_back(std::make_shared<NoteJob>(std::get<std::string>(entry)));
    }
    return jobs;
}

// --- the window's presenter ------------------------------------------------------------------

JobInfo::JobInfo(Device& device, planning::JobList opening)
    : device_(device)
    , opening_(std::move(opening))
    , list_(std::make_shared<planning::JobList>()) {
    // The settings are declared before the first build reads them.
    declare_job_settings(device_);
    // No view is set yet, so this build only fills the list and the preprocessor; set_view shows
    // them.
    rebuild();
}

void JobInfo::set_view(JobInfoView* view) {
    view_ = view;
    // Shows at once, so a view attached after construction sees the current list, pending steps
    // and checks.
    show();
}

void JobInfo::build_from(const planning::JobList& present) {
    // Reset on each build, so pending commands of an earlier list never apply to the new one.
    preprocessor_ = planning::OperationPreprocessor{};
    preprocessor_.device = &device_;
    // A new shared list replaces the old one rather than refilling it, and the preprocessor is
    // given this new pointer.
    list_ =
        std::make_shared<planning::JobList>(build_job_list(present, read_job_automatics(device_)));
    // Queues the preparation the list needs; it runs only on a later press.
    preprocessor_.process(list_);
    show();
}

void JobInfo::rebuild() {
    build_from(opening_);
}

void JobInfo::set_automatic(std::size_t item, bool on) {
    if (item >= JOB_AUTOMATIC_ITEMS.size())
        return;
    // Stored under the setting's key, then the list is built again from the opening list, which
    // also drops a grid.
    device_.set_attr(JOB_AUTOMATIC_ITEMS[item].setting.key, Value(on));
    rebuild();
}

void JobInfo::set_rapid_between(bool on) {
    device_.set_attr(opt_rapid_between.key, Value(on));
    // Only the menu marks are refreshed; the lists are not shown again.
    if (view_)
        view_->show_checks(checks());
}

void JobInfo::set_jog_mode(std::int64_t mode) {
    device_.set_attr(opt_jog_mode.key, Value(mode));
    if (view_)
        view_->show_checks(checks());
}

JobMenuChecks JobInfo::checks() const {
    JobMenuChecks checks;
    for (std::size_t i = 0; i < JOB_AUTOMATIC_ITEMS.size(); ++i)
        checks.automatic[i] = JOB_AUTOMATIC_ITEMS[i].setting.get(device_);
    checks.rapid_between = opt_rapid_between.get(device_);
    const std::int64_t jog = opt_jog_mode.get(device_);
    checks.jog_standard = jog == 0;
    checks.jog_finish = jog == 2;
    return checks;
}

bool JobInfo::opens_spooler() const {
    // Read on the device root, where declare_job_settings put it.
    return auto_spooler.get(device_.device_root());
}

void JobInfo::add(planning::JobStep step) {
    // The step goes straight into the current list without going through the preprocessor, and the
    // next build drops it.
    list_->emplace_back(std::move(step));
    show();
}

void JobInfo::ask_step_and_repeat(Prompts& prompts) {
    // Accepts an answer only if all of it is a base-ten int: "2" and "-3" pass, while "2x", "", "
    // 2" or a value beyond int's range give nothing.
    auto whole = [](const std::optional<std::string>& answer) -> std::optional<int> {
        if (!answer)
            return std::nullopt;
        int value = 0;
        const char* end = answer->data() + answer->size();
        auto [at, error] = std::from_chars(answer->data(), end, value);
        if (error != std::errc() || at != end)
            return std::nullopt;
        return value;
    };
    auto columns = whole(prompts.text_entry("Enter Columns", "How many copies wide?", "5"));
    if (!columns)
        return;
    auto rows = whole(prompts.text_entry("Enter Rows", "How many copies high?", "5"));
    if (!rows)
        return;
    auto x_text = prompts.text_entry(
        "Enter X Gap", "How far apart are these copies width-wise? eg. 2in, 3cm, 50mm, 10%");
    if (!x_text)
        return;
    // The X gap's percentage is of the bed width and the Y gap's of the bed height, both read from
    // the device.
    auto x_gap = parse_gap(*x_text, static_cast<double>(settings::bed_width.on(device_).get()));
    if (!x_gap)
        return;
    auto y_text = prompts.text_entry(
        "Enter Y Gap", "How far apart are these copies height-wise? eg. 2in, 3cm, 50mm, 10%");
    if (!y_text)
        return;
    auto y_gap = parse_gap(*y_text, static_cast<double>(settings::bed_height.on(device_).get()));
    if (!y_gap)
        return;
    // Nothing changes until all four answers are read. The grid is then wrapped in the automatic
    // steps: a 2 by 1 grid with default settings gives origin, op, origin, offset, op, origin,
    // offset, beep.
    build_from(step_and_repeat(opening_, *columns, *rows, *x_gap, *y_gap));
}

bool JobInfo::press(Prompts* prompts) {
    // While preparation is pending, a press only runs it and refreshes the view; the list is sent
    // on a press with nothing pending, so an operation with a text child takes two presses.
    if (!preprocessor_.commands().empty()) {
        preprocessor_.execute();
        show();
        return false;
    }
    auto spooler = spooler_of(device_);
    // With no spooler the list is not moved out, so a later press can still send it.
    if (!spooler)
        throw LookupError("The device has no spooler: nothing was sent.");
    // The warning is shown but never stops the send.
    if (prompts)
        if (auto answer = nothing_to_cut())
            prompts->message("Nothing to cut", *answer, PromptIcon::Warning);
    // Handed over, not copied again: on a large design a copy is the slowest part of a press.
    const auto handed = std::exchange(list_, std::make_shared<planning::JobList>());
    // The design goes as a weak handle, so the spooled jobs do not keep it alive.
    spooler->jobs(spool_entries(std::move(*handed), elements::elements_of(device_)));
    return true;
}

std::optional<std::string> JobInfo::nothing_to_cut() const {
    std::vector<elements::OperationPtr> operations;
    // Only the opening list's operations are checked, not the built list's copies or a grid.
    for (const auto& entry : opening_)
        if (const auto* operation = std::get_if<elements::OperationPtr>(&entry))
            operations.push_back(*operation);
    const auto design = elements::elements_of(device_);
    // Without a design the element count passed is 0.
    return planning::nothing_to_cut(operations, true, design ? design->count_elems() : 0,
                                    planning::plot_reach_of(device_));
}

void JobInfo::show() {
    if (!view_)
        return;
    // The pending list shows the preparation steps by name, and the button stays a preparation
    // button while any remain.
    std::vector<std::string> entries, pending;
    for (const auto& entry : *list_)
        entries.push_back(entry_label(entry));
    for (const auto& step : preprocessor_.commands())
        pending.push_back(step.name);
    view_->show_lists(entries, pending);
    view_->show_button(!pending.empty());
    view_->show_checks(checks());
}

} // namespace vantrel::gui
