/*
 * Registers the main frame's console controls on the module's owner device and returns their
 * names, so that remove_frame_controls takes exactly those away again. Controls that open dialogs
 * or touch the scene are wrapped by on_gui, which posts the body to the GUI thread and skips it
 * once the frame is destroyed. The jog, home-and-dot, crash and rotary-scale controls run on the
 * thread that calls them. Jobs go to the device's spooler, and nothing is queued when the device
 * has none.
 */
#include "gui/wx/frame/main_frame_controls.h"

#include "devices/plotter/plotter_settings.h"
#include "gui/frame_controls.h"
#include "gui/wx/app.h"
#include "gui/wx/frame/main_frame.h"
#include "gui/wx/frame/scene_panel.h"
#include "gui/wx/gui_module.h"
#include "gui/wx/text.h"
#include "kernel/commands.h"
#include "kernel/console_line.h"
#include "kernel/device_setting.h"
#include "kernel/elements/elemental.h"
#include "kernel/pipe.h"
#include "kernel/spool_job.h"
#include "kernel/spooler.h"

#include <cmath>
#include <fmt/format.h>
#include <wx/busyinfo.h>

namespace vantrel::gui {
namespace {

// The head's position in scene units, as the device reports it.
const DeviceSetting<double> current_x{"current_x", 0.0};
const DeviceSetting<double> current_y{"current_y", 0.0};

// Reads the two settings above, whose declared default is 0.0.
Head head_of(Device& device) {
    return {current_x.get(device), current_y.get(device)};
}

double bed_width_mm(Device& device) {
    return static_cast<double>(settings::bed_width.get(device));
}

// Null when the device has no GUI module; each caller then returns without a dialog.
Prompts* prompts_of(Device& device) {
    auto gui = gui_module(device);
    return gui ? &gui->prompts() : nullptr;
}

// Drops the alpha byte and keeps the low 24 bits, so 0xFF336699 gives 0x336699; a missing colour,
// or one without a value, gives no preset.
std::optional<std::uint32_t> rgb_of(const std::optional<geom::Color>& colour) {
    if (!colour || !colour->has_value())
        return std::nullopt;
    return colour->argb() & 0xFFFFFF;
}

// The lambda owns the moved commands and builds its stream from them.
void queue_commands(Device& device, const std::string& name, std::vector<Command> commands) {
    if (auto spooler = spooler_of(device))
        spooler->job(std::make_shared<FunctionJob>(
            name, [commands = std::move(commands)] { return make_stream(commands); }));
}

// Asks for the colour and sets it on every emphasized element; `fill` picks the attribute.
void restyle(Device& device, bool fill) {
    auto store = elements::elements_of(device);
    Prompts* prompts = prompts_of(device);
    if (!store || !prompts)
        return;
    std::optional<std::uint32_t> preset;
    {
        auto lock = elements::lock_model();
        // The fill preset comes from the first selected element, the stroke preset from the first
        // emphasized one; with none, no dialog opens.
        auto first = fill ? store->first_element({.selected = true})
                          : store->first_element({.emphasized = true});
        if (!first)
            return;
        preset = rgb_of(fill ? first->fill : first->stroke);
    }
    // The lock above ends before this modal dialog, so the model is not held while the user
    // chooses.
    auto chosen = prompts->colour(preset);
    if (!chosen)
        return;
    // Splits 0xRRGGBB into its channels: 0x336699 gives 0x33, 0x66 and 0x99.
    auto colour = geom::Color::from_rgb(static_cast<int>(*chosen >> 16) & 0xff,
                                        static_cast<int>(*chosen >> 8) & 0xff,
                                        static_cast<int>(*chosen) & 0xff);
    // Locks again and fetches the emphasized elements afresh, since the model may have changed
    // while the dialog was open.
    auto lock = elements::lock_model();
    for (const auto& e : store->elems({.emphasized = true})) {
        (fill ? e->fill : e->stroke) = colour;
        // Reports each element as it is changed.
        store->altered(e);
    }
}

// An EGV file through the console; a name that would break the console line is refused.
void egv_file(Device& device, bool import) {
    Prompts* prompts = prompts_of(device);
    if (!prompts)
        return;
    std::string title = tr_utf8(import ? "Import EGV" : "Export EGV");
    auto path = import ? prompts->open_file(title, "*.egv|*.egv")
                       : prompts->save_file(title, "*.egv|*.egv");
    if (!path)
        return;
    // The path is pasted into a console line, where a line break would split the command.
    if (!console_safe_path(path->string())) {
        prompts->message(title,
                         tr_utf8("The file name holds a line break or another control "
                                 "character; rename the file and try again."),
                         PromptIcon::Error);
        return;
    }
    // The busy notice lasts until the function returns, so it covers the console command.
    wxBusyInfo busy(tr(import ? "Loading File..." : "Saving File..."));
    console_line(device,
                 fmt::format("{} {}", import ? "egv_import" : "egv_export", path->string()));
}

// Dialogs open on the GUI thread only: a control run by a console line of another thread is
// posted there, and dropped when the frame has gone meanwhile.
ControlFunction on_gui(wxWeakRef<MainFrame> frame, std::function<void()> body) {
    // The weak reference is checked when the posted call runs, not when the control is called.
    return [frame, body = std::move(body)](std::span<const Value>) {
        run_on_gui([frame, body] {
            if (frame)
                body();
        });
    };
}

} // namespace

std::vector<std::string> add_frame_controls(MainFrameModule& module) {
    // Every name is kept as it is added, so exactly these go again with the frame.
    std::vector<std::string> names;
    // The controls are removed with the frame; they hold no module.
    Device* d = &module.owner();
    // Registers the control and records its name in the same step, so the list and the device
    // never differ.
    auto add = [d, &names](std::string name, ControlFunction fn) {
        d->control_instance_add(name, std::move(fn));
        names.push_back(std::move(name));
    };
    // Each on_gui wrapper captures this weak reference, so a control outliving the frame does
    // nothing.
    wxWeakRef<MainFrame> frame = module.frame();
    // The English texts are the catalogue's keys: each dialog speaks the interface language.
    auto ask = [d](const char* title, const char* message) -> std::optional<std::string> {
        Prompts* prompts = prompts_of(*d);
        return prompts ? prompts->text_entry(tr_utf8(title), tr_utf8(message)) : std::nullopt;
    };
    auto warn = [d](const char* title, const char* text) {
        if (Prompts* prompts = prompts_of(*d))
            prompts->message(tr_utf8(title), tr_utf8(text), PromptIcon::Warning);
    };
    // A cancelled prompt or a device without an element store does nothing; only NothingToDo and
    // Invalid are reported.
    add("Transform", on_gui(frame, [d, ask, warn] {
            auto answer =
                ask("Transform Entry", "Enter SVG Transform Instruction e.g. "
                                       "'scale(1.49, 1, $x, $y)', rotate, translate, etc...");
            auto store = elements::elements_of(*d);
            if (!answer || !store)
                return;
            // The head position, the bed width in mm and the bed height go along with the
            // instruction.
            switch (transform_all(*store, *answer, head_of(*d), bed_width_mm(*d),
                                  static_cast<double>(settings::bed_height.get(*d)))) {
            case EditResult::NothingToDo:
                warn("Non-Useful Matrix.", "The entered command does nothing.");
                break;
            case EditResult::Invalid:
                warn("Transform Entry", "Invalid transform.");
                break;
            case EditResult::Applied:
                break;
            }
        }));
    add("Flip", on_gui(frame, [d, ask] {
            auto answer = ask("Double Side Flip",
                              "Material must be jigged at 0,0 either home or home offset.\n"
                              "How wide is your material (give units: in, mm, cm, px, etc)?");
            // Cancelling the prompt or lacking a store leaves the elements untouched.
            if (auto store = elements::elements_of(*d); answer && store)
                flip_emphasized(*store, *answer, bed_width_mm(*d));
        }));
    add("Path", on_gui(frame, [d, ask, warn] {
            auto answer = ask("Path Entry", "Enter SVG Path Data");
            if (auto store = elements::elements_of(*d); answer && store)
                if (add_path(*store, *answer) == EditResult::Invalid)
                    warn("Path Entry", "Invalid path data.");
        }));
    add("Fill", on_gui(frame, [d] { restyle(*d, true); }));
    add("Stroke", on_gui(frame, [d] { restyle(*d, false); }));
    add("FPS", on_gui(frame, [d, ask, frame] {
            auto answer = ask("FPS Limit Entry", "Enter FPS Limit");
            // A cancelled prompt or a value parse_fps rejects changes nothing.
            auto fps = answer ? parse_fps(*answer) : std::nullopt;
            if (!fps)
                return;
            // The device attribute is set even when the frame has no scene to take the new limit.
            d->set_attr("fps", Value(*fps));
            if (frame && frame->scene())
                frame->scene()->set_fps(static_cast<double>(*fps));
        }));
    add("Speedcode-Gear-Force", on_gui(frame, [d, ask] {
            auto answer = ask("Gear Entry", "Enter Forced Gear");
            if (!answer)
                return;
            auto gear = parse_gear(*answer);
            // An answer parse_gear rejects stores an empty Value, clearing the forced gear; a
            // cancelled prompt keeps it.
            d->set_attr("_stepping_force", gear ? Value(*gear) : Value());
        }));
    // One control per row, each queueing the jog transition job for its command code.
    const std::pair<const char*, int> jogs[] = {{"Jog Transition Test", COMMAND_JOG},
                                                {"Jog Transition Switch Test", COMMAND_JOG_SWITCH},
                                                {"Jog Transition Finish Test", COMMAND_JOG_FINISH}};
    for (const auto& [name, code] : jogs)
        add(name, [d, name = std::string(name), code = code](std::span<const Value>) {
            queue_commands(*d, name, jog_transition_job(code));
        });
    add("Home and Dot",
        [d](std::span<const Value>) { queue_commands(*d, "Home and Dot", home_and_dot_job()); });
    // Throws on a device thread named crash_thread, to exercise the crash handler.
    add("Crash Thread", [d](std::span<const Value>) {
        d->threaded([] { throw std::runtime_error("Crash Thread: a test of the crash handler."); },
                    "crash_thread");
    });
    // Runs on the calling thread with the plotter's scale_x and scale_y and the head position.
    add("RotaryScale", [d](std::span<const Value>) {
        if (auto store = elements::elements_of(*d))
            rotary_scale(*store, plotter::settings::scale_x.get(*d),
                         plotter::settings::scale_y.get(*d), head_of(*d));
    });
    // The first use takes the rotary stretch out of the view, the next puts it back.
    auto rotary_view = std::make_shared<bool>(false);
    // The shared flag is common to every copy of this control and flips only after the view is
    // set. With scale_x 2, the first call post-scales x by 0.5 and the next by 2, which restores
    // the view while the settings stay the same.
    add("RotaryView", on_gui(frame, [d, frame, rotary_view, warn] {
            if (!frame || !frame->scene())
                return;
            double sx = plotter::settings::scale_x.get(*d), sy = plotter::settings::scale_y.get(*d);
            // A zero scale would leave the view infinite and the scene blank until a restart.
            if (!std::isfinite(sx) || !std::isfinite(sy) || sx == 0.0 || sy == 0.0) {
                warn("RotaryView", "The rotary scale_x and scale_y must be numbers other than 0.");
                return;
            }
            Scene& scene = frame->scene()->scene();
            ViewMatrix view = scene.view();
            // The flag is true after a call that divided the view, so this multiplies it back.
            if (*rotary_view)
                view.PostScale(sx, sy);
            else
                view.PostScale(1.0 / sx, 1.0 / sy);
            scene.set_view(view);
            *rotary_view = !*rotary_view;
            // Asks for a redraw once the new view is in place.
            d->signal("refresh_scene");
        }));
    // Empties the laser path shown in the scene and asks the scene to redraw.
    add("Clear Laserpath", on_gui(frame, [frame] {
            if (!frame || !frame->scene())
                return;
            frame->scene()->laser_path().clear();
            frame->scene()->request_refresh();
        }));
    add("egv export", on_gui(frame, [d] { egv_file(*d, false); }));
    add("egv import", on_gui(frame, [d] { egv_file(*d, true); }));
    // The caller keeps these names for remove_frame_controls.
    return names;
}

// Removes only the names given, in order, so controls added elsewhere on the device stay.
void remove_frame_controls(Device& device, const std::vector<std::string>& names) {
    for (const auto& name : names)
        device.control_instance_remove(name);
}

} // namespace vantrel::gui
