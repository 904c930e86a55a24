/*
 * Works as a GRBL controller for G-code senders. Each write is decoded as UTF-8 and its realtime
 * characters are acted on at once; the rest joins a line buffer shared by every caller. Each
 * complete line loses its comments, is split into letter words, is turned into device-neutral
 * commands on the device's spooler, and is answered "ok" or "error:N". Modal state and the "$"
 * settings persist across lines and writes, all under one recursive mutex taken in receive. A full
 * spooler makes a line wait, or, during a feed hold, leaves it unanswered in the buffer.
 */
#include "devices/laser/grbl_emulator.h"

#include "kernel/device.h"
#include "kernel/interpreter.h"
#include "kernel/registry.h"
#include "kernel/spooler.h"
#include "kernel/state.h"
#include "platform/geom/ascii_case.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cmath>
#include <exception>
#include <fmt/format.h>

namespace vantrel::laser {
namespace {

// Sent as it stands in answer to a lone "$" line.
constexpr const char* help_line =
    "[HLP:$$ $# $G $I $N $x=val $Nx=line $J=line $SLP $C $X $H ~ ! ? ctrl-x]\r\n";

// GRBL's answers.
constexpr int ok = 0;
// Sent as "error:N": 2 for a word lacking its number and a few refused lines, 3 for a "$" line of
// the wrong form or setting, and 20 for unknown G or M codes and for any exception while a line is
// worked.
constexpr int bad_number = 2;
constexpr int bad_dollar = 3;
constexpr int unsupported = 20;

// The listing order for "$$" has 34 entries, so that answer is 34 lines before its "ok". An int64
// entry prints whole and only takes a whole value; a double entry prints with three decimals.
std::vector<std::pair<int, GrblSettingValue>> default_settings() {
    using W = std::int64_t;
    return {{0, W{10}},     {1, W{25}},     {2, W{0}},      {3, W{0}},      {4, W{0}},
            {5, W{0}},      {6, W{0}},      {10, W{255}},   {11, 0.01},     {12, 0.002},
            {13, W{0}},     {20, W{0}},     {21, W{0}},     {22, W{0}},     {23, W{0}},
            {24, 25.0},     {25, 500.0},    {26, W{250}},   {27, 1.0},      {30, W{1000}},
            {31, W{0}},     {32, W{1}},     {100, 250.0},   {101, 250.0},   {102, 250.0},
            {110, 500.0},   {111, 500.0},   {112, 500.0},   {120, 10.0},    {121, 10.0},
            {122, 10.0},    {130, 200.0},   {131, 200.0},   {132, 200.0}};
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_letter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// The length of an optional sign, digits, an optional point and digits at the start of the
// text, and whether any digit was among them.
std::pair<std::size_t, bool> number_span(std::string_view text) {
    // Worked: "-12.5x" gives length 5 with digits, while "-." gives length 2 without any, which
    // callers treat as no number. No exponent is read.
    std::size_t i = 0;
    if (i < text.size() && (text[i] == '-' || text[i] == '+'))
        ++i;
    bool digits = false;
    while (i < text.size() && is_digit(text[i]))
        ++i, digits = true;
    if (i < text.size() && text[i] == '.') {
        ++i;
        while (i < text.size() && is_digit(text[i]))
            ++i, digits = true;
    }
    return {i, digits};
}

std::optional<double> parse_real(std::string_view text) {
    // std::from_chars takes no leading '+', so one is dropped here. The whole text must be read
    // and the value must be finite: a 1 followed by 400 nines is out of range and yields nothing,
    // which a move then reads as 0.
    if (!text.empty() && text.front() == '+')
        text.remove_prefix(1);
    double value = 0;
    auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || ptr != text.data() + text.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

std::string trim_cr(std::string_view line) {
    // Only carriage returns are trimmed, so "G0 X1\r" from a CRLF sender becomes "G0 X1". Spaces
    // stay for the word parser to skip.
    while (!line.empty() && line.front() == '\r')
        line.remove_prefix(1);
    while (!line.empty() && line.back() == '\r')
        line.remove_suffix(1);
    return std::string(line);
}

// G and M values as tenths (281 for 28.1), so the tables compare whole numbers; nothing for a
// value that is not a whole number of tenths.
std::optional<int> tenths(double value) {
    // Worked: 28.1 scales to about 281, within 1e-6, so the result is 281; 28.15 scales to 281.5
    // and yields nothing. Magnitudes past a million tenths are refused before the int cast.
    double scaled = value * 10.0;
    double rounded = std::round(scaled);
    if (std::abs(scaled - rounded) > 1e-6 || std::abs(rounded) > 1e6)
        return std::nullopt;
    return static_cast<int>(rounded);
}

// Takes the first value of a letter off its list: nothing when the letter is absent.
std::optional<std::optional<double>> consume(std::map<char, std::vector<std::optional<double>>>& words,
                                             char letter) {
    // The outer optional is empty when the letter is absent, and the inner one when the letter was
    // written without a number. An emptied list removes the letter, so later contains() checks see
    // it gone.
    auto it = words.find(letter);
    if (it == words.end() || it->second.empty())
        return std::nullopt;
    auto value = it->second.front();
    it->second.erase(it->second.begin());
    if (it->second.empty())
        words.erase(it);
    return value;
}

} // namespace

std::string decode_utf8(std::string_view bytes) {
    constexpr std::string_view replacement = "\xEF\xBF\xBD";
    std::string out;
    out.reserve(bytes.size());
    std::size_t i = 0;
    while (i < bytes.size()) {
        auto b = static_cast<unsigned char>(bytes[i]);
        if (b < 0x80) {
            out += static_cast<char>(b);
            ++i;
            continue;
        }
        // Lead bytes C2-DF, E0-EF and F0-F4 start 2-, 3- and 4-byte sequences and supply their
        // payload bits. Any other byte of 0x80 or above leaves length 0 and is replaced.
        std::size_t length = 0;
        std::uint32_t code = 0;
        std::uint32_t minimum = 0;
        if (b >= 0xC2 && b <= 0xDF)
            length = 2, code = b & 0x1F, minimum = 0x80;
        else if (b >= 0xE0 && b <= 0xEF)
            length = 3, code = b & 0x0F, minimum = 0x800;
        else if (b >= 0xF0 && b <= 0xF4)
            length = 4, code = b & 0x07, minimum = 0x10000;
        std::size_t taken = 1;
        bool valid = length != 0;
        while (valid && taken < length) {
            if (i + taken >= bytes.size() ||
                (static_cast<unsigned char>(bytes[i + taken]) & 0xC0) != 0x80) {
                valid = false;
                break;
            }
            code = (code << 6) | (static_cast<unsigned char>(bytes[i + taken]) & 0x3F);
            ++taken;
        }
        // Overlong forms below the length's minimum, values past U+10FFFF and surrogates are
        // refused even when well formed: "\xed\xa0\x80" decodes to 0xD800 and becomes one
        // replacement.
        if (valid && (code < minimum || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)))
            valid = false;
        if (valid)
            out.append(bytes.substr(i, length));
        else
            out.append(replacement);
        // An invalid sequence skips only the bytes already checked, so the byte that broke it is
        // read again as a new start. For example, "a\xc3" gives "a" and one replacement.
        i += valid ? length : taken;
    }
    return out;
}

GrblEmulator::GrblEmulator()
    : settings_(default_settings()) {}

void GrblEmulator::initialize(Channel&) {
    if (auto* dev = device())
        grbl_channel_ = dev->channel_open("grbl");
}

void GrblEmulator::write(std::string_view data, const ServerReply& reply,
                         const ServerElements&) {
    receive(data, reply);
}

void GrblEmulator::write(std::span<const std::uint8_t> bytes) {
    // An empty reply routes every answer of this write to the "grbl" channel.
    receive(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), {});
}

std::vector<std::pair<int, GrblSettingValue>> GrblEmulator::settings() const {
    std::lock_guard lock(const_cast<std::recursive_mutex&>(mutex_));
    return settings_;
}

// While receive works lines with a reply, answers collect in answers_. A reply outside that, such
// as the status report for "?", is sent at once. With no reply, answers go to the "grbl" channel;
// with neither, they are dropped.
void GrblEmulator::grbl_write(std::string_view text) {
    // A peer's answers are shown by its server, in brief; the channel is the only reader of
    // answers to bytes written as a pipe.
    if (reply_ && gathering_answers_)
        answers_ += text;
    else if (reply_)
        reply_(text);
    else if (grbl_channel_)
        (*grbl_channel_)(text);
}

void GrblEmulator::receive(std::string_view data, const ServerReply& reply) {
    std::lock_guard lock(mutex_);
    // Each write replaces the reply, so lines left waiting by an earlier write are answered to
    // whoever wrote last.
    reply_ = reply;
    std::string text = decode_utf8(data);
    // Realtime characters act wherever they stand, even inside a line being typed.
    for (auto [c, code] : {std::pair{'?', REALTIME_STATUS}, std::pair{'~', REALTIME_RESUME},
                           std::pair{'!', REALTIME_PAUSE}, std::pair{'\x18', REALTIME_RESET}}) {
        if (text.find(c) == std::string::npos)
            continue;
        std::erase(text, c);
        realtime(code);
    }
    for (char c : text) {
        if (c != '\b') {
            buffer_ += c;
            continue;
        }
        // A backspace never reaches into a finished line; with the buffer empty or ending in a
        // newline it is ignored. Worked: "G0 X1\b2\n" becomes "G0 X2".
        if (buffer_.empty() || buffer_.back() == '\n')
            continue;
        // A whole character goes, not the last byte of one.
        while (!buffer_.empty() && (static_cast<unsigned char>(buffer_.back()) & 0xC0) == 0x80)
            buffer_.pop_back();
        if (!buffer_.empty())
            buffer_.pop_back();
    }
    // start marks the first byte not yet worked; everything before it is erased after the loop.
    std::size_t start = 0;
    gathering_answers_ = true;
    for (auto end = buffer_.find('\n'); end != std::string::npos;
         end = buffer_.find('\n', start)) {
        // The size counts this line and all after it. A false return stops the loop with this line
        // still in buffer_, to be answered by a later write.
        if (!room_for_a_line(buffer_.size() - start))
            break; // the rest waits, unanswered, for the sender's resume
        std::string line = trim_cr(std::string_view(buffer_).substr(start, end - start));
        start = end + 1;
        int result = ok;
        try {
            result = commandline(std::move(line));
        } catch (const std::exception&) {
            // Nothing a sender writes may end its connection.
            result = unsupported;
        }
        grbl_write(result == ok ? std::string("ok\r\n") : fmt::format("error:{}\r\n", result));
    }
    // Gathered answers go out as one reply before gathering stops. An unfinished tail such as "G0
    // X" stays in buffer_ for the next write.
    send_answers();
    gathering_answers_ = false;
    buffer_.erase(0, start);
}

void GrblEmulator::send_answers() {
    if (answers_.empty())
        return;
    const std::string text = std::move(answers_);
    answers_.clear();
    if (reply_)
        reply_(text);
}

bool GrblEmulator::room_for_a_line(std::size_t waiting_bytes) {
    Device* dev = device();
    auto spooler = dev ? spooler_of(*dev) : nullptr;
    if (!spooler)
        return true;
    while (spooler->size() >= max_spooled) {
        // Only a hold with under 64 KiB waiting leaves the line unanswered; past that, the write
        // waits here like any other.
        if (feed_hold_ && waiting_bytes < max_waiting_bytes)
            return false;
        if (dev->state.load() == STATE_TERMINATE)
            return true; // nothing works the queue off any more; the device drops it
        send_answers();  // the lines before are answered while this one waits
        // Waits up to 100 ms, then checks the bound, the hold and the device state again.
        spooler->wait_for_room(max_spooled, std::chrono::milliseconds(100));
    }
    return true;
}

// Pause and resume only change feed_hold_, which room_for_a_line reads. A reset also erases
// buffer_ up to its last newline but keeps an unfinished line. A "?" is answered here and never
// reaches the interpreter; every other code is passed on to it when one exists.
void GrblEmulator::realtime(int code) {
    if (code == REALTIME_PAUSE)
        feed_hold_ = true;
    else if (code == REALTIME_RESUME || code == REALTIME_RESET)
        feed_hold_ = false;
    // Lines a hold left waiting are part of the job a reset ends: none of them may move the
    // machine afterwards.
    if (code == REALTIME_RESET)
        if (auto last = buffer_.rfind('\n'); last != std::string::npos)
            buffer_.erase(0, last + 1);
    if (code == REALTIME_STATUS)
        return status_report();
    if (auto* dev = device())
        if (auto interpreter = interpreter_of(*dev))
            interpreter->realtime_command(code);
}

void GrblEmulator::status_report() {
    double x = 0, y = 0, speed = 0;
    std::int64_t power = 0;
    bool idle = true;
    if (auto* dev = device())
        if (auto interpreter = interpreter_of(*dev)) {
            x = interpreter->current_x().to_real().value_or(0.0);
            y = interpreter->current_y().to_real().value_or(0.0);
            speed = interpreter->speed.load();
            power = static_cast<std::int64_t>(interpreter->power.load());
            // Reports Idle only while the interpreter is in rapid mode, and Busy in any other
            // mode.
            idle = interpreter->mode.load() == INTERPRETER_STATE_RAPID;
        }
    // Positions return to the sender's units by dividing by scale_, and the feed returns to units
    // per minute through feed_invert. Z is always 0.
    grbl_write(fmt::format("<{}|MPos:{:f},{:f},{:f}|FS:{:f},{}>\r\n", idle ? "Idle" : "Busy",
                           x / scale_, y / scale_, 0.0, feed_invert(speed), power));
}

int GrblEmulator::commandline(std::string line) {
    // Comments: "(" to ")" (an open one runs to the end), then ";" to the end.
    for (auto open = line.find('('); open != std::string::npos; open = line.find('(', open)) {
        auto close = line.find(')', open);
        line.erase(open, close == std::string::npos ? std::string::npos : close - open + 1);
    }
    if (auto semicolon = line.find(';'); semicolon != std::string::npos)
        line.erase(semicolon);
    if (line.starts_with('$'))
        return dollar_command(line);
    if (line.starts_with("cat"))
        return bad_number;
    Words words;
    std::string_view rest = line;
    // Every letter starts a word and is lowercased. Bytes before the first letter are skipped, and
    // each word's part runs up to the next letter.
    while (!rest.empty()) {
        if (!is_letter(rest.front())) {
            rest.remove_prefix(1);
            continue;
        }
        char letter = geom::ascii_lower(rest.front());
        rest.remove_prefix(1);
        std::size_t next = 0;
        while (next < rest.size() && !is_letter(rest[next]))
            ++next;
        std::string_view part = rest.substr(0, next);
        rest.remove_prefix(next);
        // The first number in the part is the word's value.
        std::optional<double> value;
        for (std::size_t i = 0; i < part.size(); ++i) {
            if (part[i] == ' ' || part[i] == '\t')
                continue;
            // Only the first non-blank position is tried. "X- 5" has the part "- 5", whose span
            // "-" has no digit, so X gets no value and a move reads it as 0.
            auto [length, digits] = number_span(part.substr(i));
            if (digits)
                value = parse_real(part.substr(i, length));
            break;
        }
        words[letter].push_back(value);
    }
    return command(words);
}

// Only "$", "$$" and "$H" are recognised as whole text. Anything else must be "$<digits>=<number>"
// naming a setting in the table, so "$G" or "$99=1" is answered error:3.
int GrblEmulator::dollar_command(std::string_view line) {
    if (line == "$") {
        grbl_write(help_line);
        return ok;
    }
    if (line == "$$") {
        for (const auto& [number, value] : settings_) {
            if (const auto* whole = std::get_if<std::int64_t>(&value))
                grbl_write(fmt::format("${}={}\r\n", number, *whole));
            else
                grbl_write(fmt::format("${}={:.3f}\r\n", number, std::get<double>(value)));
        }
        return ok;
    }
    if (line == "$H") {
        // This spools HOME without first switching to rapid mode, unlike the G28 codes, and sets
        // the last position to 0,0.
        spool(COMMAND_HOME);
        last_x_ = last_y_ = 0;
        home_moves();
        return ok;
    }
    std::string_view body = line.substr(1);
    std::size_t digits = 0;
    while (digits < body.size() && is_digit(body[digits]))
        ++digits;
    if (digits == 0 || digits >= body.size() || body[digits] != '=')
        return bad_dollar;
    std::string_view text = body.substr(digits + 1);
    auto [length, has_digits] = number_span(text);
    if (!has_digits || length != text.size())
        return bad_dollar;
    int number = 0;
    auto [p, e] = std::from_chars(body.data(), body.data() + digits, number);
    auto setting = std::find_if(settings_.begin(), settings_.end(),
                                [&](const auto& entry) { return entry.first == number; });
    if (e != std::errc() || setting == settings_.end())
        return bad_dollar;
    // A value that does not fit the setting's kind leaves it as it was.
    if (std::holds_alternative<std::int64_t>(setting->second)) {
        // Worked: "$1=2.5" passes the number check above, but from_chars stops at the point, so
        // setting 1 stays 25 and error:2 is answered.
        std::string_view whole = text.starts_with('+') ? text.substr(1) : text;
        std::int64_t value = 0;
        auto [ptr, ec] = std::from_chars(whole.data(), whole.data() + whole.size(), value);
        if (ec != std::errc() || ptr != whole.data() + whole.size())
            return bad_number;
        setting->second = value;
    } else {
        auto value = parse_real(text);
        if (!value)
            return bad_number;
        setting->second = *value;
    }
    return ok;
}

int GrblEmulator::command(Words& words) {
    // Words are worked in a fixed order (M, G, F, S, then the move), whatever their order in the
    // line. M and G lists are erased before their codes run, and G codes may consume P, L, X and
    // Y, so those never reach the move.
    if (auto it = words.find('m'); it != words.end()) {
        auto values = it->second;
        words.erase(it);
        for (const auto& value : values) {
            // An M without a number is error:20, while a G without one is error:2.
            auto code = value ? tenths(*value) : std::nullopt;
            if (!code)
                return unsupported;
            bool end_line = false;
            // M2 or M30 returns ok at once, so "M2 G0 X5" spools nothing after it.
            if (int result = m_code(*code, end_line); result != ok || end_line)
                return result;
        }
    }
    if (auto it = words.find('g'); it != words.end()) {
        auto values = it->second;
        words.erase(it);
        for (const auto& value : values) {
            if (!value)
                return bad_number;
            auto code = tenths(*value);
            if (!code)
                return unsupported;
            if (int result = g_code(*code, words); result != ok)
                return result;
        }
    }
    if (auto it = words.find('f'); it != words.end()) {
        for (const auto& value : it->second) {
            if (!value)
                return bad_number;
            // With several F words, the last one's converted speed stands. A move spools it only
            // when a cut needs it.
            speed_ = feed_convert(*value);
        }
    }
    if (auto it = words.find('s'); it != words.end()) {
        for (const auto& value : it->second) {
            if (!value)
                return bad_number;
            double power = *value;
            // Power in (0, 1] is read as a fraction of 1000, so S0.5 becomes 500. Every S spools
            // its own SET_POWER, even when unchanged.
            if (power > 0 && power <= 1)
                power *= 1000.0;
            power_ = power;
            spool(Command(COMMAND_SET_POWER, {Value(power_)}));
        }
    }
    auto x_word = words.find('x');
    auto y_word = words.find('y');
    // A line with neither X nor Y spools no motion, and only each axis's first value is used.
    if (x_word == words.end() && y_word == words.end())
        return ok;
    // In absolute mode a missing axis stays where it was; in incremental mode it moves by 0.
    double x = relative_ ? 0.0 : last_x_;
    double y = relative_ ? 0.0 : last_y_;
    // Each axis is scaled to scene units and flipped. As the tests show, X10 in mm mode gives
    // 393.701 and X1 in inch mode gives 1000.
    if (x_word != words.end())
        x = x_word->second.front().value_or(0.0) * scale_ * flip_x_;
    if (y_word != words.end())
        y = y_word->second.front().value_or(0.0) * scale_ * flip_y_;
    if (relative_) {
        last_x_ += x;
        last_y_ += y;
    } else {
        last_x_ = x;
        last_y_ = y;
    }
    // Program mode is spooled before every move. G0 or zero power makes a plain move; otherwise
    // G1, G2 and G3 all cut a straight line. Worked: "G21 G1 X10 Y5 F600 S0.5" spools SET_POWER
    // 500, program mode, SET_SPEED 10 and CUT(393.701, 196.8505).
    spool(COMMAND_MODE_PROGRAM);
    if (move_mode_ == 0 || power_ == 0) {
        spool(Command(COMMAND_MOVE, {Value(x), Value(y)}));
        return ok;
    }
    // used_speed_ starts at 0, so a nonzero speed is spooled before the first cut and again only
    // when it changes.
    if (speed_ != used_speed_) {
        spool(Command(COMMAND_SET_SPEED, {Value(speed_)}));
        used_speed_ = speed_;
    }
    spool(Command(COMMAND_CUT, {Value(x), Value(y)}));
    return ok;
}

int GrblEmulator::m_code(int tenths, bool& end_line) {
    switch (tenths) {
    // M0 and M1 switch to rapid mode and wait for the spooled work to finish.
    case 0:
    case 10:
        spool(COMMAND_MODE_RAPID);
        spool(COMMAND_WAIT_FINISH);
        return ok;
    case 20:
    case 300:
        end_line = true;
        return ok;
    // M3 and M4 only set on_mode_; nothing is spooled until power and a move follow.
    case 30:
    case 40:
        on_mode_ = true;
        return ok;
    case 50:
        on_mode_ = false;
        spool(COMMAND_LASER_OFF);
        return ok;
    case 80:
    case 90:
        spool(Command(COMMAND_SIGNAL, {Value("coolant"), Value(tenths == 80)}));
        return ok;
    case 70:
    case 560:
    case 9110:
    case 9120:
        return ok;
    default:
        return unsupported;
    }
}

int GrblEmulator::g_code(int tenths, Words& words) {
    // A position stored or moved to by the homing codes, in scene units like X and Y.
    auto stored_position = [&]() -> std::optional<std::pair<double, double>> {
        // A stored position needs both X and Y, and it consumes them using the current scale_ and
        // flips. In mm mode, "G28.1 X10 Y0" stores 393.701, 0.
        if (!words.contains('x') || !words.contains('y'))
            return std::nullopt;
        double x = consume(words, 'x')->value_or(0.0) * scale_ * flip_x_;
        double y = consume(words, 'y')->value_or(0.0) * scale_ * flip_y_;
        return std::pair{x, y};
    };
    // Homing spools rapid mode and HOME, resets the last position to 0,0, then applies any home
    // adjustment.
    auto go_home = [&] {
        spool(COMMAND_MODE_RAPID);
        spool(COMMAND_HOME);
        last_x_ = last_y_ = 0;
        home_moves();
    };
    auto move_home = [&](const std::optional<std::pair<double, double>>& position) {
        if (position) {
            spool(Command(COMMAND_MOVE, {Value(position->first), Value(position->second)}));
            last_x_ = position->first;
            last_y_ = position->second;
        }
    };
    switch (tenths) {
    case 0:
    case 10:
    case 20:
    case 30:
        // move_mode_ becomes 0 to 3, and only 0 makes plain moves.
        move_mode_ = tenths / 10;
        return ok;
    case 40: {
        double seconds = 0;
        auto p = consume(words, 'p');
        auto s = consume(words, 's');
        // A P or S without a number is error:2. P is in milliseconds and S in seconds, with S
        // winning when both are given: "G4 P500" waits 0.5 s.
        if ((p && !*p) || (s && !*s))
            return bad_number;
        if (p)
            seconds = **p / 1000.0;
        if (s)
            seconds = **s;
        spool(COMMAND_MODE_RAPID);
        spool(Command(COMMAND_WAIT, {Value(seconds)}));
        return ok;
    }
    case 100:
        consume(words, 'l');
        return ok;
    case 170:
        return ok;
    case 180:
    case 190:
        return bad_number;
    // A unit change also scales the X and Y of the same line, since G codes run before the move is
    // worked.
    case 200:
    case 700:
        scale_ = geom::SCENE_UNITS_PER_INCH;
        return ok;
    case 210:
    case 710:
        scale_ = geom::SCENE_UNITS_PER_MM;
        return ok;
    case 280:
        go_home();
        move_home(home_);
        return ok;
    case 281:
        if (auto position = stored_position())
            home_ = position;
        return ok;
    case 282:
        go_home();
        return ok;
    // Each axis given gets its own move with the other coordinate at 0, X first.
    case 283: {
        go_home();
        if (auto x = consume(words, 'x'))
            move_home(std::pair{x->value_or(0.0) * scale_ * flip_x_, 0.0});
        if (auto y = consume(words, 'y'))
            move_home(std::pair{0.0, y->value_or(0.0) * scale_ * flip_y_});
        return ok;
    }
    case 300:
        consume(words, 'p');
        go_home();
        move_home(home2_);
        return ok;
    case 301:
        if (auto position = stored_position())
            home2_ = position;
        return ok;
    case 381: case 382: case 383: case 384: case 385: case 400: case 431: case 490:
    case 530: case 540: case 550: case 560: case 570: case 580: case 590: case 610:
    case 800: case 911: case 920: case 921:
        return ok;
    // The mode is kept here for the move arithmetic and is also spooled for the device.
    case 900:
        relative_ = false;
        spool(COMMAND_SET_ABSOLUTE);
        return ok;
    case 910:
        relative_ = true;
        spool(COMMAND_SET_INCREMENTAL);
        return ok;
    case 930:
        inverse_time_ = true;
        return ok;
    case 940:
        inverse_time_ = false;
        return ok;
    default:
        return unsupported;
    }
}

// When home_adjust_ holds a position, homing ends with a rapid move there, which becomes the last
// position.
void GrblEmulator::home_moves() {
    if (!home_adjust_)
        return;
    spool(COMMAND_MODE_RAPID);
    spool(Command(COMMAND_MOVE, {Value(home_adjust_->first), Value(home_adjust_->second)}));
    last_x_ = home_adjust_->first;
    last_y_ = home_adjust_->second;
}

// Feeds in mm/s from the sender's units per minute (G94) or inverse time (G93).
double GrblEmulator::feed_convert(double f) const {
    // mm_per_unit is 1 in mm mode and the millimetres in an inch in inch mode. Worked: F600 in mm
    // mode is 600/60 = 10 mm/s. In inverse time, F0 gives 0 rather than dividing by zero.
    double mm_per_unit = scale_ / geom::SCENE_UNITS_PER_MM;
    if (inverse_time_)
        return f == 0 ? 0.0 : 60.0 / f * mm_per_unit;
    return f * mm_per_unit / 60.0;
}

double GrblEmulator::feed_invert(double s) const {
    // This undoes feed_convert for status reports, so 10 mm/s in mm mode reads back as 600.
    double mm_per_unit = scale_ / geom::SCENE_UNITS_PER_MM;
    if (inverse_time_)
        return s == 0 ? 0.0 : 60.0 / s / mm_per_unit;
    return s * 60.0 / mm_per_unit;
}

void GrblEmulator::spool(Command command) {
    // With no device or spooler, the command is dropped without error.
    if (auto* dev = device())
        if (auto spooler = spooler_of(*dev))
            spooler->job(std::move(command));
}

void GrblEmulator::spool(int code) { spool(Command(code)); }

void register_grbl_emulator(Device& device) {
    device.register_module(GrblEmulator::registry_name,
                           class_entry<GrblEmulator>(GrblEmulator::registry_name));
}

} // namespace vantrel::laser
