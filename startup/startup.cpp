#include "startup/startup.h"

#include "kernel/base/errors.h"
#include "kernel/base/output.h"
#include "kernel/base/textform.h"
#include "kernel/commands.h"
#include "kernel/console_line.h"
#include "kernel/elements/elemental.h"
#include "kernel/elements/startup_support.h"
#include "kernel/interpreter.h"
#include "kernel/pipe.h"
#include "kernel/run_only_values.h"
#include "kernel/serves_peers.h"
#include "kernel/spooler.h"
#include "kernel/state.h"
#include "planning/operation_job.h"
#include "startup/input_lines.h"
#include "startup/interrupt_stop.h"

#include <charconv>
#include <chrono>
#include <iostream>
#include <thread>
#include <unistd.h>

namespace vantrel::startup {
namespace {

// Standard output as a watcher of a channel; the same key each time, so adding twice is one.
Watcher stdout_watcher() {
    static const int owner = 0;
    return Watcher{WatcherKey{&owner, "stdout"}, [](std::string_view line) { print_line(line); },
                   std::nullopt};
}

void not_available(std::string_view option) {
    print_error_line(std::string(option) + " is not available in this build; it was ignored.");
}

std::string trimmed(std::string_view text) {
    auto first = text.find_first_not_of(" \t\r\n\f\v");
    if (first == std::string_view::npos)
        return {};
    auto last = text.find_last_not_of(" \t\r\n\f\v");
    return std::string(text.substr(first, last - first + 1));
}

std::string joined(const std::vector<std::string>& words) {
    std::string out;
    for (const auto& word : words) {
        if (!out.empty())
            out += ' ';
        out += word;
    }
    return out;
}

} // namespace

namespace {

// The text read as the type `current` holds, and set.
bool set_parsed(Device& device, const SettingAssignment& assignment, const Value& current) {
    const std::string& text = assignment.value;
    auto refuse = [&] {
        print_error_line("Invalid value for " + assignment.key + ": " + text);
        return false;
    };
    if (current.is_bool()) {
        device.set_attr(assignment.key, Value(text_is_true(text)));
    } else if (current.is_int()) {
        std::int64_t number = 0;
        auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), number);
        if (ec != std::errc() || end != text.data() + text.size())
            return refuse();
        device.set_attr(assignment.key, Value(number));
    } else if (current.is_real()) {
        double number = 0;
        auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), number);
        if (ec != std::errc() || end != text.data() + text.size())
            return refuse();
        device.set_attr(assignment.key, Value(number));
    } else if (current.is_text()) {
        device.set_attr(assignment.key, Value(text));
    } else {
        return false;
    }
    return true;
}

} // namespace

bool apply_device_setting(Device& device, const SettingAssignment& assignment) {
    auto current = device.get_attr(assignment.key);
    if (!current || current->is_none())
        return false;
    // A device that refuses the value says why; the value it had stays.
    try {
        return set_parsed(device, assignment, *current);
    } catch (const ValueError& error) {
        print_error_line(error.what());
        return false;
    }
}

namespace {

// A command-line option's value holds for its run only: the settings file keeps its own.
void set_device_flag(Device& device, std::string_view key, Value value) {
    device.setting(value.is_bool() ? ValueType::Bool : ValueType::Int, key, value);
    device.set_attr(key, value);
    hold_for_run(device, key, value);
}

std::shared_ptr<Device> first_device(Kernel& kernel) {
    for (const auto& name : kernel.instance_names("device"))
        if (auto device = kernel.find_as<Device>("device", name))
            return device;
    return nullptr;
}

bool ended(const Device& device) {
    return device.state.load() == STATE_TERMINATE;
}

// Every line of the batch, until the device ends (a `shutdown` in it): lines after that would
// reach a console that has shut down.
void run_batch(Device& device, std::istream& batch) {
    device.add_watcher("console", stdout_watcher());
    LineSplitter splitter;
    char buffer[4096];
    auto run = [&](const std::string& line) {
        if (!ended(device))
            write_console_line(device, trimmed(line));
    };
    while (!ended(device) && batch.read(buffer, sizeof buffer).gcount() > 0)
        for (const auto& line :
             splitter.feed(std::string_view(buffer, std::size_t(batch.gcount()))))
            run(line);
    if (auto last = splitter.finish())
        run(*last);
    device.remove_watcher("console", stdout_watcher().key);
}

// Reads console lines from standard input until "quit", its end, or the device ending, which
// ends the reading at once, not at the next line; the shutdown watcher stays, so the shutdown
// that follows is still shown.
void run_console(Kernel& kernel, Device& device) {
    device.add_watcher("console", stdout_watcher());
    kernel.add_watcher("shutdown", stdout_watcher());
    print_text(">");
    read_lines(
        STDIN_FILENO,
        [&](const std::string& line) {
            if (ended(device) || line == "quit")
                return AfterLine::stop;
            write_console_line(device, line);
            print_text(">");
            return AfterLine::read_on;
        },
        [&] { return ended(device); });
}

// Without the window nothing else can reach the program once its console has stopped reading
// (or when it had none and serves no peers), so the run ends, but only once what it was asked
// for is done: the lines queued have run and answered, and the device ends itself when its
// spool runs dry, as after --auto.
void end_when_done(Device& device) {
    while (!ended(device) && console_lines_pending(device))
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    device.remove_watcher("console", stdout_watcher().key);
    if (ended(device))
        return;
    if (interpreter_of(device))
        quit_when_done(device);
    else
        write_console_line(device, "shutdown");
}

// A run without the window is the chosen device's: once it has ended, the other plotters
// the settings set up can be reached by nothing, and the run, which waits for every device,
// would never end.
void end_the_other_devices(Kernel& kernel, const Device& chosen) {
    while (!ended(chosen))
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    for (const auto& name : kernel.instance_names("device"))
        if (auto device = kernel.find_as<Device>("device", name); device && device.get() != &chosen)
            device->stop();
}

} // namespace

SpoolJobPtr origin_job() {
    return std::make_shared<FunctionJob>("origin", [] {
        return std::make_unique<ListCommandStream>(std::vector<Command>{
            Command(COMMAND_WAIT_FINISH), Command(COMMAND_MODE_RAPID),
            Command(COMMAND_SET_ABSOLUTE), Command(COMMAND_MOVE, {Value(0), Value(0)})});
    });
}

void write_console_line(Device& device, std::string_view line) {
    if (!console_line(device, line))
        throw LookupError("the module \"Console\" takes no lines");
}

void run_startup(std::shared_ptr<Kernel> kernel, CommandLine& line, StartupHooks& hooks,
                 const std::vector<std::string>& words) {
    hooks.register_kernel_classes(*kernel);
    kernel->open("module", "Signaler");
    if (kernel->registry().find("module", "Elemental"))
        kernel->open("module", "Elemental");

    hooks.register_classes(*kernel);

    const std::optional<std::string> input =
        line.input ? std::optional<std::string>(line.input->name) : std::nullopt;
    bool gui = !line.no_gui && hooks.start_gui(*kernel, input);
    // Only the window loads the file of the command line; said, so that a job of the batch
    // that finds nothing to cut is not a surprise, and the run ends as failed: the file it
    // was given is not what it worked on.
    if (!gui && line.input) {
        print_line(line.input->name + " was not loaded: without the window, `load " +
                   line.input->name + "` in the batch or on the console loads it.");
        mark_run_failed(*kernel);
    }
    if (!kernel->store())
        kernel->set_config(hooks.settings_store());

    kernel->boot();
    // The window has its own way to stop the run; without it Ctrl+C must not leave a job cut
    // inside an instruction.
    if (!gui)
        stop_run_on_interrupt(*kernel);

    std::shared_ptr<Device> device = first_device(*kernel);
    if (!device && !gui) {
        OpenArgs args;
        args.keywords.set("uid", std::any(1));
        args.keywords.set("config", std::any(kernel->store()));
        device = kernel->device_instance_open(Kernel::device_type, "1", std::move(args));
        if (device)
            device->boot();
    } else if (!device) {
        if (kernel->stored_device_uids().empty()) {
            kernel->device_add(Kernel::device_type, 1);
            kernel->device_boot();
            device = first_device(*kernel);
        }
        if (!device)
            hooks.open_device_manager(*kernel);
    }
    Device& chosen = device ? static_cast<Device&>(*device) : static_cast<Device&>(*kernel);

    if (line.verbose) {
        chosen.execute("Debug Device");
        kernel->execute("Debug Device");
    }
    auto store = elements::elements_of(*kernel);
    if (line.path) {
        try {
            if (store)
                elements::add_path_element(*store, *line.path);
            else
                not_available("--path");
        } catch (const std::exception&) {
            print_line("SVG Path Exception to: " + joined(words));
        }
    }
    if (line.transform) {
        try {
            if (store)
                elements::transform_elements(*store, *line.transform);
            else
                not_available("--transform");
        } catch (const std::exception& error) {
            print_error_line("Cannot apply the transform \"" + *line.transform +
                             "\": " + error.what());
        }
    }
    for (const auto& assignment : line.set)
        if (apply_device_setting(chosen, assignment))
            if (auto value = chosen.get_attr(assignment.key))
                hold_for_run(chosen, assignment.key, *value);

    if (&chosen != kernel.get()) {
        // The wish to end the run is kept until everything the options spool is in place:
        // set earlier, the device could shut down before the operations are spooled.
        bool quit = false;
        if (line.grbl) {
            chosen.setting(ValueType::Int, "grbl_flip_x", Value(1));
            chosen.setting(ValueType::Int, "grbl_flip_y", Value(1));
            chosen.setting(ValueType::Int, "grbl_home_x", Value(0));
            chosen.setting(ValueType::Int, "grbl_home_y", Value(0));
            if (line.flip_y)
                chosen.set_attr("grbl_flip_x", Value(-1));
            if (line.flip_x)
                chosen.set_attr("grbl_flip_y", Value(-1));
            if (line.adjust_y)
                chosen.set_attr("grbl_home_y", Value(*line.adjust_y));
            if (line.adjust_x)
                chosen.set_attr("grbl_home_x", Value(*line.adjust_x));
            // The option's port reaches the server; the bare line would always use port 23.
            write_console_line(chosen, "grblserver " + std::to_string(*line.grbl));
        }
        if (line.ruida)
            write_console_line(chosen, "ruidaserver");
        if (line.home) {
            write_console_line(chosen, "home");
            quit = true;
        }
        if (line.auto_run) {
            if (store) {
                std::vector<SpoolJobPtr> jobs;
                for (auto& operation : elements::operations_for_auto(*store, line.speed))
                    jobs.push_back(planning::spool_job(std::move(operation), store));
                if (auto spooler = spooler_of(chosen))
                    spooler->jobs(std::move(jobs));
            } else {
                not_available("--auto");
            }
            quit = true;
        }
        if (line.execute) {
            quit = true;
            write_console_line(chosen, "egv_import " + *line.execute);
        }
        if (line.origin)
            if (auto spooler = spooler_of(chosen))
                spooler->job(origin_job());
        if (quit)
            quit_when_done(chosen);
    }

    if (line.mock)
        set_device_flag(chosen, "mock", Value(true));

    if (line.output) {
        std::error_code ec;
        auto target = std::filesystem::weakly_canonical(std::filesystem::absolute(*line.output), ec);
        if (ec)
            target = std::filesystem::absolute(*line.output);
        try {
            if (!store) {
                not_available("--output");
            } else if (!store->save(target)) {
                print_error_line("No saver writes \"" + line.output->string() +
                                 "\"; the file was left as it was.");
                mark_run_failed(*kernel);
            }
        } catch (const std::exception& error) {
            print_error_line(error.what());
            mark_run_failed(*kernel);
        }
    }

    if (line.batch) {
        run_batch(chosen, line.batch->stream);
        line.batch->stream.close();
    }
    if (line.console) {
        run_console(*kernel, chosen);
        if (gui)
            chosen.remove_watcher("console", stdout_watcher().key);
        else
            end_when_done(chosen);
    } else if (!gui && !serves_peers(*kernel)) {
        // Nothing can reach a headless run any more but a server's peers: without one it
        // ends once what it was asked for is done.
        end_when_done(chosen);
    }
    if (!gui)
        end_the_other_devices(*kernel, chosen);

    if (gui && chosen.state.load() != STATE_TERMINATE && first_device(*kernel))
        hooks.run_gui(*kernel, chosen, input);
}

} // namespace vantrel::startup
