#pragma once
// The job window: the job list with its automatic steps, the menus that change it, and the one
// button that first prepares the job ("Execute Commands"), then spools it ("Start Job"), opens
// the spooler window and closes.
#include "gui/windows/job_list.h"
#include "gui/wx/windows/tool_window.h"

#include <memory>
#include <optional>

class wxButton;
class wxListBox;

namespace vantrel::gui {

// The operations the window is opened with: one operation, or a list of them (the tree and the
// main frame pass a Value). A console word, or anything that is no operation, is refused.
planning::JobList job_operations(const OpenArgs& args);

class JobWindow final : public ToolWindow, private JobInfoView {
public:
    JobWindow(Device& device, const OpenArgs& args);

    JobInfo& job() { return *job_; }
    wxButton* job_button() const { return button_.get(); }
    wxListBox* entry_list() const { return entries_.get(); }
    // The job button as a press would run it.
    void press();

private:
    void on_open(Channel& channel) override;
    void show_lists(const std::vector<std::string>& entries,
                    const std::vector<std::string>& pending) override;
    void show_button(bool prepare) override;
    void show_checks(const JobMenuChecks& checks) override;
    void build_menus();
    void on_menu(int id);
    void open_spooler();
    void open_operation(int row);

    planning::JobList opening_;
    std::unique_ptr<JobInfo> job_;
    wxWeakRef<wxListBox> entries_;
    wxWeakRef<wxListBox> pending_;
    wxWeakRef<wxButton> button_;
};

} // namespace vantrel::gui
