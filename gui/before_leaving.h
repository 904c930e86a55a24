#pragma once
// The questions the main frame asks before the program quits or a new design replaces the
// present one: first a job still being cut (quitting only; a new design leaves the job
// cutting), then changes no file keeps. Nothing is done until every question has its answer,
// so a No or a Cancel at any point leaves the job, the design and the frame as they were.
#include "gui/prompts.h"

#include <string>

namespace vantrel::gui {

enum class Leaving { Quit, NewDesign };

// Stay: some answer said No or Cancel. StopJobAndGo: the user agreed to cut a running job
// short, which the caller does (with the reason it gives) as it quits.
enum class LeaveAnswer { Stay, Go, StopJobAndGo };

class LeavingHost {
public:
    virtual ~LeavingHost() = default;
    // A job spooled, being stepped, or with bytes still on their way to the machine.
    virtual bool job_running() const = 0;
    virtual bool unsaved_changes() const = 0;
    // The design's file name, empty while it has none.
    virtual std::string design_file() const = 0;
    // Save, or Save As when the design has no file yet; true once the design is in a file
    // (false when the dialog was cancelled or the save failed, which the saver has reported).
    virtual bool save_design() = 0;
    virtual std::string translate(const char* text) const { return text; }
};

LeaveAnswer ask_before_leaving(Leaving leaving, LeavingHost& host, Prompts& prompts);

inline constexpr const char* JOB_RUNNING_TITLE = "Job Running";
inline constexpr const char* JOB_RUNNING_QUESTION = "A job is still being cut: stop it and quit?";
inline constexpr const char* UNSAVED_TITLE = "Unsaved Changes";
// {} is the design's file.
inline constexpr const char* UNSAVED_FILE_QUESTION = "Save the changes to {}?";
inline constexpr const char* UNSAVED_QUESTION = "Save the changes to this design?";

} // namespace vantrel::gui
