#pragma once
// The console: the program's action language. Every user action is a line of text written to
// the Console module of a device (the Terminal, key bindings, menus, batch files, standard
// input, the interpreter's closing lines). Each line is echoed and answered on the device's
// "console" channel.
//
// The console is a Module (its own scheduled job: looped and queued lines run every 0.05 s on
// the device's scheduler thread) and a Pipe (whatever writes to a pipe can write to it).
//
// Threads and locks: lines run on the thread that writes them, each under the model lock and
// inside its own exception guard. The input lock is held only while lines are split off the
// buffer; the lines lock only around the looped and queued lists (the tick copies them and runs
// the copies outside it), so a line may loop, end or queue lines. The state lock guards the jog
// offset, the active device, the working folder and the watch list; the file lock the record
// file. None of them is held while a line runs.
#include "console/command_table.h"
#include "kernel/attributes.h"
#include "kernel/console_line.h"
#include "kernel/listener.h"
#include "kernel/module.h"
#include "kernel/owner_only_file.h"
#include "kernel/pipe.h"
#include "kernel/spool_job.h"
#include "platform/geom/color.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace vantrel::elements {
class Element;
}

namespace vantrel::console {

// How long a chain of aliases expanding into one another may be, and how many pieces one
// typed line may run through its aliases, before the line is stopped.
inline constexpr std::size_t ALIAS_DEPTH_LIMIT = 16;
inline constexpr std::size_t ALIAS_PIECES_LIMIT = 10000;

// The aliases a line is expanding through: from the typed word to the one expanding now, and
// how many pieces they have run so far.
struct AliasExpansion {
    std::vector<std::string> chain;
    std::size_t pieces = 0;
};

class Console : public Module, public Pipe, public PendingLines {
public:
    // Opened by name on a device: the standard command families, the device's clock.
    Console(Device& opener, const OpenArgs& args);
    // A console with its own table (tests give fakes).
    explicit Console(CommandTable commands, const Clock& clock = Clock::system());
    ~Console() override;

    std::string repr() const override { return "Console()"; }

    // Reads bed_width, bed_height and pulse_override_word on the own device, opens its
    // "console" channel and listens to its interpreter's mode changes.
    void initialize(Channel& channel) override;
    // Stops listening and removes every watcher the console added.
    void finalize(Channel& channel) override;

    // Buffers the bytes and runs every complete line (LF-ended, CRs trimmed from both ends);
    // the rest waits for the next write. Bytes that are no UTF-8 become U+FFFD.
    using Pipe::write;
    void write(std::span<const std::uint8_t> bytes) override;

    // One line as written: under the model lock and an exception guard, so a failing line
    // answers "Error: ..." and nothing escapes to the writer.
    void run_line(std::string_view line, const Out& out);
    // Runs `send` with the hold on the model lock that run_line took for this thread's line
    // released, so a long answer streams while others reach the design; a caller that holds
    // the lock itself keeps its own hold.
    void without_model_lock(const std::function<void()>& send) const;
    // The echo, then the answers of the line's words. Throws what the command throws. An alias
    // that expands into itself, through a chain longer than ALIAS_DEPTH_LIMIT or into more
    // than ALIAS_PIECES_LIMIT pieces stops the whole line with one answer.
    void interface(std::string_view line, const Out& out, AliasExpansion* expansion = nullptr);
    void interface_parse_command(const std::string& command, Arguments args, const Out& out,
                                 AliasExpansion* expansion = nullptr);

    // --- looped and queued lines ---
    // Moves the line to the end of the queue (no duplicates) and schedules the console.
    void queue_command(std::string line);
    // The same on the looped lines.
    void tick_command(std::string line);
    // Drops the looped line; with none left the console leaves the job list.
    void untick_command(std::string_view line);
    // Drops every looped line and leaves the job list at once; queued lines wait.
    void end_all();
    // The job's process: every looped line, then every queued line, then off the job list
    // when both lists are empty.
    void tick();
    std::vector<std::string> looped_lines() const;
    std::vector<std::string> queued_lines() const;
    // Queued lines a coming tick will run, or the tick running them now; lines left queued
    // after `end` wait for a new schedule and do not count.
    bool lines_pending() const override;

    // Sends on the device's "console" channel; dropped before initialize.
    void send(std::string_view text) const;

    // --- what commands act on ---
    // The active device: the one `device` chose while it is still open, else the own device.
    std::shared_ptr<Device> active_device() const;
    // Null returns to the own device.
    void set_active_device(const std::shared_ptr<Device>& device);

    // Lengths against the bed of the own device (x and widths, y and heights), in scene units.
    // A word that is not a plain length keeps the value its first number gives (0 without
    // one) and `out` is told what it was read as, so a typo never acts without a word. A
    // length no whole number of scene units can hold (1e400, 1e308in), and a word naming no
    // finite number ("nan", "-inf"), throw ValueError, which stops the line before it changes
    // anything.
    double length_x(std::string_view word, const Out& out) const;
    double length_y(std::string_view word, const Out& out) const;
    double length(std::string_view word, double relative_length, const Out& out) const;
    double bed_width_units() const;
    double bed_height_units() const;
    // The most bytes egv_import reads from one file.
    std::int64_t egv_import_max_bytes() const;
    // Whether the word permits a pulse over the time limit: only when an override word has
    // been set and the word equals it.
    bool pulse_override_accepts(std::string_view word) const;

    // Jobs that move the head, with the lengths read now (x, y cut to whole scene units).
    SpoolJobPtr execute_absolute_position(std::string_view x, std::string_view y,
                                          const Out& out) const;
    SpoolJobPtr execute_relative_position(std::string_view x, std::string_view y,
                                          const Out& out) const;

    // Pending jog offset in scene units; a mode change of the interpreter clears it.
    struct JogOffset {
        double dx = 0.0;
        double dy = 0.0;
    };
    JogOffset jog_offset() const;
    void set_jog_offset(JogOffset offset);
    bool laser_on() const;
    void set_laser_on(bool on);

    // The working folder of ls, cd and load ("." at first).
    std::filesystem::path current_directory() const;
    void set_current_directory(std::filesystem::path folder);

    // --- channels ---
    // Watches the device's channel into the console channel; false when already watched.
    bool watch_channel(Device& device, const std::string& name);
    bool unwatch_channel(Device& device, const std::string& name);
    // The device's channels the console watches, in the order they were watched.
    std::vector<std::string> watched_channels(const Device& device) const;
    // Opens the record file in the process's current folder on first use; returns its name
    // only when this call opened it. Throws Error when the file cannot be created.
    std::optional<std::string> open_channel_file();
    // Appends every line of the device's channel to the record file.
    void record_channel(Device& device, const std::string& name);
    // Writes the line and a line feed to the record file, when one is open, and flushes.
    void channel_file_write(std::string_view line);

    // Gives the element the stroke colour, adds it to the element store and makes it the only
    // selection. Throws Error without an element store.
    void add_element(const std::shared_ptr<elements::Element>& element,
                     geom::Color color = geom::Color::from_rgb(0, 0, 0));

    const CommandTable& commands() const { return commands_; }

private:
    CommandContext resolve(const std::string& command, const Out& out) const;
    Device& own_device() const;
    void on_interpreter_mode(const SignalArgs& args);
    void add_watch(Device& device, const std::string& name, const std::string& tag,
                   std::function<void(std::string_view)> fn);
    std::optional<std::string> mode_signal_code() const;

    CommandTable commands_;

    mutable std::mutex input_mutex_;
    std::string buffer_;

    mutable std::mutex lines_mutex_;
    std::vector<std::string> looped_;
    std::vector<std::string> queue_;
    bool on_job_list_ = false;
    bool running_queued_ = false;
    // The console's job onto and off its device's list, with lines_mutex_ held; whether it is
    // there is kept for lines_pending.
    void schedule_lines();
    void unschedule_lines();

    ChannelPtr channel_;

    Setting<std::int64_t> bed_width_;
    Setting<std::int64_t> bed_height_;
    Setting<std::string> pulse_override_word_;
    Setting<std::int64_t> egv_import_max_bytes_;

    struct Watch {
        std::weak_ptr<Module> device;
        const Device* device_address;
        std::string channel;
        WatcherKey key;
        bool recording;
    };

    mutable std::mutex state_mutex_;
    JogOffset jog_;
    bool laser_on_ = false;
    std::weak_ptr<Module> active_;
    std::filesystem::path current_directory_{"."};
    std::vector<Watch> watches_;
    std::optional<std::string> listening_code_;

    mutable std::mutex file_mutex_;
    OwnedFile channel_file_;
    std::optional<std::string> channel_file_name_;
};

// The help list, in order.
std::span<const std::string_view> help_lines();

// Registers the class under "Console" on the kernel.
void register_console(Device& kernel);

} // namespace vantrel::console
