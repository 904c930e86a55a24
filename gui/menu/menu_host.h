#pragma once
// What the context menu asks of the main frame beyond the tree's needs.
#include "gui/tree/tree_host.h"

#include <filesystem>
#include <string>
#include <vector>

namespace vantrel::gui {

class MenuHost : public TreeHost {
public:
    // One line for the device's console; the newline is the host's.
    virtual void console(const std::string& line) = 0;
    // The device signal "element_property_update" with the object.
    virtual void property_update(const Value& object) = 0;
    // The frame's load: true when a loader took the file; failures are reported by it.
    virtual bool load(const std::filesystem::path& path) = 0;
    virtual void warn(const std::string& title, const std::string& text) = 0;
    // The registered raster scripts' names, in the registry's order.
    virtual std::vector<std::string> raster_scripts() const = 0;
};

} // namespace vantrel::gui
