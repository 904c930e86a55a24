// Commands for devices, the registry, settings and controls: device, window, set, control,
// module, schedule, flush, refresh, rotaryview, rotaryscale, language and shutdown.
#include "console/console.h"
#include "console/listing.h"
#include "console/parsers.h"
#include "kernel/base/address_text.h"
#include "kernel/base/errors.h"
#include "kernel/base/textform.h"
#include "kernel/device.h"
#include "kernel/group_settings.h"
#include "kernel/kernel.h"
#include "kernel/trace.h"

#include <fmt/format.h>
#include <mutex>

namespace vantrel::console {
namespace {

std::vector<std::shared_ptr<Device>> open_devices(Device& root) {
    std::vector<std::shared_ptr<Device>> devices;
    for (const auto& name : root.instance_names("device"))
        if (auto device = root.find_as<Device>("device", name))
            devices.push_back(std::move(device));
    return devices;
}

// GUI work (windows, controls that open dialogs) goes through the kernel's run_later, so a line
// that arrives on a scheduler thread never builds a window there. Headless it runs at once and
// a failure reaches the line's own guard; posted, a failure is answered on the channel.
void on_gui_thread(CommandContext& ctx, std::function<void()> work) {
    if (!ctx.kernel)
        return work();
    struct Post {
        std::mutex mutex;
        bool posting = true;
        std::exception_ptr failure;
    };
    auto post = std::make_shared<Post>();
    std::weak_ptr<Module> console = ctx.console.weak_from_this();
    ctx.kernel->run_later([post, console, work = std::move(work)] {
        try {
            work();
        } catch (...) {
            std::unique_lock lock(post->mutex);
            if (post->posting) {
                post->failure = std::current_exception();
                return;
            }
            lock.unlock();
            auto target = std::dynamic_pointer_cast<Console>(console.lock());
            if (!target)
                return;
            try {
                throw;
            } catch (const std::exception& error) {
                target->send(fmt::format("Error: {}", error.what()));
            } catch (...) {
                target->send("Error: the command failed.");
            }
        }
    });
    std::exception_ptr failure;
    {
        std::lock_guard lock(post->mutex);
        post->posting = false;
        failure = post->failure;
    }
    if (failure)
        std::rethrow_exception(failure);
}

void device_command(CommandContext& ctx, Arguments args) {
    Device& root = ctx.root;
    auto devices = open_devices(root);
    if (args.empty()) {
        Listing listing(ctx.out);
        ctx.out("Backends permitted:");
        int row = 1;
        for (const auto& name : root.registry().names("device"))
            ctx.out(fmt::format("{}: {}", row++, name));
        listing.rule();
        ctx.out("Existing Device:");
        if (ctx.kernel)
            for (int uid : ctx.kernel->stored_device_uids()) {
                auto group = ctx.kernel->derive(std::to_string(uid));
                Value name =
                    group.read_persistent(ValueType::Text, "device_name", Value("Lhystudios"));
                Value boots =
                    group.read_persistent(ValueType::Bool, vantrel::settings::autoboot.key,
                                          Value(vantrel::settings::autoboot.fallback));
                ctx.out(fmt::format("Device {}. \"{}\" -- Boots: {}", uid, str_of(name),
                                    str_of(boots)));
            }
        listing.rule();
        ctx.out("Devices Instances:");
        ctx.out(fmt::format("0: {} on {}", root.device_name(), root.device_location()));
        row = 1;
        for (const auto& device : devices)
            ctx.out(fmt::format("{}: {} on {}", row++, device->device_name(),
                                device->device_location()));
        return;
    }
    auto index = parse_integer(args[0]);
    if (!index || *index < 0 || *index > static_cast<long long>(devices.size()))
        return;
    std::shared_ptr<Device> chosen;
    if (*index == 0)
        chosen = std::dynamic_pointer_cast<Device>(root.weak_from_this().lock());
    else
        chosen = devices[static_cast<std::size_t>(*index - 1)];
    if (!chosen)
        return;
    ctx.console.set_active_device(chosen);
    ctx.out(fmt::format("Device set: {} on {}", chosen->device_name(), chosen->device_location()));
}

void list_instances(CommandContext& ctx, std::string_view kind, std::string_view heading,
                    std::string_view loaded) {
    Listing listing(ctx.out);
    ctx.out(heading);
    int row = 1;
    for (const auto& name : ctx.root.registry().names(kind))
        ctx.out(fmt::format("{}: {}", row++, name));
    listing.rule();
    ctx.out(fmt::format("{} {}:", loaded, ctx.active->uid()));
    row = 1;
    for (const auto& name : ctx.active->instance_names(kind)) {
        auto object = ctx.active->find(kind, name);
        ctx.out(fmt::format("{}: {} as type of {}", row++, name, object ? object->repr() : "None"));
    }
}

void window_command(CommandContext& ctx, Arguments args) {
    if (args.empty())
        return list_instances(ctx, "window", "Windows Registered:", "Loaded Windows in Device");
    if (args.size() < 2)
        return ctx.out("Syntax Error");
    const std::string action = ascii_lower(args[0]);
    const std::string& name = args[1];
    auto device = ctx.active;
    bool is_open = device->find("window", name) != nullptr;
    if (action == "close" || (action == "toggle" && is_open)) {
        if (!is_open)
            return ctx.out(fmt::format("Window '{}' not found.", name));
        on_gui_thread(ctx, [device, name] { device->close("window", name); });
        return;
    }
    if (action != "open" && action != "toggle")
        return ctx.out("Syntax Error");
    if (!ctx.root.registry().find("window", name))
        return ctx.out(fmt::format("Window '{}' not found.", name));
    OpenArgs open_args;
    // The parent first (nothing without a main window), then the words.
    open_args.positional.emplace_back(device->find("window", MAIN_WINDOW));
    for (std::size_t i = 2; i < args.size(); ++i)
        open_args.positional.emplace_back(args[i]);
    on_gui_thread(ctx, [device, name, open_args] { device->open("window", name, open_args); });
    ctx.out(fmt::format("Window {} opened.", name));
}

bool listed_in_set(const Value& value) {
    return value.is_int() || value.is_real() || value.is_text() || value.is_bool();
}

void set_command(CommandContext& ctx, Arguments args) {
    Device& device = *ctx.active;
    if (args.empty()) {
        Listing listing(ctx.out);
        for (const auto& [name, value] : device.attributes().snapshot()) {
            if (name.starts_with('_') || !listed_in_set(value))
                continue;
            // Secrets are shown masked, like the trace does, and never in the clear; so are
            // the user parts of addresses (a network camera's login).
            std::string shown =
                is_secret_setting(name) ? "****" : mask_address_credentials(str_of(value));
            ctx.out(fmt::format("\"{}\" := {}", name, shown));
        }
        return;
    }
    if (args.size() < 2)
        return;
    const std::string& key = args[0];
    const std::string& word = args[1];
    auto current = device.get_attr(key);
    if (!current || !listed_in_set(*current))
        return;
    if (is_secret_setting(key) && !(current->is_text() && current->as_text().empty()))
        return ctx.out(fmt::format("Attempt failed. \"{}\" is a secret that is already set; "
                                   "it can only be set while it is empty.",
                                   key));
    Value value;
    if (current->is_bool()) {
        value = Value(!(word == "False" || word == "false" || word == "0"));
    } else if (current->is_int()) {
        auto number = parse_integer(word);
        if (!number)
            return ctx.out("Attempt failed. Produced a value error.");
        value = Value(static_cast<std::int64_t>(*number));
    } else if (current->is_real()) {
        auto number = parse_real(word);
        if (!number)
            return ctx.out("Attempt failed. Produced a value error.");
        value = Value(*number);
    } else {
        value = Value(word);
    }
    SetResult result;
    try {
        result = device.set_attr(key, std::move(value));
    } catch (const ValueError& error) {
        // A device that refuses the value says why.
        ctx.out("Attempt failed. Produced a value error.");
        if (*error.what())
            ctx.out(error.what());
        return;
    } catch (const std::runtime_error&) {
        return ctx.out("Attempt failed. Produced a runtime error.");
    }
    if (result == SetResult::BadValue)
        ctx.out("Attempt failed. Produced a value error.");
    else if (result == SetResult::ReadOnly)
        ctx.out("Attempt failed. Produced a runtime error.");
}

void control_command(CommandContext& ctx, Arguments args) {
    auto device = ctx.active;
    if (args.empty()) {
        Listing listing(ctx.out);
        for (const auto& name : device->instance_names("control"))
            ctx.out(name);
        return;
    }
    std::string name = join_words(args);
    if (!device->find("control", name))
        return ctx.out(fmt::format("Control '{}' not found.", name));
    on_gui_thread(ctx, [device, name] { device->execute(name); });
    ctx.out(fmt::format("Executed '{}'", name));
}

void module_command(CommandContext& ctx, Arguments args) {
    if (args.empty())
        return list_instances(ctx, "module", "Modules Registered:", "Loaded Modules in Device");
    const std::string action = ascii_lower(args[0]);
    if (args.size() < 2)
        return ctx.out("Syntax Error");
    const std::string& name = args[1];
    if (action == "open") {
        if (!ctx.root.registry().find("module", name))
            return ctx.out(fmt::format("Module '{}' not found.", name));
        std::optional<std::string> instance;
        if (args.size() > 2)
            instance = args[2];
        ctx.active->open("module", name, {}, OpenOptions{instance, {}});
    } else if (action == "close") {
        if (!ctx.active->find("module", name))
            return ctx.out(fmt::format("Module '{}' not found.", name));
        ctx.active->close("module", name);
    }
}

void schedule_command(CommandContext& ctx, Arguments) {
    Listing listing(ctx.out);
    ctx.out("Scheduled Processes:");
    int row = 1;
    for (const auto& job : ctx.active->jobs().snapshot()) {
        auto times = job->times();
        std::string count = times ? fmt::format("{} times", *times) : "forever";
        ctx.out(fmt::format("{}: {} {} , each {:f} seconds", row++, job->repr(), count,
                            job->interval()));
    }
}

void flush_command(CommandContext& ctx, Arguments) {
    ctx.root.flush();
    if (!ctx.active->is_root())
        ctx.active->flush();
    // Asked for by name: the file is written now, not only at shutdown.
    if (auto store = ctx.root.store())
        store->flush();
    if (!ctx.active->is_root())
        ctx.out("Persistent settings force saved.");
}

void refresh_command(CommandContext& ctx, Arguments) {
    ctx.active->signal("refresh_scene");
    ctx.active->signal("rebuild_tree");
    ctx.out("Refreshed.");
}

// The rotary commands report success only when the control is there to run.
Handler rotary_command(std::string control, std::string done) {
    return [control, done](CommandContext& ctx, Arguments) {
        auto device = ctx.active;
        if (!device->find("control", control))
            return ctx.out(fmt::format("Control '{}' not found.", control));
        on_gui_thread(ctx, [device, control] { device->execute(control); });
        ctx.out(done);
    };
}

void language_command(CommandContext& ctx, Arguments args) {
    // The language functions come with the GUI.
    LanguageFunctions languages = ctx.kernel ? ctx.kernel->language_functions() : LanguageFunctions{};
    if (!languages)
        return ctx.out("No language support without GUI.");
    if (args.empty()) {
        ctx.out("Acceptable Languages:");
        for (const auto& code : languages.translate_list())
            ctx.out(code);
        return;
    }
    std::string word = join_words(args);
    ctx.out(fmt::format("Changing language to: {}", word));
    ctx.out(fmt::format("language is now: {}", languages.translate_active(word)));
}

void shutdown_command(CommandContext& ctx, Arguments) {
    ctx.active->stop();
}

} // namespace

void register_device_commands(CommandTable& table) {
    table.add("device", device_command);
    table.add("window", window_command);
    table.add("set", set_command);
    table.add("control", control_command);
    table.add("module", module_command);
    table.add("schedule", schedule_command);
    table.add("flush", flush_command);
    table.add("refresh", refresh_command);
    table.add("rotaryview", rotary_command("RotaryView", "RotaryView Toggled."));
    table.add("rotaryscale", rotary_command("RotaryScale", "Rotary Scale Applied."));
    table.add("language", language_command);
    table.add("shutdown", shutdown_command);
}

} // namespace vantrel::console
