/*
 * Asks, in turn, whether to stop a running job (on quitting only) and whether to save unsaved
 * changes, returning Stay at the first No or Cancel; save_design is the only action taken here.
 */
#include "gui/before_leaving.h"

#include <fmt/format.h>

namespace vantrel::gui {

LeaveAnswer ask_before_leaving(Leaving leaving, LeavingHost& host, Prompts& prompts) {
    const bool stops_a_job = leaving == Leaving::Quit && host.job_running();
    if (stops_a_job &&
        !prompts.confirm(host.translate(JOB_RUNNING_TITLE), host.translate(JOB_RUNNING_QUESTION)))
        return LeaveAnswer::Stay;
    const LeaveAnswer go = stops_a_job ? LeaveAnswer::StopJobAndGo : LeaveAnswer::Go;
    if (!host.unsaved_changes())
        return go;
    const std::string file = host.design_file();
    const std::string question =
        file.empty() ? host.translate(UNSAVED_QUESTION)
                     : fmt::format(fmt::runtime(host.translate(UNSAVED_FILE_QUESTION)), file);
    switch (prompts.save_changes(host.translate(UNSAVED_TITLE), question)) {
    case SaveChoice::Save:
        // A cancelled or failed save means Stay, even after the job question was answered yes.
        return host.save_design() ? go : LeaveAnswer::Stay;
    case SaveChoice::Discard:
        return go;
    case SaveChoice::Cancel:
        return LeaveAnswer::Stay;
    }
    return LeaveAnswer::Stay;
}

} // namespace vantrel::gui
