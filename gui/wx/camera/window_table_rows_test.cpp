// The window table against the windows the program registers: every one of them has a row, and
// every row opens a registered window. The raster wizard's and the camera's rooms register
// theirs beside the adapters', so the check lives here, where all of them are registered.
#include "gui/windows/window_table.h"
#include "gui/wx/camera/camera_windows.h"
#include "gui/wx/frame/testing/gui_fixture.h"
#include "gui/wx/raster/raster_windows.h"
#include "kernel/registry.h"

#include <set>
#include <string>

namespace vantrel::gui::testing {
namespace {

class WindowTableRows : public GuiFixture {
protected:
    void SetUp() override {
        GuiFixture::SetUp();
        register_raster_windows(*kernel);
        register_camera_windows(*kernel);
    }
};

TEST_F(WindowTableRows, EveryRegisteredWindowHasARowAndEveryRowIsRegistered) {
    std::set<std::string> registered;
    for (const auto& name : kernel->registry().names("window"))
        if (name != main_window_spec().name)
            registered.insert(name);
    std::set<std::string> rows;
    for (const auto& spec : window_table())
        rows.insert(spec.name);
    for (const auto& name : registered)
        EXPECT_TRUE(rows.contains(name)) << name << " is registered but has no row";
    for (const auto& name : rows)
        EXPECT_TRUE(registered.contains(name)) << name << " has a row but no window";
}

} // namespace
} // namespace vantrel::gui::testing
