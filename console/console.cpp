/*
 * Runs typed command lines for a device: bytes from write are cut into lines, each line runs under
 * the element model lock, its echo goes to the console channel with secrets masked, and its first
 * word is matched against the built-in words, then the command table, then the kernel's aliases.
 * Alias expansion shares one record of the chain and piece count across nested lines, so loops,
 * deep chains and fan-outs stop the whole typed line with a single error. Lines can also be looped
 * or queued; the module's tick runs them and leaves the schedule when none are left. The console
 * also tracks the active device, reads lengths against the bed size, builds move jobs, and
 * forwards watched channels to its own channel or to a record file.
 */
#include "console/console.h"

#include "console/console_settings.h"
#include "console/parsers.h"
#include "kernel/base/address_text.h"
#include "kernel/base/errors.h"
#include "kernel/base/utf8.h"
#include "kernel/commands.h"
#include "kernel/device.h"
#include "kernel/elements/elemental.h"
#include "kernel/elements/model_lock.h"
#include "kernel/interpreter.h"
#include "kernel/kernel.h"
#include "kernel/signaler.h"
#include "kernel/spooler.h"
#include "kernel/trace.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <ctime>
#include <fmt/format.h>
#include <utility>

namespace vantrel::console {
namespace {

// Passed to Module as the tick interval for running looped and queued lines.
constexpr double TICK_INTERVAL = 0.05;
// A fixed mask, so a masked word never reveals its length.
constexpr const char* SECRET_MASK = "****";

// An alias that cannot be expanded to its end: the whole line stops, with one answer.
class AliasRefused : public Error {
public:
    using Error::Error;
};

// The chain as the answer shows it: "a -> b -> a".
std::string chain_text(const std::vector<std::string>& chain, const std::string& next) {
    std::string text;
    for (const auto& name : chain)
        text += name + " -> ";
    return text + next;
}

// Refuses to expand `name` once more when that would loop, run too deep or too long.
void check_alias_expansion(const AliasExpansion& expansion, const std::string& name) {
    // The alias the user typed, named in the depth error; when nothing has expanded yet that is
    // name itself.
    const std::string& first = expansion.chain.empty() ? name : expansion.chain.front();
    // A name already on the chain means a loop: with chain [a, b] and name a, the answer shows "a
    // -> b -> a".
    if (std::find(expansion.chain.begin(), expansion.chain.end(), name) != expansion.chain.end())
        throw AliasRefused(
            fmt::format("Error: the alias \"{}\" expands into itself ({}); the line was stopped.",
                        name, chain_text(expansion.chain, name)));
    // Checked before name is pushed, so the chain never grows past ALIAS_DEPTH_LIMIT entries.
    if (expansion.chain.size() >= ALIAS_DEPTH_LIMIT)
        throw AliasRefused(fmt::format("Error: the alias \"{}\" expands through a chain of more "
                                       "than {} aliases; the line was stopped.",
                                       first, ALIAS_DEPTH_LIMIT));
}

std::string trim_carriage_returns(std::string_view line) {
    // Strips carriage returns at both ends only, so CRLF endings and stray leading CRs go while
    // inner ones stay.
    while (!line.empty() && line.front() == '\r')
        line.remove_prefix(1);
    while (!line.empty() && line.back() == '\r')
        line.remove_suffix(1);
    return std::string(line);
}

// Splits at every single space without collapsing: "a  b" gives {"a", "", "b"}, and an empty line
// gives one empty word, so the result is never empty.
std::vector<std::string> split_at_spaces(std::string_view line) {
    std::vector<std::string> words;
    std::size_t start = 0;
    while (true) {
        std::size_t space = line.find(' ', start);
        if (space == std::string_view::npos) {
            words.emplace_back(line.substr(start));
            return words;
        }
        words.emplace_back(line.substr(start, space - start));
        start = space + 1;
    }
}

// The line as the echo shows it: the words after a pulse time (the override word), the value
// given to a secret setting and the user parts of addresses are masked, so they never reach
// the channel, its watchers or a record file.
std::string echo_of(std::string_view line, const std::vector<std::string>& words,
                    const std::string& command) {
    // Starting at words.size() means no word is masked.
    std::size_t first_masked = words.size();
    // Both "pulse <time> <word>" and "set <secret key> <value>" mask from index 2, so "set k v"
    // echoes as "set k ****" when k is secret.
    if (command == "pulse")
        first_masked = 2;
    else if (command == "set" && words.size() >= 3 && is_secret_setting(words[1]))
        first_masked = 2;
    // Nothing to mask by word, so only the credentials inside addresses are masked.
    if (first_masked >= words.size())
        return mask_address_credentials(line);
    std::string echo = words[0];
    for (std::size_t i = 1; i < words.size(); ++i) {
        echo += ' ';
        // Empty words from doubled spaces stay empty, keeping the original spacing in the echo.
        echo += i < first_masked || words[i].empty() ? words[i] : std::string(SECRET_MASK);
    }
    return echo;
}

// Removes every copy of line, which keeps the looped and queued lists free of duplicates.
void remove_all(std::vector<std::string>& lines, std::string_view line) {
    lines.erase(std::remove(lines.begin(), lines.end(), line), lines.end());
}

SpoolJobPtr move_job(std::string name, std::vector<Command> commands) {
    // The command list is captured by value, so each run of the job builds a fresh stream from the
    // same commands.
    return std::make_shared<FunctionJob>(
        std::move(name), [commands = std::move(commands)] { return make_stream(commands); });
}

Value whole_units(double v) {
    // Truncates toward zero: 12.9 becomes 12 and -12.9 becomes -12; length has already bounded the
    // value to LENGTH_LIMIT.
    return Value(static_cast<std::int64_t>(v));
}

} // namespace

Console::Console(Device& opener, const OpenArgs&)
    : Console(standard_commands(), opener.clock()) {}

Console::Console(CommandTable commands, const Clock& clock)
    : Module("Console", {}, TICK_INTERVAL, std::nullopt, clock)
    , commands_(std::move(commands)) {
    // Each tick of the scheduled module runs the looped and queued lines.
    process = [this] { tick(); };
}

Console::~Console() = default;

// --- lifecycle ---

void Console::initialize(Channel&) {
    Device& own = own_device();
    bed_width_ = settings::bed_width.on(own);
    bed_height_ = settings::bed_height.on(own);
    egv_import_max_bytes_ = settings::egv_import_max_bytes.on(own);
    // Marked secret so echo_of masks the value that a set command gives this setting.
    mark_secret_setting(settings::pulse_override_word.key);
    pulse_override_word_ = settings::pulse_override_word.on(own);
    channel_ = own.channel_open("console");
    // Mode signals are heard only when the root is a Kernel with a signaler; the code is stored
    // under state_mutex_ so finalize stops listening to exactly that code.
    if (auto* kernel = dynamic_cast<Kernel*>(&own.device_root()))
        if (auto signaler = kernel->signaler()) {
            auto code = mode_signal_code();
            signaler->listen(*code,
                             make_listener(this, &Console::on_interpreter_mode, "Console.on_mode"));
            std::lock_guard lock(state_mutex_);
            listening_code_ = code;
        }
}

void Console::finalize(Channel&) {
    Device& own = own_device();
    std::optional<std::string> code;
    std::vector<Watch> watches;
    {
        std::lock_guard lock(state_mutex_);
        // The code and watches are taken out under the lock and used after it is released, so the
        // signaler and devices are called without state_mutex_ held.
        code = std::exchange(listening_code_, std::nullopt);
        watches = std::exchange(watches_, {});
    }
    if (code)
        if (auto* kernel = dynamic_cast<Kernel*>(&own.device_root()))
            if (auto signaler = kernel->signaler())
                signaler->unlisten(*code, ListenerKey{this, "Console.on_mode"});
    // Watches whose device no longer exists are skipped; the others have their watcher removed by
    // key.
    for (const auto& watch : watches)
        if (auto module = watch.device.lock())
            if (auto device = std::dynamic_pointer_cast<Device>(module))
                device->remove_watcher(watch.channel, watch.key);
    // unschedule_lines changes on_job_list_, which lines_pending reads under lines_mutex_.
    std::lock_guard lock(lines_mutex_);
    unschedule_lines();
}

std::optional<std::string> Console::mode_signal_code() const {
    return device_signal_code(own_device().uid(), INTERPRETER_MODE_SIGNAL);
}

void Console::on_interpreter_mode(const SignalArgs&) {
    // Any change of interpreter mode clears the jog offset.
    set_jog_offset({});
}

Device& Console::own_device() const {
    // Every method that needs the device goes through here, so all of them fail with an Error when
    // the console has no device.
    auto* owner = dynamic_cast<Device*>(device());
    if (!owner)
        throw Error("the console is not attached to a device");
    return *owner;
}

// --- input ---

void Console::write(std::span<const std::uint8_t> bytes) {
    std::vector<std::string> lines;
    {
        std::lock_guard lock(input_mutex_);
        // Bytes are kept until a newline arrives: writing "a\nb" runs "a" and keeps "b" for a
        // later write.
        buffer_.append(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        std::size_t start = 0;
        std::size_t end;
        while ((end = buffer_.find('\n', start)) != std::string::npos) {
            lines.push_back(
                trim_carriage_returns(std::string_view(buffer_).substr(start, end - start)));
            start = end + 1;
        }
        // Only the unfinished tail stays in buffer_.
        buffer_.erase(0, start);
    }
    const Out out = [this](std::string_view answer) { send(answer); };
    // Lines run after input_mutex_ is released, each first made valid UTF-8.
    for (auto& line : lines)
        run_line(valid_utf8(std::move(line)), out);
}

namespace {
// The model lock of the line this thread runs, for without_model_lock.
thread_local elements::ModelLock* line_model_lock = nullptr;
} // namespace

// Lets a command send output without holding the model lock: the lock taken by the line running on
// this thread is released around send and taken again after it, even when send throws. With no
// line running on this thread, or its lock not held, send simply runs.
void Console::without_model_lock(const std::function<void()>& send) const {
    elements::ModelLock* held = line_model_lock;
    if (!held || !held->owns_lock())
        return send();
    held->unlock();
    try {
        send();
    } catch (...) {
        held->lock();
        throw;
    }
    held->lock();
}

void Console::run_line(std::string_view line, const Out& out) {
    // Failure answers go through this so an out that throws cannot escape run_line.
    auto answer_safely = [&](std::string_view text) {
        try {
            out(text);
        } catch (...) {
            // A watcher that fails cannot be told; the next line goes on.
        }
    };
    try {
        // The whole line, aliases included, runs under one model lock; line_model_lock points at
        // it for without_model_lock and is restored to the outer value on both paths, so nested
        // lines leave it as they found it.
        auto model = elements::lock_model();
        elements::ModelLock* outer = std::exchange(line_model_lock, &model);
        try {
            interface(line, out);
        } catch (...) {
            line_model_lock = outer;
            throw;
        }
        line_model_lock = outer;
    } catch (const AliasRefused& error) {
        answer_safely(error.what());
    } catch (const std::exception& error) {
        answer_safely(fmt::format("Error: {}", error.what()));
    } catch (...) {
        answer_safely("Error: the command failed.");
    }
}

void Console::interface(std::string_view line, const Out& out, AliasExpansion* expansion) {
    auto words = split_at_spaces(line);
    // Only the command word is lower-cased; words.front() always exists because splitting never
    // returns an empty list.
    std::string command = ascii_lower(words.front());
    // The echo goes out before the command runs, so its answers follow it.
    out(echo_of(line, words, command));
    interface_parse_command(command, Arguments(words).subspan(1), out, expansion);
}

// The context's kernel is null when the root is not a Kernel, and its spooler may be null; the
// active device always exists because active_device falls back to the console's own device.
CommandContext Console::resolve(const std::string& command, const Out& out) const {
    Device& own = own_device();
    Device& root = own.device_root();
    CommandContext ctx{*const_cast<Console*>(this),
                       command,
                       out,
                       root,
                       nullptr,
                       nullptr,
                       nullptr,
                       nullptr,
                       nullptr};
    ctx.kernel = dynamic_cast<Kernel*>(&root);
    ctx.elements = elements::elements_of(own);
    ctx.active = active_device();
    ctx.spooler = spooler_of(*ctx.active);
    ctx.interpreter = ctx.active->find_as<Interpreter>("module", "interpreter");
    return ctx;
}

void Console::interface_parse_command(const std::string& command, Arguments args, const Out& out,
                                      AliasExpansion* expansion) {
    // Built-in words are checked before the command table, so a table entry under one of these
    // names is never reached.
    if (command == "help" || command == "?") {
        for (auto line : help_lines())
            out(line);
        return;
    }
    // loop joins its arguments back into one line and adds it to the looped lines.
    if (command == "loop") {
        if (args.empty())
            return out("Syntax Error");
        tick_command(join_words(args));
        return;
    }
    if (command == "end") {
        // A bare end stops every looped line; end with words stops only the line they spell.
        if (args.empty())
            end_all();
        else
            untick_command(join_words(args));
        return;
    }
    if (command == "+laser" || command == "-laser") {
        auto spooler = spooler_of(*active_device());
        if (!spooler)
            return out("Device has no spooler.");
        spooler->job(command == "+laser" ? COMMAND_LASER_ON : COMMAND_LASER_OFF);
        return;
    }
    if (const Handler* handler = commands_.find(command)) {
        CommandContext ctx = resolve(command, out);
        (*handler)(ctx, args);
        return;
    }
    // Aliases come last, from the kernel. A typed line gets a fresh expansion record, and nested
    // lines reuse it through the pointer, so the chain and the piece count cover the whole typed
    // line.
    if (auto* kernel = dynamic_cast<Kernel*>(&own_device().device_root()))
        if (auto lines = kernel->alias_lines(command)) {
            AliasExpansion typed;
            AliasExpansion& expansion_now = expansion ? *expansion : typed;
            check_alias_expansion(expansion_now, command);
            // The name stays on the chain while its pieces run and is popped afterwards, so "x;x"
            // may use the same alias twice without counting as a loop.
            expansion_now.chain.push_back(command);
            std::size_t start = 0;
            while (true) {
                // A fan-out without a loop can still ask for more lines than anyone reads.
                if (++expansion_now.pieces > ALIAS_PIECES_LIMIT)
                    throw AliasRefused(fmt::format(
                        "Error: the alias \"{}\" expands into more than {} lines; the line was "
                        "stopped.",
                        expansion_now.chain.front(), ALIAS_PIECES_LIMIT));
                // Pieces are split at semicolons; on the last one semicolon is npos, and substr
                // with that huge count takes the rest of the text.
                std::size_t semicolon = lines->find(';', start);
                interface(std::string_view(*lines).substr(start, semicolon - start), out,
                          &expansion_now);
                if (semicolon == std::string::npos)
                    break;
                start = semicolon + 1;
            }
            expansion_now.chain.pop_back();
            return;
        }
    out(fmt::format("Error. Command Unrecognized: {}", command));
}

// --- looped and queued lines ---

void Console::queue_command(std::string line) {
    // A line queued again is moved to the end instead of appearing twice.
    std::lock_guard lock(lines_mutex_);
    remove_all(queue_, line);
    queue_.push_back(std::move(line));
    schedule_lines();
}

void Console::tick_command(std::string line) {
    // As with the queue, a repeated looped line keeps one copy, at the end.
    std::lock_guard lock(lines_mutex_);
    remove_all(looped_, line);
    looped_.push_back(std::move(line));
    schedule_lines();
}

void Console::untick_command(std::string_view line) {
    std::lock_guard lock(lines_mutex_);
    remove_all(looped_, line);
    if (looped_.empty())
        unschedule_lines();
}

void Console::end_all() {
    std::lock_guard lock(lines_mutex_);
    looped_.clear();
    unschedule_lines();
}

void Console::tick() {
    const Out out = [this](std::string_view answer) { send(answer); };
    // Looped lines run from a copy, so a line such as end that changes looped_ does not disturb
    // this loop.
    for (const auto& line : looped_lines())
        run_line(line, out);
    std::vector<std::string> queued;
    {
        std::lock_guard lock(lines_mutex_);
        // The queue is swapped out, so lines queued while these run wait for the next tick;
        // running_queued_ keeps lines_pending true meanwhile.
        queued.swap(queue_);
        running_queued_ = !queued.empty();
    }
    for (const auto& line : queued)
        run_line(line, out);
    std::lock_guard lock(lines_mutex_);
    running_queued_ = false;
    // The module leaves the schedule once nothing is looped or queued.
    if (looped_.empty() && queue_.empty())
        unschedule_lines();
}

std::vector<std::string> Console::looped_lines() const {
    std::lock_guard lock(lines_mutex_);
    return looped_;
}

std::vector<std::string> Console::queued_lines() const {
    std::lock_guard lock(lines_mutex_);
    return queue_;
}

void Console::schedule_lines() {
    on_job_list_ = true;
    schedule();
}

void Console::unschedule_lines() {
    on_job_list_ = false;
    unschedule();
}

bool Console::lines_pending() const {
    std::lock_guard lock(lines_mutex_);
    // True while a swapped-out batch runs, or while queued lines wait and the module is scheduled.
    return running_queued_ || (on_job_list_ && !queue_.empty());
}

void Console::send(std::string_view text) const {
    // Answers sent before initialize opens the channel are dropped.
    if (channel_)
        (*channel_)(text);
}

// --- what commands act on ---

std::shared_ptr<Device> Console::active_device() const {
    Device& own = own_device();
    std::shared_ptr<Module> chosen;
    {
        std::lock_guard lock(state_mutex_);
        chosen = active_.lock();
    }
    if (auto device = std::dynamic_pointer_cast<Device>(chosen)) {
        // A device that has been closed is no longer in its root's table: fall back rather
        // than act on a device that has shut down.
        if (device->is_root() ||
            device->device_root().find("device", device->name()).get() == device.get())
            return device;
    }
    // Otherwise the console's own device, shared when something owns it.
    if (auto self = std::dynamic_pointer_cast<Device>(own.weak_from_this().lock()))
        return self;
    // A device not owned by a shared_ptr (built on the stack by a test) outlives its console.
    return std::shared_ptr<Device>(std::shared_ptr<void>(), &own);
}

void Console::set_active_device(const std::shared_ptr<Device>& device) {
    std::lock_guard lock(state_mutex_);
    // A null device clears the choice, so the console's own device is used again.
    active_ = device ? std::weak_ptr<Module>(device) : std::weak_ptr<Module>();
}

double Console::bed_width_units() const {
    // The bed setting is in millimetres; this converts it to scene units.
    return static_cast<double>(bed_width_.get()) * geom::SCENE_UNITS_PER_MM;
}
double Console::bed_height_units() const {
    return static_cast<double>(bed_height_.get()) * geom::SCENE_UNITS_PER_MM;
}
double Console::length_x(std::string_view word, const Out& out) const {
    return length(word, bed_width_units(), out);
}
double Console::length_y(std::string_view word, const Out& out) const {
    return length(word, bed_height_units(), out);
}
// Relative words such as percentages are read against relative_length, which is the bed width or
// height for length_x and length_y. The negated comparison also rejects NaN. A word that was not
// plain gets an answer showing how it was read.
double Console::length(std::string_view word, double relative_length, const Out& out) const {
    const LengthReading reading = read_length(word, relative_length);
    // Within this every length cuts to a whole number of scene units without overflow.
    if (!(std::abs(reading.value) < LENGTH_LIMIT))
        throw ValueError(fmt::format("the length {} is out of range", word));
    if (!reading.plain)
        out(read_as_answer(word, reading));
    return reading.value;
}

std::int64_t Console::egv_import_max_bytes() const {
    return egv_import_max_bytes_.get();
}

bool Console::pulse_override_accepts(std::string_view word) const {
    std::string expected = pulse_override_word_.get();
    // An empty override word accepts nothing.
    return !expected.empty() && word == expected;
}

SpoolJobPtr Console::execute_absolute_position(std::string_view x, std::string_view y,
                                               const Out& out) const {
    // Both lengths are truncated to whole scene units before going into the move.
    Value ux = whole_units(length_x(x, out));
    Value uy = whole_units(length_y(y, out));
    return move_job("move_absolute", {Command(COMMAND_SET_ABSOLUTE), Command(COMMAND_MODE_RAPID),
                                      Command(COMMAND_MOVE, {ux, uy})});
}

SpoolJobPtr Console::execute_relative_position(std::string_view x, std::string_view y,
                                               const Out& out) const {
    Value ux = whole_units(length_x(x, out));
    Value uy = whole_units(length_y(y, out));
    // The move runs in incremental mode and switches back to absolute afterwards, so later jobs
    // start in absolute mode.
    return move_job("move_relative",
                    {Command(COMMAND_SET_INCREMENTAL), Command(COMMAND_MODE_RAPID),
                     Command(COMMAND_MOVE, {ux, uy}), Command(COMMAND_SET_ABSOLUTE)});
}

// The jog offset, laser flag and current directory share state_mutex_ with the watches and the
// active device.
Console::JogOffset Console::jog_offset() const {
    std::lock_guard lock(state_mutex_);
    return jog_;
}
void Console::set_jog_offset(JogOffset offset) {
    std::lock_guard lock(state_mutex_);
    jog_ = offset;
}
bool Console::laser_on() const {
    std::lock_guard lock(state_mutex_);
    return laser_on_;
}
void Console::set_laser_on(bool on) {
    std::lock_guard lock(state_mutex_);
    laser_on_ = on;
}

std::filesystem::path Console::current_directory() const {
    std::lock_guard lock(state_mutex_);
    return current_directory_;
}
void Console::set_current_directory(std::filesystem::path folder) {
    std::lock_guard lock(state_mutex_);
    current_directory_ = std::move(folder);
}

// --- channels ---

void Console::add_watch(Device& device, const std::string& name, const std::string& tag,
                        std::function<void(std::string_view)> fn) {
    // Each watch is keyed by this console and its tag; the guard is set only when the console is
    // owned by a shared_ptr.
    WatcherKey key{this, tag};
    std::optional<std::weak_ptr<const void>> guard;
    if (auto self = weak_from_this(); !self.expired())
        guard = std::weak_ptr<const void>(self);
    {
        std::lock_guard lock(state_mutex_);
        // A "record:" tag marks a recording, which watched_channels and unwatch_channel ignore.
        watches_.push_back(
            Watch{device.weak_from_this(), &device, name, key, tag.starts_with("record:")});
    }
    // The watcher is added after state_mutex_ is released.
    device.add_watcher(name, Watcher{key, std::move(fn), std::move(guard)});
}

bool Console::watch_channel(Device& device, const std::string& name) {
    // Watching a channel that is already watched returns false and adds nothing.
    auto watched = watched_channels(device);
    if (std::find(watched.begin(), watched.end(), name) != watched.end())
        return false;
    add_watch(device, name, "watch:" + name, [this](std::string_view line) { send(line); });
    return true;
}

bool Console::unwatch_channel(Device& device, const std::string& name) {
    std::optional<WatcherKey> key;
    {
        std::lock_guard lock(state_mutex_);
        auto it = std::find_if(watches_.begin(), watches_.end(), [&](const Watch& w) {
            // Only plain watches match, so unwatching never ends a recording of the same channel.
            return w.device_address == &device && w.channel == name && !w.recording;
        });
        if (it == watches_.end())
            return false;
        key = it->key;
        watches_.erase(it);
    }
    device.remove_watcher(name, *key);
    return true;
}

std::vector<std::string> Console::watched_channels(const Device& device) const {
    std::lock_guard lock(state_mutex_);
    std::vector<std::string> names;
    for (const auto& watch : watches_)
        if (watch.device_address == &device && !watch.recording)
            names.push_back(watch.channel);
    return names;
}

std::optional<std::string> Console::open_channel_file() {
    std::lock_guard lock(file_mutex_);
    // The file opens once; later calls return nullopt and recordings keep writing to the same
    // file.
    if (channel_file_name_)
        return std::nullopt;
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[32];
    // The name carries the local time down to the second.
    std::strftime(stamp, sizeof stamp, "%Y-%m-%d_%H_%M_%S", &local);
    std::string name = fmt::format("Vantrel-channel-{}.txt", stamp);
    // Opened for appending and readable only by the owner; a failure reports errno's text.
    channel_file_ = open_owner_only_for_append(name);
    if (!channel_file_)
        throw Error(fmt::format("cannot create the record file {}: {}", name, std::strerror(errno)));
    channel_file_name_ = name;
    return name;
}

void Console::record_channel(Device& device, const std::string& name) {
    std::string tag = "record:" + name;
    {
        std::lock_guard lock(state_mutex_);
        // Recording is per device and channel; a second request for the same pair does nothing.
        for (const auto& watch : watches_)
            if (watch.device_address == &device && watch.key.tag == tag)
                return;
    }
    add_watch(device, name, tag, [this](std::string_view line) { channel_file_write(line); });
}

void Console::channel_file_write(std::string_view line) {
    std::lock_guard lock(file_mutex_);
    // Lines recorded before a file is open are dropped; each written line is flushed at once.
    if (!channel_file_name_)
        return;
    std::fwrite(line.data(), 1, line.size(), channel_file_.get());
    std::fputc('\n', channel_file_.get());
    std::fflush(channel_file_.get());
}

void Console::add_element(const std::shared_ptr<elements::Element>& element, geom::Color color) {
    auto store = elements::elements_of(own_device());
    if (!store)
        throw Error("there is no element store to add to");
    // Setting the stroke, adding the element and selecting it all happen under one model lock, and
    // the new element becomes the only selected one.
    auto model = elements::lock_model();
    element->stroke = color;
    store->add_elem(element);
    store->set_selected(std::vector<elements::ElementPtr>{element});
}

void register_console(Device& kernel) {
    kernel.register_module("Console", class_entry<Console>("Console"));
}

} // namespace vantrel::console
