#pragma once
// The job window's rules: the job list built from the opening list and the automatic steps,
// step and repeat, the interrupt step, the gaps' length rule and the hand-over to the spooler.
#include "gui/prompts.h"
#include "kernel/device.h"
#include "kernel/elements/elemental.h"
#include "kernel/spool_job.h"
#include "planning/job_options.h"
#include "planning/operation_preprocessor.h"

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vantrel::gui {

// The device settings that place automatic steps around the job.
struct JobAutomatics {
    bool rotary = planning::job_options::rotary.fallback;
    bool prehome = planning::job_options::prehome.fallback;
    bool autohome = planning::job_options::autohome.fallback;
    bool prephysicalhome = planning::job_options::prephysicalhome.fallback;
    bool autophysicalhome = planning::job_options::autophysicalhome.fallback;
    bool autoorigin = planning::job_options::autoorigin.fallback;
    bool autobeep = planning::job_options::autobeep.fallback;
};

// The automatic steps the job window's menu switches, in the menu's order.
struct JobAutomaticItem {
    const char* label;
    const DeviceSetting<bool>& setting;
};
inline const std::array<JobAutomaticItem, 6> JOB_AUTOMATIC_ITEMS{{
    {"Home Before", planning::job_options::prehome},
    {"Home After", planning::job_options::autohome},
    {"Physical Home Before", planning::job_options::prephysicalhome},
    {"Physical Home After", planning::job_options::autophysicalhome},
    {"Return to Origin After", planning::job_options::autoorigin},
    {"Beep After", planning::job_options::autobeep},
}};

// What the job window's menus mark: each of JOB_AUTOMATIC_ITEMS, "Rapid Between", and the
// jog mode's pair (a mode of 1 marks neither).
struct JobMenuChecks {
    std::array<bool, JOB_AUTOMATIC_ITEMS.size()> automatic{};
    bool rapid_between = false;
    bool jog_standard = false;
    bool jog_finish = false;
    bool operator==(const JobMenuChecks&) const = default;
};

// Declares the job window's settings on the device (and `auto_spooler` on the kernel); a key
// the device already holds keeps its value.
void declare_job_settings(Device& device);
JobAutomatics read_job_automatics(Device& device);

// The automatic steps around the present entries, each operation that is not empty and is set
// for output replaced by a copy of its own; other entries stay as they are.
planning::JobList build_job_list(const planning::JobList& present, const JobAutomatics& automatics);

// `columns` x `rows` copies of the opening list, `x_gap` and `y_gap` apart (scene units, cut
// toward zero). Each copy starts with `origin` and, past the first, an offset to its place;
// after the last copy `origin` and the offset back put the job's frame where it started.
planning::JobList step_and_repeat(const planning::JobList& opening, int columns, int rows,
                                  double x_gap, double y_gap);

// A gap as the user types it: "2in", "3cm", "50mm", "10%" (of `bed_mm`), a bare number (scene
// units); "" is 0. Nothing for text that is no length or needs a font size.
std::optional<double> parse_gap(std::string_view text, double bed_mm);

// What the lists show of an entry: a step's name, else the text form.
std::string entry_label(const planning::JobEntry& entry);

// Asks the user to go on and calls `release` once they did; it may do so later, on another
// thread. The interrupt step holds the device's spooling meanwhile without blocking its thread.
using AskToContinue = std::function<void(std::function<void()> release)>;
planning::JobStep interrupt_step(AskToContinue ask);

// The list as spooler jobs: its operations as they are (the list is the job's own, built from
// copies; the caller gives it up), except one held elsewhere too (an operation window still
// open on it), which the job gets a copy of; the steps; the texts as notes.
std::vector<SpoolJobPtr> spool_entries(planning::JobList entries,
                                       std::weak_ptr<const elements::Elemental> design);

// The job window's view: the two lists and the job button.
class JobInfoView {
public:
    virtual ~JobInfoView() = default;
    virtual void show_lists(const std::vector<std::string>& entries,
                            const std::vector<std::string>& pending) = 0;
    // True: "Execute Commands" (preparation pending), else "Start Job".
    virtual void show_button(bool prepare) = 0;
    virtual void show_checks(const JobMenuChecks& checks) = 0;
};

class JobInfo {
public:
    JobInfo(Device& device, planning::JobList opening);

    void set_view(JobInfoView* view);
    // The list built again from the opening list: hand-added steps and a grid go.
    void rebuild();
    // An automatic step switched from the menu (an index of JOB_AUTOMATIC_ITEMS): stored,
    // then rebuilt. Any other index changes nothing.
    void set_automatic(std::size_t item, bool on);
    // "Rapid Between" and the jog mode (0 "Jog Standard", 2 "Jog Finish"), stored for the
    // interpreter; the list stays as it is.
    void set_rapid_between(bool on);
    void set_jog_mode(std::int64_t mode);
    // What the menus mark, as the device holds it.
    JobMenuChecks checks() const;
    // Whether the spooler window opens once the job is sent (the kernel's `auto_spooler`).
    bool opens_spooler() const;
    // Appends a step after everything, without rebuilding.
    void add(planning::JobStep step);
    // The four questions of step and repeat; a cancel or an unreadable answer changes nothing.
    void ask_step_and_repeat(Prompts& prompts);
    // The job button: runs the pending preparation and returns false, or hands the list to the
    // spooler and returns true (the window then opens the spooler window and closes); the
    // presenter keeps an empty list, so nothing the interpreter reads is shown or edited here. A
    // job that would cut nothing is spooled too, once `prompts` (may be null) has said why, as the
    // console does.
    bool press(Prompts* prompts = nullptr);
    // What the console answers when the job would cut nothing; nothing when it cuts.
    std::optional<std::string> nothing_to_cut() const;

    const planning::JobList& entries() const { return *list_; }
    const std::vector<planning::PreparationStep>& pending() const {
        return preprocessor_.commands();
    }

private:
    void build_from(const planning::JobList& present);
    void show();

    Device& device_;
    planning::JobList opening_;
    std::shared_ptr<planning::JobList> list_;
    planning::OperationPreprocessor preprocessor_;
    JobInfoView* view_ = nullptr;
};

} // namespace vantrel::gui
