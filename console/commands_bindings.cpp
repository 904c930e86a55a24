// Commands for channels, key bindings, aliases, the note and files: channel, bind, alias,
// note, ls, cd and load.
#include "console/console.h"
#include "console/listing.h"
#include "kernel/base/errors.h"
#include "kernel/base/textform.h"
#include "kernel/device.h"
#include "kernel/elements/elemental.h"
#include "kernel/kernel.h"

#include <algorithm>
#include <filesystem>
#include <fmt/format.h>

namespace vantrel::console {
namespace {

namespace fs = std::filesystem;

// Throws Error when the root is not a Kernel (as in tests), so commands that need the keymap or
// aliases stop the line with an error instead of reaching through null.
Kernel& kernel_of(CommandContext& ctx) {
    if (!ctx.kernel)
        throw Error("the console's root is not the kernel");
    return *ctx.kernel;
}

// Throws Error when the context has no element store, stopping the line as kernel_of does.
elements::Elemental& store_of(CommandContext& ctx) {
    if (!ctx.elements)
        throw Error("there is no element store");
    return *ctx.elements;
}

void channel_command(CommandContext& ctx, Arguments args) {
    // The header's rule is that active is never null, so it is dereferenced unchecked.
    Device& device = *ctx.active;
    if (args.empty()) {
        Listing listing(ctx.out);
        ctx.out("Channels Active:");
        // Active channels are numbered from 1; the watched ones follow, unnumbered, after the
        // rule.
        int row = 1;
        for (const auto& name : device.channels().channel_names())
            ctx.out(fmt::format("{}: {}", row++, name));
        listing.rule();
        ctx.out("Channels Watching:");
        for (const auto& name : ctx.console.watched_channels(device))
            ctx.out(name);
        return;
    }
    // The action is lower-cased while the channel name keeps its case; an action other than open,
    // close or save gets no answer.
    if (args.size() < 2)
        return ctx.out("Syntax Error");
    const std::string action = ascii_lower(args[0]);
    const std::string& name = args[1];
    if (action == "open") {
        // The console channel watched into itself would answer every line forever.
        if (name == "console")
            return ctx.out("Infinite Loop Error.");
        ctx.console.watch_channel(device, name);
        ctx.out(fmt::format("Watching Channel: {}", name));
    } else if (action == "close") {
        if (!ctx.console.unwatch_channel(device, name))
            return ctx.out(fmt::format("Channel {} is not opened.", name));
        ctx.out(fmt::format("No Longer Watching Channel: {}", name));
    } else if (action == "save") {
        // The file line appears only when a file was opened, and both answers are given before
        // recording starts.
        if (auto file = ctx.console.open_channel_file())
            ctx.out(fmt::format("Opening file: {}", *file));
        ctx.out(fmt::format("Recording Channel: {}", name));
        ctx.console.record_channel(device, name);
    }
}

// Each search resumes after the inserted text, so a replacement that itself contains the
// placeholder is not replaced again: "move $x $x" with x = 10 gives "move 10 10".
void replace_all(std::string& text, std::string_view from, const std::string& to) {
    for (std::size_t at = text.find(from); at != std::string::npos;
         at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

// A missing attribute or one holding none is written as "0".
std::string position_text(const Device& device, std::string_view key) {
    auto value = device.get_attr(key);
    return value && !value->is_none() ? str_of(*value) : "0";
}

void bind_command(CommandContext& ctx, Arguments args) {
    Kernel& kernel = kernel_of(ctx);
    if (args.empty()) {
        Listing listing(ctx.out);
        ctx.out("Binds:");
        int row = 0;
        for (const auto& [key, line] : kernel.keymap())
            ctx.out(fmt::format("{}: key {} -> {}", row++, key, line));
        return;
    }
    // The key is lower-cased; "default" empties the keymap and then restores the default bindings.
    std::string key = ascii_lower(args[0]);
    if (key == "default") {
        kernel.clear_keymap();
        kernel.default_keymap();
        return ctx.out("Set default keymap.");
    }
    std::string line = join_words(args.subspan(1));
    // A line that binds again keeps its placeholders for the moment it runs.
    if (line.find("bind") == std::string::npos) {
        replace_all(line, "$x", position_text(*ctx.active, "current_x"));
        replace_all(line, "$y", position_text(*ctx.active, "current_y"));
    }
    // A new binding is set without any answer.
    if (!line.empty())
        return kernel.set_binding(key, std::move(line));
    // An empty rest unbinds the key, answered only when it was bound; an unbound key is left
    // silently.
    if (kernel.binding(key)) {
        kernel.set_binding(key, "");
        ctx.out(fmt::format("Unbound {}", key));
    }
}

void alias_command(CommandContext& ctx, Arguments args) {
    Kernel& kernel = kernel_of(ctx);
    if (args.empty()) {
        Listing listing(ctx.out);
        ctx.out("Aliases:");
        int row = 0;
        for (const auto& [name, line] : kernel.alias())
            ctx.out(fmt::format("{}: {} -> {}", row++, name, line));
        return;
    }
    std::string name = ascii_lower(args[0]);
    if (name == "default") {
        kernel.clear_alias();
        kernel.default_alias();
        return ctx.out("Set default keymap.");
    }
    // An empty rest of line stores the alias with an empty line.
    kernel.set_alias(name, join_words(args.subspan(1)));
}

void note_command(CommandContext& ctx, Arguments args) {
    auto& store = store_of(ctx);
    if (args.empty()) {
        auto note = store.note();
        // Without words, the stored note is shown, or "No Note." when none is set.
        return ctx.out(note ? *note : "No Note.");
    }
    store.set_note(join_words(args));
    ctx.out("Note Set.");
}

void ls_command(CommandContext& ctx, Arguments) {
    std::vector<std::string> names;
    std::error_code ec;
    // An error opening the folder or stepping through it ends the loop, and is then reported as an
    // Error naming the folder; names other than "." and ".." are all listed, sorted.
    for (fs::directory_iterator it(ctx.console.current_directory(), ec), end; !ec && it != end;
         it.increment(ec))
        names.push_back(it->path().filename().string());
    if (ec)
        throw Error(fmt::format("cannot list the folder {}: {}",
                                ctx.console.current_directory().string(), ec.message()));
    std::sort(names.begin(), names.end());
    Listing listing(ctx.out);
    for (const auto& name : names)
        ctx.out(name);
}

void cd_command(CommandContext& ctx, Arguments args) {
    if (args.empty())
        return ctx.out("Syntax Error");
    std::string word = join_words(args);
    // "~" sets ".", a path relative to the process's own working directory.
    if (word == "~") {
        ctx.console.set_current_directory(".");
        return ctx.out("Working directory");
    }
    if (word == "@")
        return ctx.out("No internal directory.");
    // An absolute word replaces the current folder under operator/, and a relative one is taken
    // from it.
    fs::path folder = ctx.console.current_directory() / word;
    std::error_code ec;
    if (!fs::is_directory(folder, ec))
        return ctx.out("No such directory.");
    // The normalized absolute path is stored, so later relative cd and load words build on it.
    fs::path absolute = fs::absolute(folder, ec).lexically_normal();
    if (ec)
        return ctx.out("No such directory.");
    ctx.console.set_current_directory(absolute);
    ctx.out(absolute.string());
}

void load_command(CommandContext& ctx, Arguments args) {
    if (args.empty())
        return ctx.out("Syntax Error");
    // The rest of the line is the name, so names with spaces arrive whole.
    fs::path path = ctx.console.current_directory() / join_words(args);
    std::error_code ec;
    // A batch that asked for a file it did not get must not end as a success.
    if (!fs::is_regular_file(path, ec)) {
        // This marks the run failed whether the path is missing or is something other than a
        // regular file.
        mark_run_failed(ctx.root);
        // A FIFO or a device is there but is never read: the same words as the window's.
        if (fs::exists(path, ec))
            return ctx.out(fmt::format("Could not read {}: it is not a regular file",
                                       fs::absolute(path, ec).lexically_normal().string()));
        return ctx.out("No such file.");
    }
    auto& store = store_of(ctx);
    elements::LoadOptions options;
    // The root's svg_ppi setting, when it has one, overrides the loader's default.
    if (auto ppi = ctx.root.get_attr("svg_ppi"))
        options.svg_ppi = ppi->to_real();
    // What the loader leaves out reaches the user as console lines.
    ChannelPtr report = ctx.console.device() ? ctx.console.device()->channel_open("console")
                                             : nullptr;
    // options.channel is a raw pointer into report, which stays alive until the load has returned;
    // it is null when the console has no device.
    options.channel = report.get();
    std::optional<elements::StoreLoadResult> loaded;
    try {
        loaded = store.load(path, options);
    } catch (...) {
        mark_run_failed(ctx.root);
        throw;
    }
    // This answer comes after store.load has returned, including when no loader accepted the file.
    ctx.out("loading...");
    if (!loaded) {
        mark_run_failed(ctx.root);
        ctx.out(fmt::format("No loader accepts the file {}; nothing was loaded.", path.string()));
    }
}

} // namespace

// Each word replaces any earlier handler of that name, so the order families register in decides
// which one wins.
void register_binding_commands(CommandTable& table) {
    table.add("channel", channel_command);
    table.add("bind", bind_command);
    table.add("alias", alias_command);
    table.add("note", note_command);
    table.add("ls", ls_command);
    table.add("cd", cd_command);
    table.add("load", load_command);
}

} // namespace vantrel::console
