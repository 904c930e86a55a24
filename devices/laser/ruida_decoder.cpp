/*
 * Decodes unscrambled Ruida command streams one command at a time. Each command becomes a trace
 * line, updates the shared DecoderState and, for memory reads, builds a reply. parse splits the
 * stream and hands each command to command, which looks up its handler in a table built once from
 * the add_* functions. That table is keyed on the command byte alone or on the command and
 * sub-command bytes together. Handlers read their arguments through Args and change state through
 * Context: move commands close the path being collected and start a new one with a move piece,
 * while cut commands append line pieces. new_path joins those pieces into one path element
 * carrying the current file name, speed, powers and colour.
 */
#include "devices/laser/ruida_decoder.h"

#include "kernel/elements/element.h"
#include "platform/geom/color.h"
#include "platform/geom/parse_error.h"
#include "platform/geom/path_data.h"

#include <algorithm>
#include <array>
#include <fmt/format.h>
#include <map>
#include <optional>
#include <set>

namespace vantrel::laser::ruida {
namespace {

// Thrown by an argument read past the end of a command; the dispatcher catches it before the
// command has changed anything, since every handler reads all its arguments first.
struct TooShort {};

// The argument bytes after the command byte, read with the 1-based positions the command
// layouts are written in (b1 is the first byte after the command byte).
class Args {
public:
    explicit Args(ByteSpan bytes)
        : bytes_(bytes) {}
    std::uint8_t byte(std::size_t i) const { return at(i, 1)[0]; }
    // Checks that positions i through i+n-1 lie inside the arguments and throws TooShort
    // otherwise; i of 0 is refused too. With 3 argument bytes, at(2, 2) returns bytes 2 and 3,
    // while at(3, 2) throws.
    ByteSpan at(std::size_t i, std::size_t n) const {
        if (i < 1 || i - 1 + n > bytes_.size())
            throw TooShort{};
        return bytes_.subspan(i - 1, n);
    }
    // Everything from position i to the end. It is empty when i is past the end, and also for i of
    // 0, where i - 1 wraps round to the largest size_t.
    ByteSpan from(std::size_t i) const {
        return i - 1 < bytes_.size() ? bytes_.subspan(i - 1) : ByteSpan{};
    }
    // Absolute values, speeds, times and u35 values take five bytes; relative values, numbers and
    // powers take two. The next argument of a layout therefore sits that many positions further
    // on.
    double abs(std::size_t i) const { return double(*decode35(at(i, 5))); }
    double rel(std::size_t i) const { return double(*decode14(at(i, 2))); }
    std::int64_t num(std::size_t i) const { return *decode14(at(i, 2)); }
    double power(std::size_t i) const { return *decode_power(at(i, 2)); }
    // The decoded number is divided by 1000, so 100000 reads as 100 mm/s; time does the same with
    // an unsigned value to give milliseconds.
    double speed(std::size_t i) const { return double(*decode35(at(i, 5))) / 1000.0; }
    double time(std::size_t i) const { return double(*decodeu35(at(i, 5))) / 1000.0; }
    std::int64_t u35(std::size_t i) const { return *decodeu35(at(i, 5)); }
    // Scene units of an absolute coordinate.
    double scene(std::size_t i) const { return abs(i) / micrometres_per_unit; }

private:
    ByteSpan bytes_;
};

// What one command does to the decoder, and the reply it sends.
struct Context {
    // s is the decoder's own state_, bound in Decoder::command, so handlers change it directly;
    // decoder is needed only for finish.
    Decoder& decoder;
    DecoderState& s;
    const DecoderSinks& sinks;
    // Stays empty unless a handler sets it. When set, Decoder::command scrambles it for the reply
    // sink and traces it with reply_description.
    std::optional<Bytes> reply;
    std::string reply_description;

    // A path that grows past the cap is finished and goes on as a new one from where the head
    // is, so a sender that never moves or ends cannot make one path take all memory.
    void piece(std::string text) {
        // At the cap, finish empties path_d through new_path. The move piece that follows then
        // goes into an empty list, so the nested piece call cannot reach the cap again.
        if (s.path_d.size() >= max_path_pieces) {
            finish();
            move_piece();
        }
        s.path_d.push_back(std::move(text));
    }
    // new_path clears the collected pieces whether or not an elements sink is set.
    void finish() { decoder.new_path(sinks); }
    // The move piece every position change of a move command leaves.
    void move_piece() {
        // Positions are kept in micrometres and divided into scene units here: x of 1000 gives
        // M39.370079, since {:f} writes six decimals.
        piece(fmt::format("M{:f},{:f}", s.at.x / micrometres_per_unit,
                          s.at.y / micrometres_per_unit));
    }
};

using Handler = std::function<std::string(Context&, const Args&)>;

// The format string is read at run time, so its placeholders must match the values given.
// Otherwise fmt throws format_error, which the dispatcher does not catch.
template <class... T> std::string format(std::string_view f, const T&... values) {
    return fmt::format(fmt::runtime(f), values...);
}

// Each factory below returns a handler that only reads arguments and formats the description. Its
// index is the argument position where the value starts.
Handler text(std::string_view description) {
    return [description](Context&, const Args&) { return std::string(description); };
}
Handler power_at(std::size_t i, std::string_view f) {
    return [=](Context&, const Args& a) { return format(f, a.power(i)); };
}
Handler time_at(std::size_t i, std::string_view f) {
    return [=](Context&, const Args& a) { return format(f, a.time(i)); };
}
Handler byte_at(std::size_t i, std::string_view f) {
    return [=](Context&, const Args& a) { return format(f, int(a.byte(i))); };
}
Handler scene_pair(std::size_t i, std::string_view f) {
    // Each absolute value takes five bytes, so the second coordinate starts five positions after
    // the first: scene_pair(2, f) reads b2..b6 and b7..b11.
    return [=](Context&, const Args& a) { return format(f, a.scene(i), a.scene(i + 5)); };
}
Handler part_scene_pair(std::string_view f) {
    return [=](Context&, const Args& a) {
        // The part byte comes first at b2, so the coordinates start at b3 and b8.
        return format(f, int(a.byte(2)), a.scene(3), a.scene(8));
    };
}
Handler seven_numbers(std::string_view f) {
    return [=](Context&, const Args& a) {
        // Seven two-byte numbers at b2, b4 up to b14, so the command needs fifteen argument bytes
        // counting the sub-command byte.
        return format(f, a.num(2), a.num(4), a.num(6), a.num(8), a.num(10), a.num(12),
                      a.num(14));
    };
}
Handler u35_pair(std::string_view f) {
    return [=](Context&, const Args& a) { return format(f, a.u35(2), a.u35(7)); };
}
// A power that sets one of the kept powers; with a part byte first when `part` is set.
Handler set_power(double DecoderState::*field, std::string_view f, bool part) {
    return [=](Context& c, const Args& a) {
        if (!part) {
            double value = a.power(2);
            // The value is stored through the member pointer, so a later new_path carries it.
            c.s.*field = value;
            return format(f, value);
        }
        // The part byte goes only into the description: every part writes the same DecoderState
        // field.
        int which = a.byte(2);
        double value = a.power(3);
        c.s.*field = value;
        return format(f, which, value);
    };
}
Handler part_power(std::string_view f) {
    return [=](Context&, const Args& a) { return format(f, int(a.byte(2)), a.power(3)); };
}
Handler layer_color(bool part) {
    return [=](Context& c, const Args& a) {
        int which = part ? a.byte(2) : 0;
        // Red is the low byte, then green, then blue: 0x0000FF gives red 255 and 0x00FF00 gives
        // green 255. The part form reads its part byte at b2 and the colour at b3.
        std::int64_t v = a.u35(part ? 3 : 2);
        c.s.color = geom::Color::from_rgb(int(v & 0xFF), int((v >> 8) & 0xFF),
                                          int((v >> 16) & 0xFF))
                        .to_text();
        // The single kept colour changes whatever part is named; the part number appears only in
        // the description.
        return part ? format("{}, Color {}", which, c.s.color) : format("Layer Color {}", c.s.color);
    };
}

// Printable ASCII as it is, every other byte as \xNN.
std::string printable(ByteSpan bytes) {
    std::string out;
    // For example, the bytes 'A' and 0x00 give A\x00.
    for (std::uint8_t b : bytes)
        if (b >= 0x20 && b < 0x7F)
            out.push_back(static_cast<char>(b));
        else
            out += fmt::format("\\x{:02x}", b);
    return out;
}

std::string named(const std::map<int, std::string_view>& names, int key) {
    auto it = names.find(key);
    // A key missing from the table gives an empty string, which Decoder::command traces as an
    // empty description.
    return it == names.end() ? std::string() : std::string(it->second);
}

std::string keypad(Context&, const Args& a) {
    // b1 is the key state and b2 the button; this command has no sub-command, so both follow the
    // command byte directly.
    const int key = a.byte(1), button = a.byte(2);
    if (key == 0x53 && button == 0)
        return "Interface Frame";
    // Key bytes other than 0x50 and 0x51 give an empty word, so a direction button then traces
    // with nothing after its name.
    const std::string word = key == 0x50 ? "Down" : key == 0x51 ? "Up" : "";
    static const std::map<int, std::string_view> with_word = {
        {2, "Interface +X {}"}, {1, "Interface -X {}"},  {3, "Interface +Y {}"},
        {4, "Interface -Y {}"}, {10, "Interface +Z {}"}, {11, "Interface -Z {}"},
        {12, "Interface +U {}"}, {13, "Interface -U {}"}, {5, "Interface Pulse {}"}};
    static const std::map<int, std::string_view> plain = {
        {17, "Interface Speed"},        {6, "Interface Start/Pause"}, {9, "Interface Stop"},
        {90, "Interface Reset"},        {15, "Interface Trace On/Off"}, {7, "Interface ESC"},
        {18, "Interface Laser Gate"},   {8, "Interface Origin"}};
    // Direction buttons take the Down/Up word. The rest have plain names, and an unknown button
    // gives an empty description.
    if (auto it = with_word.find(button); it != with_word.end())
        return format(it->second, word);
    return named(plain, button);
}

std::string home_move(Context& c, const Args& a) {
    const int axis = a.byte(1), option = a.byte(2);
    // Option 3 gives Light, 2 an empty word, 1 Light/Origin, and any other value Origin.
    const std::string word = option == 3 ? "Light" : option == 2 ? "" : option == 1 ? "Light/Origin" : "Origin";
    std::string description;
    // Axis 0x10 zeroes x and y without a finish, so the move piece that follows joins the path
    // being collected.
    if (axis == 0x10) {
        c.s.at.x = c.s.at.y = 0.0;
        description = format("Home {} XY", word);
    } else if (axis <= 0x03) {
        const double v = a.abs(3);
        static constexpr std::array<char, 4> letters = {'X', 'Y', 'Z', 'U'};
        double* field[] = {&c.s.at.x, &c.s.at.y, &c.s.at.z, &c.s.at.u};
        *field[axis] += v;
        description = format("Move {} {}: {:f} ({:f},{:f})", word, letters[std::size_t(axis)], v,
                             c.s.at.x, c.s.at.y);
    }
    // A move piece at the current head position is added whichever branch ran.
    c.move_piece();
    return description;
}

std::string memory(Context& c, const Args& a) {
    const int op = a.byte(1);
    // Op 0 reads a register named by b2 and b3, looked up with the current head position. The
    // reply echoes 0xDA 0x01 and the two register bytes before the value.
    if (op == 0x00) {
        const std::uint8_t high = a.byte(2), low = a.byte(3);
        RegisterRead r = read_register(high, low, c.s.at);
        Bytes reply = {0xDA, 0x01, high, low};
        // A number is appended as the groups encode32 gives; a text value is appended as its raw
        // bytes.
        if (const auto* number = std::get_if<std::int64_t>(&r.value)) {
            auto groups = encode32(*number);
            reply.insert(reply.end(), groups.begin(), groups.end());
            c.reply_description = format("Respond {:02x} {:02x} ({}) = {} (0x{:08x})", high, low,
                                         r.name, *number, *number);
        } else {
            const auto& text = std::get<std::string>(r.value);
            reply.insert(reply.end(), text.begin(), text.end());
            c.reply_description =
                format("Respond {:02x} {:02x} ({}) = {}", high, low, r.name,
                       printable(ByteSpan(reinterpret_cast<const std::uint8_t*>(text.data()),
                                          text.size())));
        }
        c.reply = std::move(reply);
        return format("Get {:02x} {:02x} ({})", high, low, r.name);
    }
    // Op 1 carries two five-byte values at b4 and b9; it is only described and changes no state.
    if (op == 0x01) {
        const std::uint8_t high = a.byte(2), low = a.byte(3);
        const std::int64_t first = a.u35(4), second = a.u35(9);
        const std::string name = read_register(high, low, c.s.at).name;
        return format("Set {:02x} {:02x} ({}) = {} (0x{:08x}) {} (0x{:08x})", high, low, name,
                      first, first, second, second);
    }
    // Any other op gives an empty description and no reply.
    return {};
}

// A command byte in with_sub is always dispatched on its sub-command, so a plain handler for the
// same byte would never run.
struct Table {
    std::array<Handler, 256> plain;          // commands without a sub-command
    // For example, command 0xC6 with sub-command 0x01 is keyed 0xC601.
    std::map<std::uint16_t, Handler> by_sub; // (command << 8 | sub-command)
    std::set<std::uint8_t> with_sub;

    void add(std::uint8_t command, Handler h) { plain[command] = std::move(h); }
    // Adding the same key again replaces the earlier handler.
    void add(std::uint8_t command, std::uint8_t sub, Handler h) {
        with_sub.insert(command);
        by_sub[static_cast<std::uint16_t>(command << 8 | sub)] = std::move(h);
    }
};

void add_moves(Table& t) {
    // The value is at b2 because b1 is the sub-command byte. The X position grows by it, but no
    // path piece is added.
    t.add(0x80, 0x00, [](Context& c, const Args& a) {
        const double v = a.abs(2);
        c.s.at.x += v;
        return format("Axis X Move {:f}", v);
    });
    t.add(0x80, 0x08, [](Context& c, const Args& a) {
        const double v = a.abs(2);
        c.s.at.z += v;
        return format("Axis Z Move {:f}", v);
    });
    // Move commands finish the current path before changing the head. The old path thus ends where
    // the head was, and the next one opens with an M piece at the new position.
    t.add(0x88, [](Context& c, const Args& a) {
        const double x = a.abs(1), y = a.abs(6);
        c.finish();
        c.s.at.x = x, c.s.at.y = y;
        c.move_piece();
        return format("Move Absolute ({:f}, {:f})", x, y);
    });
    t.add(0x89, [](Context& c, const Args& a) {
        const double dx = a.rel(1), dy = a.rel(3);
        c.finish();
        c.s.at.x += dx, c.s.at.y += dy;
        c.move_piece();
        return format("Move Relative ({:f}, {:f})", dx, dy);
    });
    t.add(0x8A, [](Context& c, const Args& a) {
        const double dx = a.rel(1);
        c.finish();
        c.s.at.x += dx;
        c.move_piece();
        return format("Move Horizontal Relative ({:f})", dx);
    });
    t.add(0x8B, [](Context& c, const Args& a) {
        const double dy = a.rel(1);
        c.finish();
        c.s.at.y += dy;
        c.move_piece();
        return format("Move Vertical Relative ({:f})", dy);
    });
    // These Y and U axis moves are only described; no position changes.
    t.add(0xA0, 0x00, [](Context&, const Args& a) { return format("Axis Y Move {:f}", a.abs(2)); });
    t.add(0xA0, 0x08, [](Context&, const Args& a) { return format("Axis U Move {:f}", a.abs(2)); });
    // Cut pieces are made before at is updated. For example, a cut to 2540, 5080 micrometres gives
    // L100.0000,200.0000, and the head then moves there.
    t.add(0xA8, [](Context& c, const Args& a) {
        const double x = a.abs(1), y = a.abs(6);
        c.piece(fmt::format("L{:.4f},{:.4f}", x / micrometres_per_unit, y / micrometres_per_unit));
        c.s.at.x = x, c.s.at.y = y;
        return format("Cut Absolute ({:f}, {:f})", x, y);
    });
    t.add(0xA9, [](Context& c, const Args& a) {
        const double dx = a.rel(1), dy = a.rel(3);
        c.piece(fmt::format("l{:.4f},{:.4f}", dx / micrometres_per_unit, dy / micrometres_per_unit));
        c.s.at.x += dx, c.s.at.y += dy;
        return format("Cut Relative ({:f}, {:f})", dx, dy);
    });
    t.add(0xAA, [](Context& c, const Args& a) {
        const double dx = a.rel(1);
        c.piece(fmt::format("h{:.4f}", dx / micrometres_per_unit));
        c.s.at.x += dx;
        return format("Cut Horizontal Relative ({:f})", dx);
    });
    t.add(0xAB, [](Context& c, const Args& a) {
        const double dy = a.rel(1);
        c.piece(fmt::format("v{:.4f}", dy / micrometres_per_unit));
        c.s.at.y += dy;
        return format("Cut Vertical Relative ({:f})", dy);
    });
    // Finishing here hands on the last cut shapes of the job.
    t.add(0xD7, [](Context& c, const Args&) {
        c.finish();
        return std::string("End Of File");
    });
    t.add(0xD9, home_move);
    t.add(0xA5, keypad);
}

void add_powers(Table& t) {
    // Immediate and end powers have no sub-command, so their power starts at b1.
    const std::pair<std::uint8_t, std::string_view> immediate[] = {
        {0xC7, "Imd Power 1 ({:f})"}, {0xC0, "Imd Power 2 ({:f})"}, {0xC2, "Imd Power 3 ({:f})"},
        {0xC3, "Imd Power 4 ({:f})"}, {0xC8, "End Power 1 ({:f})"}, {0xC1, "End Power 2 ({:f})"},
        {0xC4, "End Power 3 ({:f})"}, {0xC5, "End Power 4 ({:f})"}};
    for (auto [command, f] : immediate)
        t.add(command, power_at(1, f));

    // Only these power settings and their part forms are kept in DecoderState; every other power
    // command is only traced.
    t.add(0xC6, 0x01, set_power(&DecoderState::power1_min, "Power 1 min={:f}", false));
    t.add(0xC6, 0x02, set_power(&DecoderState::power1_max, "Power 1 max={:f}", false));
    t.add(0xC6, 0x21, set_power(&DecoderState::power2_min, "Power 2 min={:f}", false));
    t.add(0xC6, 0x22, set_power(&DecoderState::power2_max, "Power 2 max={:f}", false));
    t.add(0xC6, 0x31, set_power(&DecoderState::power1_min, "{}, Power 1 Min=({:f})", true));
    t.add(0xC6, 0x32, set_power(&DecoderState::power1_max, "{}, Power 1 Max=({:f})", true));
    const std::pair<std::uint8_t, std::string_view> plain[] = {
        {0x05, "Power 3 min={:f}"},      {0x06, "Power 3 max={:f}"},
        {0x07, "Power 4 min={:f}"},      {0x08, "Power 4 max={:f}"},
        {0x50, "Through Power 1 ({:f})"}, {0x51, "Through Power 2 ({:f})"},
        {0x55, "Through Power 3 ({:f})"}, {0x56, "Through Power 4 ({:f})"}};
    for (auto [sub, f] : plain)
        t.add(0xC6, sub, power_at(2, f));
    const std::pair<std::uint8_t, std::string_view> times[] = {
        {0x10, "Laser Interval {:f}ms"}, {0x11, "Add Delay {:f}ms"},
        {0x12, "Laser On Delay {:f}ms"}, {0x13, "Laser Off Delay {:f}ms"},
        {0x15, "Laser On2 {:f}ms"},      {0x16, "Laser Off2 {:f}ms"}};
    for (auto [sub, f] : times)
        t.add(0xC6, sub, time_at(2, f));
    const std::pair<std::uint8_t, std::string_view> parts[] = {
        {0x41, "{}, Power 2 Min ({:f})"}, {0x42, "{}, Power 2 Max ({:f})"},
        {0x35, "{}, Power 3 Min ({:f})"}, {0x36, "{}, Power 3 Max ({:f})"},
        {0x37, "{}, Power 4 Min ({:f})"}, {0x38, "{}, Power 4 Max ({:f})"}};
    for (auto [sub, f] : parts)
        t.add(0xC6, sub, part_power(f));
    // The laser byte is at b2, the part byte at b3, and a five-byte unsigned frequency at b4.
    t.add(0xC6, 0x60, [](Context&, const Args& a) {
        const int laser = a.byte(2), part = a.byte(3);
        return format("{}, Laser {}, Frequency ({:f})", part, laser, double(a.u35(4)));
    });

    // The cut speed of the job: the paths carry the last one set.
    t.add(0xC9, 0x02, [](Context& c, const Args& a) {
        c.s.speed = a.speed(2);
        return format("Speed Laser 1 {:f}mm/s", c.s.speed);
    });
    t.add(0xC9, 0x03, [](Context&, const Args& a) { return format("Axis Speed {:f}mm/s", a.speed(2)); });
    // The part speed also overwrites the one kept speed, whatever part it names.
    t.add(0xC9, 0x04, [](Context& c, const Args& a) {
        const int part = a.byte(2);
        c.s.speed = a.speed(3);
        return format("{}, Speed {:f}mm/s", part, c.s.speed);
    });
    t.add(0xC9, 0x05, [](Context&, const Args& a) {
        return format("Force Eng Speed {:f}mm/s", a.speed(2) / 1000.0);
    });
    t.add(0xC9, 0x06, [](Context&, const Args& a) {
        return format("Axis Move Speed {:f}mm/s", a.speed(2) / 1000.0);
    });
}

void add_layers(Table& t) {
    t.add(0xCA, 0x01, [](Context&, const Args& a) {
        static const std::map<int, std::string_view> modes = {
            {0x00, "End Layer"},        {0x01, "Work Mode 1"},      {0x02, "Work Mode 2"},
            {0x03, "Work Mode 3"},      {0x04, "Work Mode 4"},      {0x55, "Work Mode 5"},
            {0x05, "Work Mode 6"},      {0x10, "Layer Device 0"},   {0x11, "Layer Device 1"},
            {0x12, "Air Assist Off"},   {0x13, "Air Assist On"},    {0x14, "DbHead"},
            {0x30, "EnLaser2Offset 0"}, {0x31, "EnLaser2Offset 1"}};
        // A mode byte missing from the list gives an empty description.
        return named(modes, a.byte(2));
    });
    t.add(0xCA, 0x02, byte_at(2, "{}, Layer Number"));
    t.add(0xCA, 0x03, text("EnLaserTube Start"));
    t.add(0xCA, 0x04, byte_at(2, "X Sign Map {}"));
    t.add(0xCA, 0x10, byte_at(2, "EnExIO Start {}"));
    t.add(0xCA, 0x22, byte_at(2, "{}, Max Layer"));
    t.add(0xCA, 0x30, [](Context&, const Args& a) { return format("U File ID {}", a.num(2)); });
    t.add(0xCA, 0x40, byte_at(2, "ZU Map {}"));
    t.add(0xCA, 0x41, [](Context&, const Args& a) {
        return format("{}, Work Mode {}", int(a.byte(2)), int(a.byte(3)));
    });
    t.add(0xCA, 0x05, layer_color(false));
    t.add(0xCA, 0x06, layer_color(true));
}

void add_machine(Table& t) {
    // Bytes that come from the machine are only traced here.
    t.add(0xCC, text("ACK from machine"));
    t.add(0xCD, text("ERR from machine"));
    t.add(0xCE, text("Keep Alive"));
    const std::pair<std::uint8_t, std::string_view> process[] = {
        {0x00, "Start Process"},    {0x01, "Stop Process"},     {0x02, "Pause Process"},
        {0x03, "Restore Process"},  {0x10, "Ref Point Mode 2"}, {0x11, "Ref Point Mode 1"},
        {0x12, "Ref Point Mode 0"}, {0x2E, "FocusZ"}};
    for (auto [sub, d] : process)
        t.add(0xD8, sub, text(d));
    // Homing Z or U zeroes that axis without touching the path being collected.
    t.add(0xD8, 0x2C, [](Context& c, const Args&) {
        c.s.at.z = 0.0;
        return std::string("Home Z");
    });
    t.add(0xD8, 0x2D, [](Context& c, const Args&) {
        c.s.at.u = 0.0;
        return std::string("Home U");
    });
    t.add(0xE6, 0x01, text("Set Absolute"));
    t.add(0xEA, byte_at(1, "Array Start ({})"));
    t.add(0xEB, text("Array End"));
    t.add(0xF0, text("Ref Point Set"));
    // 0xDA is the only command whose handler sets a reply.
    t.add(0xDA, memory);
}

void add_layout(Table& t) {
    t.add(0xE7, 0x00, text("Block End"));
    t.add(0xE7, 0x01, [](Context& c, const Args& a) {
        std::string name;
        // The name runs from b2 to the first zero byte or the command's end, so a command with no
        // name bytes keeps an empty name. It becomes the name value of later path elements.
        for (std::uint8_t b : a.from(2)) {
            if (b == 0)
                break;
            name.push_back(static_cast<char>(b));
        }
        c.s.filename = name;
        return format("Filename: {}", name);
    });
    const std::pair<std::uint8_t, std::string_view> points[] = {
        {0x03, "Process TopLeft ({:f}, {:f})"},    {0x07, "Process BottomRight({:f}, {:f})"},
        {0x13, "Array Min Point ({:f},{:f})"},     {0x17, "Array Max Point ({:f},{:f})"},
        {0x23, "Array Add ({:f},{:f})"},           {0x50, "Document Min Point({:f}, {:f})"},
        {0x51, "Document Max Point({:f}, {:f})"}};
    for (auto [sub, f] : points)
        t.add(0xE7, sub, scene_pair(2, f));
    const std::pair<std::uint8_t, std::string_view> part_points[] = {
        {0x52, "{}, Min Point({:f}, {:f})"}, {0x53, "{}, MaxPoint({:f}, {:f})"},
        {0x61, "{}, MinPointEx({:f}, {:f})"}, {0x62, "{}, MaxPointEx({:f}, {:f})"}};
    for (auto [sub, f] : part_points)
        t.add(0xE7, sub, part_scene_pair(f));
    t.add(0xE7, 0x04, seven_numbers("Process Repeat ({}, {}, {}, {}, {}, {}, {})"));
    t.add(0xE7, 0x08, seven_numbers("Array Repeat ({}, {}, {}, {}, {}, {}, {})"));
    t.add(0xE7, 0x05, byte_at(2, "Array Direction ({})"));
    t.add(0xE7, 0x06, u35_pair("Feed Repeat ({}, {})"));
    t.add(0xE7, 0x09, [](Context&, const Args& a) { return format("Feed Length {}", a.u35(2)); });
    t.add(0xE7, 0x24, byte_at(2, "Array Mirror {}"));
    t.add(0xE7, 0x35, u35_pair("Block X Size {} {}"));
    t.add(0xE7, 0x46, text("BY Test 0x11227766"));
    t.add(0xE7, 0x54, [](Context&, const Args& a) {
        return format("Pen Offset {}: {:f}", int(a.byte(2)), a.scene(3));
    });
    t.add(0xE7, 0x55, [](Context&, const Args& a) {
        return format("Layer Offset {}: {:f}", int(a.byte(2)), a.scene(3));
    });
    t.add(0xE7, 0x60, byte_at(2, "Set Current Element Index ({})"));

    t.add(0xE8, 0x00, u35_pair("Delete Document {} {}"));
    t.add(0xE8, 0x01, [](Context&, const Args& a) { return format("Document Name {}", a.num(2)); });
    t.add(0xE8, 0x02, text("File transfer"));
    t.add(0xE8, 0x03, byte_at(2, "Select Document {}"));
    t.add(0xE8, 0x04, text("Calculate Document Time"));

    t.add(0xF1, 0x00, byte_at(2, "Element Max Index ({})"));
    t.add(0xF1, 0x01, byte_at(2, "Element Name Max Index({})"));
    t.add(0xF1, 0x02, byte_at(2, "Enable Block Cutting ({})"));
    t.add(0xF1, 0x03, scene_pair(2, "Display Offset ({:f},{:f})"));
    t.add(0xF1, 0x04, byte_at(2, "Feed Auto Calc ({})"));
    t.add(0xF1, 0x20, [](Context&, const Args& a) {
        return format("Unknown ({},{})", int(a.byte(2)), int(a.byte(3)));
    });
    t.add(0xF2, 0x00, byte_at(2, "Element Index ({})"));
    t.add(0xF2, 0x01, byte_at(2, "Element Name Index ({})"));
    t.add(0xF2, 0x02, [](Context&, const Args& a) {
        // Exactly ten bytes from b2 are read; a command with fewer is too short and gets an empty
        // description.
        return format("Element Name ({})", printable(a.at(2, 10)));
    });
    t.add(0xF2, 0x03, scene_pair(2, "Element Array Min Point ({:f},{:f})"));
    t.add(0xF2, 0x04, scene_pair(2, "Element Array Max Point ({:f},{:f})"));
    t.add(0xF2, 0x05, seven_numbers("Element Array ({}, {}, {}, {}, {}, {}, {})"));
    t.add(0xF2, 0x06, scene_pair(2, "Element Array Add ({:f},{:f})"));
    t.add(0xF2, 0x07, byte_at(2, "Element Array Mirror ({})"));
}

const Table& table() {
    // The table is built on the first call; C++ initialises a local static once even under
    // concurrent first calls, and every later call shares it.
    static const Table t = [] {
        Table built;
        add_moves(built);
        add_powers(built);
        add_layers(built);
        add_machine(built);
        add_layout(built);
        return built;
    }();
    return t;
}

// A number as the values table keeps it: always with a point or an exponent ("20.0").
std::string number_text(double value) {
    // "{}" writes the shortest form, so 20.0 prints as "20" and gets ".0", while 2.5 stays as it
    // is. 1e+20 holds an e, and inf and nan hold an n or an a, so none of these gets a suffix.
    std::string text = fmt::format("{}", value);
    if (text.find_first_of(".eEna") == std::string::npos)
        text += ".0";
    return text;
}

} // namespace

bool Decoder::known_command(std::uint8_t command) {
    const Table& t = table();
    // True for a byte with a plain handler or with any sub-command handler, even when the
    // sub-command that follows is one the table lacks.
    return t.plain[command] || t.with_sub.count(command);
}

void Decoder::parse(ByteSpan stream, const DecoderSinks& sinks) {
    if (stream.empty())
        return;
    // Bytes below 0x80 are not command bytes. The whole stream is then dropped, rather than
    // decoded from a later command byte.
    if (stream[0] < 0x80) {
        if (sinks.channel)
            sinks.channel(fmt::format("NOT A COMMAND: {}", stream[0]));
        return;
    }
    // Each command is decoded in order against the same state, so positions, powers and the open
    // path carry from command to command.
    for (const Bytes& bytes : split_commands(stream))
        command(bytes, sinks);
}

void Decoder::command(ByteSpan bytes, const DecoderSinks& sinks) {
    const Table& t = table();
    // bytes must hold at least the command byte.
    const std::uint8_t code = bytes[0];
    // Args starts after the command byte. For commands with a sub-command, b1 is therefore the
    // sub-command byte and handlers read their values from b2.
    const Args args(bytes.subspan(1));
    Context context{*this, state_, sinks, std::nullopt, {}};
    std::string description;
    const Handler* handler = nullptr;
    bool listed = true;
    // There are three outcomes. An unlisted byte is traced as "Unknown Command!". A listed byte
    // with no sub-command byte, or an unlisted sub-command, leaves handler null and the
    // description empty. Otherwise the handler's description is used.
    if (t.with_sub.count(code)) {
        if (bytes.size() > 1) {
            auto it = t.by_sub.find(static_cast<std::uint16_t>(code << 8 | bytes[1]));
            if (it != t.by_sub.end())
                handler = &it->second;
        }
    } else if (t.plain[code]) {
        handler = &t.plain[code];
    } else {
        listed = false;
    }
    if (!listed) {
        description = "Unknown Command!";
    } else if (handler) {
        try {
            description = (*handler)(context, args);
        } catch (const TooShort&) {
            description.clear();
            context.reply.reset();
        }
    }
    if (sinks.channel)
        sinks.channel(fmt::format("--> {}\t({})", hex(bytes), description));
    if (context.reply) {
        if (sinks.reply) {
            // Only the bytes sent to the reply sink are scrambled; the trace line shows the reply
            // unscrambled.
            Bytes scrambled = scramble_.swizzle(*context.reply);
            sinks.reply(std::string_view(reinterpret_cast<const char*>(scrambled.data()),
                                         scrambled.size()));
        }
        if (sinks.channel)
            sinks.channel(
                fmt::format("<-- {}     ({})", hex(*context.reply), context.reply_description));
    }
}

void Decoder::new_path(const DecoderSinks& sinks) {
    if (state_.path_d.empty())
        return;
    std::string d;
    for (const auto& piece : state_.path_d) {
        if (!d.empty())
            d.push_back(' ');
        d += piece;
    }
    // Clearing comes before the sink check, so pieces never pile up when no elements sink is set.
    state_.path_d.clear();
    if (!sinks.elements)
        return;
    geom::Path path;
    geom::parse_path_data(d, path); // the pieces are always sound path data
    // Moves alone draw nothing: a run of travel moves leaves no empty element behind.
    if (std::none_of(path.begin(), path.end(), [](const geom::Segment& s) { return geom::is_drawn(s); }))
        return;
    auto element = elements::Element::make(std::move(path));
    element->values.set("name", state_.filename);
    // The speed and powers are those in force when the path is finished, not when its pieces were
    // added, so a power set mid-path applies to the whole element.
    element->values.set("speed", number_text(state_.speed));
    element->values.set("power", number_text(state_.power1_min));
    // The order is power 1 min, power 2 min, power 1 max, power 2 max; all zero gives "(0.0, 0.0,
    // 0.0, 0.0)".
    element->values.set("power_range",
                        fmt::format("({}, {}, {}, {})", number_text(state_.power1_min),
                                    number_text(state_.power2_min), number_text(state_.power1_max),
                                    number_text(state_.power2_max)));
    // Colour text that geom::Color::parse does not accept falls back to black.
    element->stroke = geom::Color::parse(state_.color).value_or(geom::Color::from_rgb(0, 0, 0));
    sinks.elements(element);
}

} // namespace vantrel::laser::ruida
