// Commands that send jobs to the device: plan start, plan fulfill and plan default spool the
// design; egv, egv_import and egv_export carry raw controller data.
#include "console/console.h"
#include "kernel/base/errors.h"
#include "kernel/device.h"
#include "kernel/elements/elemental.h"
#include "kernel/elements/laser_operation.h"
#include "kernel/elements/model_lock.h"
#include "kernel/interpreter.h"
#include "kernel/kernel.h"
#include "kernel/pipe.h"
#include "kernel/spooler.h"
#include "planning/nothing_to_cut.h"
#include "planning/operation_job.h"
#include "planning/operation_preprocessor.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <filesystem>
#include <fmt/format.h>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace vantrel::console {
namespace {

void plan_command(CommandContext& ctx, Arguments args) {
    if (args.empty())
        return ctx.out("plan <start|fulfill|default>");
    const std::string word = ascii_lower(args[0]);
    if (word == "default") {
        if (!ctx.elements)
            return ctx.out("There is no element store.");
        ctx.elements->load_default();
        return;
    }
    if (word != "start" && word != "fulfill")
        return ctx.out("Command Unrecognized.");
    if (!ctx.spooler)
        return ctx.out("Device has no spooler.");
    if (!ctx.elements)
        return ctx.out("There is no element store.");
    // The job runs on copies, prepared as the job window would: texts out of cuts, pictures
    // onto the raster grid, inner shapes cut first. The preparation copies only what the job
    // keeps, reading the design under the model lock meanwhile.
    auto model = elements::lock_model();
    const auto operations = ctx.elements->ops();
    std::shared_ptr<planning::JobList> list;
    planning::OperationPreprocessor preparation;
    preparation.device = ctx.active.get();
    try {
        list = preparation.process_live(operations);
        preparation.execute();
    } catch (const Error& error) {
        return ctx.out(fmt::format("The job was not spooled: {}", error.what()));
    }
    std::vector<SpoolJobPtr> batch;
    for (const planning::JobEntry& entry : *list)
        if (const auto* operation = std::get_if<elements::OperationPtr>(&entry))
            batch.push_back(
                planning::spool_job(*operation, ctx.elements, planning::StreamGeometry::in_place));
    // A run asked to cut that cuts nothing has not done its job. Every operation the store
    // lists is spooled, disabled or not.
    if (auto answer = planning::nothing_to_cut(operations, false, ctx.elements->count_elems(),
                                               planning::plot_reach_of(*ctx.active))) {
        mark_run_failed(ctx.root);
        ctx.out(*answer);
    }
    ctx.spooler->jobs(std::move(batch));
    if (word == "fulfill") {
        // The device ends the program once this spool has run dry.
        quit_when_done(*ctx.active);
    }
}

constexpr const char* raw_data_device = "Lhystudios";

std::filesystem::path file_of(CommandContext& ctx, Arguments args) {
    // File dialogs give names with spaces; the whole rest of the line is the name.
    std::filesystem::path path(join_words(args));
    if (path.is_relative())
        path = ctx.console.current_directory() / path;
    return path;
}

Pipe* pipe_of(CommandContext& ctx) {
    if (!ctx.interpreter || !ctx.interpreter->pipe()) {
        ctx.out("Device has no controller to write to.");
        return nullptr;
    }
    return ctx.interpreter->pipe().get();
}

// Past `count` occurrences of `mark` from `from`, or `from` itself when the text ends first.
std::size_t skip_past(const std::string& text, std::size_t from, char mark, int count) {
    std::size_t at = from;
    for (int seen = 0; seen < count; ++seen) {
        at = text.find(mark, at);
        if (at == std::string::npos)
            return from;
        ++at;
    }
    return at;
}

void egv_command(CommandContext& ctx, Arguments args) {
    if (args.empty())
        return;
    // Laser data sent to another device's port is garbage to it (a plotter cuts it).
    if (ctx.active->device_name() != raw_data_device)
        return ctx.out("Device cannot send egv data.");
    Pipe* pipe = pipe_of(ctx);
    if (!pipe)
        return;
    std::string data = args[0];
    std::replace(data.begin(), data.end(), '$', '\n');
    pipe->write(std::string_view(data));
}

// Reads the whole of a regular file of at most `max_bytes`; the answer to show when it is
// not one (a device or a pipe never ends, so it is refused before the first read).
std::optional<std::string> read_regular_file(const std::filesystem::path& path,
                                             std::int64_t max_bytes, std::string& text) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return fmt::format("Could not read {}.", path.string());
    struct stat info {};
    std::optional<std::string> refusal;
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode))
        refusal = fmt::format("Could not read {}: it is not a regular file.", path.string());
    else if (info.st_size > max_bytes)
        refusal = fmt::format("Could not read {}: it is larger than {} bytes (egv_import_max_bytes).",
                              path.string(), max_bytes);
    char buffer[65536];
    while (!refusal) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            refusal = fmt::format("Could not read {}.", path.string());
        else if (got == 0)
            break;
        else if (static_cast<std::int64_t>(text.size()) + got > max_bytes) // grew meanwhile
            refusal = fmt::format("Could not read {}: it is larger than {} bytes "
                                  "(egv_import_max_bytes).",
                                  path.string(), max_bytes);
        else
            text.append(buffer, static_cast<std::size_t>(got));
    }
    ::close(fd);
    return refusal;
}

void egv_import_command(CommandContext& ctx, Arguments args) {
    if (args.empty())
        return ctx.out("Syntax Error");
    if (ctx.active->device_name() != raw_data_device)
        return ctx.out("Device cannot send egv data.");
    const auto path = file_of(ctx, args);
    std::string text;
    if (auto refusal = read_regular_file(path, ctx.console.egv_import_max_bytes(), text))
        return ctx.out(*refusal);
    Pipe* pipe = pipe_of(ctx);
    if (!pipe)
        return;
    std::size_t at = skip_past(text, 0, '\n', 3);
    at = skip_past(text, at, '%', 5);
    for (; at < text.size(); at += 1024)
        pipe->write(std::string_view(text).substr(at, 1024));
    pipe->write(std::string_view("\n"));
}

void egv_export_command(CommandContext& ctx, Arguments args) {
    if (args.empty())
        return ctx.out("Syntax Error");
    if (ctx.active->device_name() != raw_data_device)
        ctx.out("Device has no egv data.");
    const auto path = file_of(ctx, args);
    std::ofstream file(path);
    for (const char* line : {"Document type : LHYMICRO-GL file", "File version: 1.0.01",
                             "Copyright: Unknown", "Creator-Software: Vantrel v3.0.0", "",
                             "%0%0%0%0%"})
        file << line << '\n';
    // A locked copy of what the controller still holds; its buffers are never read directly,
    // since the sender thread takes from them meanwhile.
    if (ctx.interpreter && ctx.interpreter->pipe()) {
        const Pipe& pipe = *ctx.interpreter->pipe();
        if (auto pending = pipe.pending_snapshot())
            file << *pending;
        else if (pipe.length() > 0)
            ctx.out("The controller's pending data cannot be read; only the header was written.");
    }
    file.flush();
    if (!file)
        return ctx.out(fmt::format("Could not write {}.", path.string()));
}

} // namespace

void register_job_commands(CommandTable& table) {
    table.add("plan", plan_command);
    table.add("egv", egv_command);
    table.add("egv_import", egv_import_command);
    table.add("egv_export", egv_export_command);
}

} // namespace vantrel::console
