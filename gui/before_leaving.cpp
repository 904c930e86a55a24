#include "gui/before_leaving.h"

#include <fmt/format.h>

namespace vantrel::gui {

bool may_leave(Leaving leaving, LeavingHost& host, Prompts& prompts) {
    if (leaving == Leaving::Quit && host.job_running() &&
        !prompts.confirm(host.translate(JOB_RUNNING_TITLE), host.translate(JOB_RUNNING_QUESTION)))
        return false;
    if (!host.unsaved_changes())
        return true;
    const std::string file = host.design_file();
    const std::string question =
        file.empty() ? host.translate(UNSAVED_QUESTION)
                     : fmt::format(fmt::runtime(host.translate(UNSAVED_FILE_QUESTION)), file);
    switch (prompts.save_changes(host.translate(UNSAVED_TITLE), question)) {
    case SaveChoice::Save:
        return host.save_design();
    case SaveChoice::Discard:
        return true;
    case SaveChoice::Cancel:
        return false;
    }
    return false;
}

} // namespace vantrel::gui
