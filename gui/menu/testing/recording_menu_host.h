/*
 * A MenuHost that shows nothing: each call is stored in a public counter or list that a test reads
 * afterwards, while load and raster_scripts answer from fields the test sets beforehand.
 */
#pragma once
// A menu host for tests: records console lines, windows, rebuilds and warnings.
#include "gui/menu/menu_host.h"

#include <functional>
#include <string>
#include <vector>

namespace vantrel::gui::testing {

class RecordingMenuHost final : public MenuHost {
public:
    void request_rebuild() override { ++rebuilds; }
    void request_redraw() override { ++redraws; }
    void open_window(const std::string& name, const Value& argument) override {
        opened.emplace_back(name, argument);
    }
    void console(const std::string& line) override { lines.push_back(line); }
    void property_update(const Value& object) override { updates.push_back(object); }
    bool load(const std::filesystem::path& path) override {
        loads.push_back(path);
        // The path is recorded either way, and the load fails unless the test has set loader.
        return loader ? loader(path) : false;
    }
    void warn(const std::string& title, const std::string& text) override {
        // Title and text are joined as "title: text", so a test compares a single string.
        warnings.push_back(title + ": " + text);
    }
    std::vector<std::string> raster_scripts() const override { return scripts; }

    int rebuilds = 0;
    int redraws = 0;
    std::vector<std::pair<std::string, Value>> opened;
    std::vector<std::string> lines;
    std::vector<Value> updates;
    std::vector<std::filesystem::path> loads;
    std::vector<std::string> warnings;
    // The script names raster_scripts returns until a test replaces them.
    std::vector<std::string> scripts = {"Gold", "Simple"};
    std::function<bool(const std::filesystem::path&)> loader;
};

} // namespace vantrel::gui::testing
