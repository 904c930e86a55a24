// Commands that open the network emulators' servers: grblserver and ruidaserver. The server
// module is reached by its registry name on the active device, so the console needs nothing of
// the device side but the open interface.
#include "console/console.h"
#include "kernel/device.h"

#include <any>
#include <charconv>
#include <exception>
#include <fmt/format.h>
#include <string>

namespace vantrel::console {
namespace {

constexpr const char* server_module = "LaserServer";
constexpr int grbl_port = 23;
constexpr int ruida_port = 50200;
constexpr int ruida_jog_port = 50207;

// The emulator module of the device, or null when the program offers none.
std::shared_ptr<Object> emulator_of(Device& device, const std::string& name) {
    try {
        return device.open("module", name);
    } catch (const std::exception&) {
        return nullptr;
    }
}

std::shared_ptr<Object> open_server(Device& device, const std::string& instance, bool tcp,
                                    int port, const std::shared_ptr<Object>& pipe,
                                    const std::string& greet = {}) {
    OpenArgs args;
    args.keywords.set("tcp", std::any(tcp));
    args.keywords.set("port", std::any(port));
    args.keywords.set("name", std::any(instance));
    if (!greet.empty())
        args.keywords.set("greet", std::any(greet));
    if (pipe)
        args.keywords.set("pipe", std::any(pipe));
    return device.open("module", server_module, std::move(args), OpenOptions{instance, {}});
}

void watch(CommandContext& ctx, const char* name) {
    ctx.console.watch_channel(*ctx.active, name);
    ctx.out(fmt::format("Watching Channel: {}", name));
}

void grblserver_command(CommandContext& ctx, Arguments args) {
    // The port may be named, so a second program or a test can pick one that is free.
    int port = grbl_port;
    if (!args.empty()) {
        const std::string& word = args[0];
        auto [ptr, ec] = std::from_chars(word.data(), word.data() + word.size(), port);
        if (ec != std::errc() || ptr != word.data() + word.size() || port < 0 || port > 65535)
            return ctx.out(fmt::format("\"{}\" is not a port number.", word));
    }
    auto emulator = emulator_of(*ctx.active, "GRBLEmulator");
    try {
        if (!open_server(*ctx.active, "grblserver", true, port, emulator,
                         "Grbl 1.1e ['$' for help]\r\n"))
            return ctx.out(fmt::format("Server failed on port: {}", port));
    } catch (const std::exception&) {
        return ctx.out(fmt::format("Server failed on port: {}", port));
    }
    ctx.out("GRBL Mode.");
    watch(ctx, "grbl");
    watch(ctx, "server");
    if (!emulator)
        ctx.out("The GRBL emulator is not available; received data is dropped.");
}

void ruidaserver_command(CommandContext& ctx, Arguments) {
    auto emulator = emulator_of(*ctx.active, "RuidaEmulator");
    try {
        if (!open_server(*ctx.active, "ruidaserver", false, ruida_port, emulator))
            return ctx.out("Server failed.");
        ctx.out(fmt::format("Ruida Data Server opened on port {}.", ruida_port));
        if (!open_server(*ctx.active, "ruidajog", false, ruida_jog_port, emulator))
            return ctx.out("Server failed.");
        ctx.out(fmt::format("Ruida Jog Server opened on port {}.", ruida_jog_port));
    } catch (const std::exception&) {
        return ctx.out("Server failed.");
    }
    watch(ctx, "ruida");
    watch(ctx, "server");
    if (!emulator)
        ctx.out("The Ruida emulator is not available; received data is dropped.");
}

} // namespace

void register_server_commands(CommandTable& table) {
    table.add("grblserver", grblserver_command);
    table.add("ruidaserver", ruidaserver_command);
}

} // namespace vantrel::console
