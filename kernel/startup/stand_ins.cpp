#include "kernel/startup/stand_ins.h"

#include "kernel/base/textform.h"
#include "kernel/interpreter.h"
#include "kernel/registry.h"
#include "kernel/spooler.h"

namespace vantrel::startup {
namespace {
class DiscardingPipe final : public Pipe {};

// Lowers ASCII letters only; every other byte, UTF-8 included, passes unchanged.
std::string lower(std::string text) {
    for (auto& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return text;
}
} // namespace

StandInConsole::StandInConsole() : Module("Console") {}

void StandInConsole::write(std::span<const std::uint8_t> bytes) {
    // Lines are collected under the lock but run after it is released, so run_line's channel calls
    // and stop happen without holding mutex_.
    std::vector<std::string> lines;
    {
        std::lock_guard lock(mutex_);
        buffer_.append(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        std::size_t end;
        while ((end = buffer_.find('\n')) != std::string::npos) {
            std::string line = buffer_.substr(0, end);
            // Text after the last "\n" stays in buffer_ until a later write completes the line.
            buffer_.erase(0, end + 1);
            // "\r" is stripped at both ends, so "shutdown\r\n" and "\rshutdown" both match.
            while (!line.empty() && line.back() == '\r')
                line.pop_back();
            while (!line.empty() && line.front() == '\r')
                line.erase(0, 1);
            lines.push_back(std::move(line));
        }
    }
    for (const auto& line : lines)
        run_line(line);
}

void StandInConsole::run_line(const std::string& line) {
    // A console not attached to a device drops the line.
    Device* owner = device();
    if (!owner)
        return;
    Channel& console = owner->channel("console");
    console(line);
    // Only the first word is lowered and compared, so "Shutdown now" stops the device; with no
    // blank, find gives npos and substr takes the whole line.
    std::string word = lower(line.substr(0, line.find(' ')));
    if (word == "shutdown")
        owner->stop();
    else
        console(format_text("Error. Command Unrecognized: %s", {word}));
}

StandInPlotter::StandInPlotter(Device& opener, const OpenArgs& args)
    : Device(device_args(opener, args).root, device_args(opener, args).uid,
             device_args(opener, args).config) {
    set_device_name("halvorn");
}

std::string StandInPlotter::repr() const {
    return format_text("halvornDevice(uid='%s')", {uid()});
}

// Registered as "StandInInterpreter", the name that initialize_device opens.
void StandInPlotter::sub_register(Device& kernel) {
    ClassEntry interpreter;
    interpreter.class_name = "Interpreter";
    interpreter.factory = [](Device&, const OpenArgs&) -> std::shared_ptr<Object> {
        return std::make_shared<Interpreter>(std::make_shared<DiscardingPipe>());
    };
    kernel.register_module("StandInInterpreter", std::move(interpreter));
}

void StandInPlotter::initialize_device(Device& root, Channel& channel) {
    // root and channel are not used; the spooler opens as instance "spooler", then the interpreter
    // as "interpreter".
    open("module", "Spooler", {}, OpenOptions{"spooler", {}});
    open("module", "StandInInterpreter", {}, OpenOptions{"interpreter", {}});
}

void register_stand_in_console(Device& kernel) {
    kernel.register_module("Console", class_entry<StandInConsole>("Console"));
}

void register_stand_in_plotter(Device& kernel) {
    kernel.register_device("halvorn", class_entry<StandInPlotter>("StandInPlotter"));
}

} // namespace vantrel::startup
