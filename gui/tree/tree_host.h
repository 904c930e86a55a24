#pragma once
// What the project tree and its menu ask of the main frame. The wx frame implements it; tests
// record the calls.
#include "kernel/base/value.h"

#include <string>

namespace vantrel::gui {

class TreeHost {
public:
    virtual ~TreeHost() = default;
    // The device signal "rebuild_tree" 0: the frame rebuilds the tree once the signals pass.
    virtual void request_rebuild() = 0;
    virtual void request_redraw() = 0;
    // Opens the window of that name on the device, the frame as parent, with the object.
    virtual void open_window(const std::string& name, const Value& argument) = 0;
};

} // namespace vantrel::gui
