#pragma once
// The console's dispatch table: command word -> handler. Each command family fills it from its
// own file (commands_<family>.cpp), so a new family joins without touching the module.
//
// A handler sends its answers through the context's `out` as it goes: an answer given before an
// action reaches the console channel before the action runs.
#include "platform/geom/ascii_case.h"

#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace vantrel {
class Device;
class Kernel;
class Spooler;
class Interpreter;
namespace elements {
class Elemental;
}
} // namespace vantrel

namespace vantrel::console {

class Console;

// Receives one answer line.
using Out = std::function<void(std::string_view)>;

// What a command acts on, resolved afresh for every line. Every pointer but `active` may be
// null: a root that is no Kernel (tests), no element store, a device without spooler or
// interpreter.
struct CommandContext {
    Console& console;
    // The lower-cased command word.
    std::string command;
    const Out& out;
    Device& root;
    Kernel* kernel = nullptr;
    std::shared_ptr<elements::Elemental> elements;
    std::shared_ptr<Device> active;
    std::shared_ptr<Spooler> spooler;
    std::shared_ptr<Interpreter> interpreter;

    // Length words and scale factors as every command reads them: a word that is not plain
    // keeps the value the console's rule gives and is answered with what it was read as, and
    // "nan" or "inf" stops the line with ValueError (see Console::length). Lengths are against
    // the console's bed.
    double length_x(std::string_view word) const;
    double length_y(std::string_view word) const;
    double length(std::string_view word, double relative_length) const;
    // Nothing when the word holds no number.
    std::optional<double> scale(std::string_view word) const;
};

using Arguments = std::span<const std::string>;
using Handler = std::function<void(CommandContext&, Arguments)>;

class CommandTable {
public:
    // Adds the command, replacing one of that name.
    void add(std::string name, Handler handler);
    // Null when no command has that (lower-case) name.
    const Handler* find(std::string_view name) const;
    bool contains(std::string_view name) const { return find(name) != nullptr; }
    std::vector<std::string> names() const;

private:
    struct Hash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const {
            return std::hash<std::string_view>{}(s);
        }
    };
    std::unordered_map<std::string, Handler, Hash, std::equal_to<>> handlers_;
};

// The words joined by single spaces (the rest of a command line).
std::string join_words(Arguments words);
using geom::ascii_lower;

// Every family the program has, registered in one table.
CommandTable standard_commands();

// The families (one file each). Devices, registry, settings, bindings and files:
void register_device_commands(CommandTable& table);
// Channels, key bindings, aliases, the note and files:
void register_binding_commands(CommandTable& table);
// Motion, laser, jog, speed, power, acceleration and pulse:
void register_motion_commands(CommandTable& table);
// Spooling the design (plan):
void register_job_commands(CommandTable& table);
// The network emulators' servers:
void register_server_commands(CommandTable& table);
// Element and operation selection (element, operation):
void register_selection_commands(CommandTable& table);
// Grid, outline, classification, new operations and the raster step:
void register_element_commands(CommandTable& table);
// Shapes and text:
void register_shape_commands(CommandTable& table);
// Stroke, fill and stroke width:
void register_style_commands(CommandTable& table);
// Matrices of the selection (flip, rotate, scale, translate, their _to forms, resize, matrix,
// reset, reify):
void register_transform_commands(CommandTable& table);
// Path processing through the cut planner (optimize, embroider):
void register_path_commands(CommandTable& table);
// The image command and its sub-words:
void register_image_commands(CommandTable& table);

} // namespace vantrel::console
