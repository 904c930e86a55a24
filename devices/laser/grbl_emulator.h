#pragma once
// A GRBL 1.1 controller as G-code senders see it: the socket server hands it what a sender
// writes, it answers in GRBL's line protocol ("ok", "error:N", status reports, the "$"
// settings) and spools the motion as device-neutral commands on the device it is opened on,
// whatever that device's type.
//
// Opened as ("module", "GRBLEmulator") once a GRBL device type has registered it. Every write
// is handled whole before the next starts, whichever connection it came from; the line buffer,
// modes and stored positions are shared by all of them.
//
// Nothing of a line is kept once it is answered but the jobs it spooled, and the interpreter
// drops those as it works them off. With max_spooled jobs waiting on the spooler, the next
// line waits for room before it is answered, as a controller's planner holds a sender back
// (the sender's further bytes wait in the connection). During a feed hold the sender itself
// asked for ("!"), lines wait unanswered instead, so the write returns and the sender's
// resume ("~") can still be read; past max_waiting_bytes of such lines the write waits for
// room after all. A reset (ctrl-x) drops the lines still waiting.
#include "devices/laser/server_pipe.h"
#include "kernel/channels.h"
#include "kernel/commands.h"
#include "kernel/module.h"
#include "kernel/pipe.h"
#include "platform/geom/scene_units.h"

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace vantrel::laser {

// The "$" settings: a whole number or a real, which also decides how it is printed and parsed.
using GrblSettingValue = std::variant<std::int64_t, double>;

class GrblEmulator : public Module, public Pipe, public ServerPipe {
public:
    static constexpr const char* registry_name = "GRBLEmulator";
    static constexpr std::size_t max_spooled = 256;
    static constexpr std::size_t max_waiting_bytes = 64 * 1024;

    GrblEmulator();

    void initialize(Channel& channel) override;

    // The socket server's entry: bytes from a sender, answered through `reply`.
    void write(std::string_view data, const ServerReply& reply,
               const ServerElements& elements) override;
    // Written as a pipe: handled the same, with nobody to answer but the "grbl" channel.
    using Pipe::write;
    void write(std::span<const std::uint8_t> bytes) override;

    // The settings in table order, for listings and tests.
    std::vector<std::pair<int, GrblSettingValue>> settings() const;
    std::string repr() const override { return "GRBLEmulator()"; }

private:
    // A letter's values in the order the letter occurs; nothing for an occurrence without a
    // number.
    using Words = std::map<char, std::vector<std::optional<double>>>;

    void receive(std::string_view data, const ServerReply& reply);
    bool room_for_a_line(std::size_t waiting_bytes);
    void grbl_write(std::string_view text);
    void send_answers();
    void status_report();
    void realtime(int code);
    int commandline(std::string line);
    int dollar_command(std::string_view line);
    int command(Words& words);
    int m_code(int tenths, bool& end_line);
    int g_code(int tenths, Words& words);
    void spool(Command command);
    void spool(int code);
    void home_moves();
    void move_to(double x, double y, bool cut);
    double feed_convert(double f) const;
    double feed_invert(double s) const;

    std::recursive_mutex mutex_; // one write at a time
    ChannelPtr grbl_channel_;
    ServerReply reply_;
    // The answers to the lines of one write, sent together when the write's lines are done or
    // before a line waits for room: one send rather than one a line.
    std::string answers_;
    bool gathering_answers_ = false;

    double scale_ = geom::SCENE_UNITS_PER_MM;
    double flip_x_ = 1.0;
    double flip_y_ = 1.0;
    std::optional<std::pair<double, double>> home_adjust_;
    std::optional<std::pair<double, double>> home_;
    std::optional<std::pair<double, double>> home2_;
    int move_mode_ = 0;
    bool on_mode_ = true;
    double power_ = 0.0;
    double speed_ = 0.0;
    double used_speed_ = 0.0;
    bool inverse_time_ = false; // G93 rather than G94
    bool relative_ = false;     // G91 rather than G90
    bool feed_hold_ = false;    // the sender's "!" not yet followed by "~" or a reset
    // The last commanded position in scene units, so a line naming one axis keeps the other.
    double last_x_ = 0.0;
    double last_y_ = 0.0;
    std::string buffer_;
    std::vector<std::pair<int, GrblSettingValue>> settings_;
};

// Bytes as UTF-8 text, each invalid sequence replaced by U+FFFD.
std::string decode_utf8(std::string_view bytes);

} // namespace vantrel::laser

namespace vantrel::laser {
// Registers ("module", "GRBLEmulator") on the device (a kernel, usually).
void register_grbl_emulator(Device& device);
} // namespace vantrel::laser
