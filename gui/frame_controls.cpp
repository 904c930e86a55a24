/*
 * Builds the frame's test jobs as command lists, reads small dialog answers into numbers, and
 * applies design edits to an Elemental store. transform_all and add_path parse their text first
 * and return Invalid before the store is touched. Every edit that reaches the store takes the
 * model lock. The three matrix edits also hold a BoundsDeferral while they post one matrix onto
 * each chosen element and report it through modified. add_path instead adds one new element and
 * classifies only that element.
 */
#include "gui/frame_controls.h"

#include "platform/geom/length.h"
#include "platform/geom/parse_error.h"
#include "platform/geom/path_data.h"
#include "platform/geom/scene_units.h"
#include "platform/geom/transform_parser.h"

#include <charconv>
#include <fmt/format.h>

namespace vantrel::gui {
namespace {

// (x, y) of index i of the 3 x 3 pattern.
std::pair<double, double> offset(int i) {
    // Indices 0–2 have x = 200, 3–5 have x = −200 and 6–8 have x = 0. i % 3 picks y the same way,
    // so index 0 is (200, 200) and index 8 is (0, 0).
    double x = i < 3 ? 200.0 : i < 6 ? -200.0 : 0.0;
    double y = i % 3 == 0 ? 200.0 : i % 3 == 1 ? -200.0 : 0.0;
    return {x, y};
}

// Appends eleven commands: absolute mode, rapid mode, home, laser off, then a move to (3000, 3000)
// and a 0.05 laser pulse, each run waited out.
void home_and_dot(std::vector<Command>& out) {
    out.emplace_back(COMMAND_SET_ABSOLUTE);
    out.emplace_back(COMMAND_MODE_RAPID);
    out.emplace_back(COMMAND_HOME);
    out.emplace_back(COMMAND_LASER_OFF);
    out.emplace_back(COMMAND_WAIT_FINISH);
    out.emplace_back(COMMAND_MOVE, std::vector<Value>{Value(3000), Value(3000)});
    out.emplace_back(COMMAND_WAIT_FINISH);
    out.emplace_back(COMMAND_LASER_ON);
    out.emplace_back(COMMAND_WAIT, std::vector<Value>{Value(0.05)});
    out.emplace_back(COMMAND_LASER_OFF);
    out.emplace_back(COMMAND_WAIT_FINISH);
}

void replace_all(std::string& text, std::string_view from, const std::string& to) {
    // The next search starts after the inserted text, so a replacement that itself contains `from`
    // is never replaced again.
    for (std::size_t at = text.find(from); at != std::string::npos;
         at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

} // namespace

std::vector<Command> jog_transition_job(int jog) {
    std::vector<Command> out;
    home_and_dot(out);
    // Together with the eleven commands of home_and_dot, this makes a head of twelve commands.
    out.emplace_back(COMMAND_SET_SPEED, std::vector<Value>{Value(10.0)});
    for (int q = 0; q < 8; ++q) {
        out.emplace_back(
            COMMAND_SET_DIRECTION,
            std::vector<Value>{Value(q & 1), Value(q & 2), Value(q & 3), Value((q & 3) == 0)});
        out.emplace_back(COMMAND_MODE_PROGRAM);
        // 81 triples of three commands make 243. Adding the two commands before and the seven
        // after gives 252 per q, so 12 + 8 × 252 = 2028 commands in all.
        for (int j = 0; j < 9; ++j) {
            auto [jx, jy] = offset(j);
            for (int k = 0; k < 9; ++k) {
                auto [kx, ky] = offset(k);
                out.emplace_back(COMMAND_MOVE, std::vector<Value>{Value(3000.0), Value(3000.0)});
                out.emplace_back(COMMAND_MOVE,
                                 std::vector<Value>{Value(3000 + jx), Value(3000 + jy)});
                // Each triple returns to the centre, moves to j's offset and cuts on to j's plus
                // k's. For j = k = 0 the cut ends at (3400, 3400).
                out.emplace_back(jog,
                                 std::vector<Value>{Value(3000 + jx + kx), Value(3000 + jy + ky)});
            }
        }
        out.emplace_back(COMMAND_MOVE, std::vector<Value>{Value(3000.0), Value(3000.0)});
        out.emplace_back(COMMAND_MODE_RAPID);
        out.emplace_back(COMMAND_WAIT_FINISH);
        out.emplace_back(COMMAND_LASER_ON);
        out.emplace_back(COMMAND_WAIT, std::vector<Value>{Value(0.05)});
        out.emplace_back(COMMAND_LASER_OFF);
        out.emplace_back(COMMAND_WAIT_FINISH);
    }
    return out;
}

std::vector<Command> home_and_dot_job() {
    std::vector<Command> out;
    // 25 × 11 commands, then a final home and wait, make 277.
    for (int i = 0; i < 25; ++i)
        home_and_dot(out);
    out.emplace_back(COMMAND_HOME);
    out.emplace_back(COMMAND_WAIT_FINISH);
    return out;
}

std::optional<std::int64_t> parse_fps(std::string_view answer) {
    std::int64_t value = 0;
    // from_chars takes a leading minus but no plus or spaces. Trailing text such as "60fps" and
    // values beyond int64 are refused.
    auto [end, error] = std::from_chars(answer.data(), answer.data() + answer.size(), value);
    if (error != std::errc() || end != answer.data() + answer.size() || answer.empty())
        return std::nullopt;
    // Zero or less would make the redraw interval zero or negative: every pass would redraw.
    return std::max<std::int64_t>(1, value);
}

std::optional<std::int64_t> parse_gear(std::string_view answer) {
    // Only one character from '0' to '4' passes, so "04" or " 3" is refused.
    if (answer.size() == 1 && answer[0] >= '0' && answer[0] <= '4')
        return answer[0] - '0';
    return std::nullopt;
}

EditResult transform_all(elements::Elemental& store, std::string answer, Head head,
                         double bed_width_mm, double bed_height_mm) {
    // The head position is put into the text before parsing, so the parser only ever sees numbers.
    replace_all(answer, "$x", fmt::format("{}", head.x));
    replace_all(answer, "$y", fmt::format("{}", head.y));
    geom::Matrix matrix;
    try {
        matrix = geom::parse_transform(
            answer, geom::TransformContext{geom::SCENE_UNITS_PER_INCH,
                                           bed_width_mm * geom::ROUNDED_SCENE_UNITS_PER_MM,
                                           bed_height_mm * geom::ROUNDED_SCENE_UNITS_PER_MM, 16.0});
    } catch (const geom::ParseError&) {
        return EditResult::Invalid;
    }
    // An identity transform returns before the lock is taken, leaving every element as it was.
    if (matrix.is_identity())
        return EditResult::NothingToDo;
    auto lock = elements::lock_model();
    elements::Elemental::BoundsDeferral deferral(store);
    for (const auto& e : store.elems()) {
        e->matrix.post(matrix);
        store.modified(e);
    }
    return EditResult::Applied;
}

void flip_emphasized(elements::Elemental& store, std::string_view width, double bed_width_mm) {
    auto length = geom::Length::parse(width);
    // A width that fails to parse counts as 0, which mirrors about x = 0. A percentage resolves
    // against the bed width in scene units.
    double x = length ? length->resolve(geom::SCENE_UNITS_PER_INCH,
                                        bed_width_mm * geom::SCENE_UNITS_PER_MM)
                      : 0.0;
    // Scaling by −1 about (x / 2, 0) maps x = 0 to x. With "100mm", 3937.01 units, the origin goes
    // to 3937.01.
    auto mirror = geom::Matrix::scaling(-1, 1, x / 2, 0);
    auto lock = elements::lock_model();
    elements::Elemental::BoundsDeferral deferral(store);
    for (const auto& e : store.elems({.emphasized = true})) {
        e->matrix.post(mirror);
        store.modified(e);
    }
}

EditResult add_path(elements::Elemental& store, std::string_view data) {
    geom::Path path;
    try {
        // Parsing before the lock means bad data leaves the store untouched.
        path = geom::parse_path(data);
    } catch (const geom::ParseError&) {
        return EditResult::Invalid;
    }
    auto e = elements::Element::make(std::move(path));
    e->stroke = geom::Color::from_rgb(0, 0, 255);
    auto lock = elements::lock_model();
    store.add_elem(e);
    // Only the new element is classified; elements already in the store are not.
    store.classify({e});
    return EditResult::Applied;
}

void rotary_scale(elements::Elemental& store, double sx, double sy, Head head) {
    // Scaling about the head leaves the head's own point fixed.
    auto matrix = geom::Matrix::scaling(sx, sy, head.x, head.y);
    auto lock = elements::lock_model();
    elements::Elemental::BoundsDeferral deferral(store);
    for (const auto& e : store.elems()) {
        e->matrix.post(matrix);
        store.modified(e);
    }
}

bool console_safe_path(std::string_view path) {
    // The unsigned cast lets UTF-8 bytes of 0x80 and above pass. Only bytes below 0x20, such as
    // the newline, carriage return and tab, and DEL (0x7f) are refused. An empty path is refused
    // too.
    for (char c : path)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
            return false;
    return !path.empty();
}

} // namespace vantrel::gui
