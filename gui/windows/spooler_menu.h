#pragma once
// The pop-up of a spooler row, made from the list as the window showed it. It keeps the job
// itself, not its row: the queue moves while the menu is open (the interpreter takes a job, a
// wait step ends, the window shows the queue afresh), and a row number applied then would
// name another job.
#include "kernel/spool_job.h"

#include <optional>
#include <string>
#include <vector>

namespace vantrel {
class Spooler;
}

namespace vantrel::gui {

class SpoolerRowMenu {
public:
    // Nothing for a row the shown list does not have.
    static std::optional<SpoolerRowMenu> of_row(const std::vector<SpoolJobPtr>& shown, long row);

    const SpoolJobPtr& job() const { return job_; }
    // "Remove " and the first 16 characters of the job's text form.
    std::string remove_label() const;
    // Takes that very job off the queue; one the interpreter has taken since changes nothing.
    void remove(Spooler& spooler) const;

private:
    explicit SpoolerRowMenu(SpoolJobPtr job)
        : job_(std::move(job)) {}

    SpoolJobPtr job_;
};

} // namespace vantrel::gui
