/*
 * Checks a source tree against a markdown table of rooms, where a room is a folder prefix, and the
 * rooms each one may include from. parse_rooms turns the table rows into Rooms. For each file,
 * check finds its room and computes the rooms it may reach, with a wider reach for test files. It
 * then reads the file's quoted includes and reports every include whose room is outside that
 * reach. tracked_sources supplies the file list from git, or from walking the folder when git
 * lists nothing.
 */
#include "tests/layering/layering.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>

namespace vantrel::layering {
namespace {

namespace fs = std::filesystem;

// Also strips a trailing carriage return, so tables and sources with CRLF endings parse like LF
// ones.
std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

// "`kernel/`" -> "kernel/"; "*" stays.
std::string unquote(std::string_view cell) {
    cell = trim(cell);
    if (cell.size() >= 2 && cell.front() == '`' && cell.back() == '`')
        cell = cell.substr(1, cell.size() - 2);
    return std::string(cell);
}

// The loop runs one step past the end so the last piece is emitted. "a,,b" gives "a", "" and "b";
// an empty input gives one empty piece; a trailing separator gives a trailing empty piece.
std::vector<std::string_view> split(std::string_view s, char sep) {
    std::vector<std::string_view> out;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= s.size(); ++i) {
        if (i == s.size() || s[i] == sep) {
            out.push_back(s.substr(start, i - start));
            start = i + 1;
        }
    }
    return out;
}

// "`a/`, `b/`" -> {"a/", "b/"}; an empty cell is an empty list.
std::vector<std::string> folders(std::string_view cell) {
    std::vector<std::string> list;
    // Items that are empty after trimming and unquoting are dropped, so "`a/`, " gives just "a/".
    for (std::string_view item : split(cell, ','))
        if (auto used = unquote(item); !used.empty())
            list.push_back(used);
    return list;
}

bool is_source(std::string_view path) {
    for (std::string_view ending : {".cpp", ".h", ".hpp", ".cc"})
        if (path.ends_with(ending))
            return true;
    return false;
}

// Both `_test.cpp` files and anything under a testing/ folder, at the top or nested, get a test's
// wider reach.
bool is_test(std::string_view path) {
    return path.ends_with("_test.cpp") || path.find("/testing/") != std::string_view::npos ||
           path.starts_with("testing/");
}

// "gtest/gtest.h" gives "gtest"; a path without a slash is returned whole.
std::string first_folder(std::string_view path) {
    const auto slash = path.find('/');
    return std::string(slash == std::string_view::npos ? path : path.substr(0, slash));
}

// A file that cannot be opened yields empty text, so it contributes no includes.
std::string read_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace

// This is a plain prefix match, kept exact because parse_rooms demands a trailing slash on every
// room. "kernel/elements/op.h" matches both "kernel/" and "kernel/elements/", and the longer one
// wins.
std::string Rooms::room_of(std::string_view path) const {
    std::string best;
    for (const auto& [room, list] : uses)
        if (path.starts_with(room) && room.size() > best.size())
            best = room;
    return best;
}

bool Rooms::uses_everything(const std::string& room) const {
    auto it = uses.find(room);
    return it != uses.end() &&
           std::find(it->second.begin(), it->second.end(), "*") != it->second.end();
}

// Depth-first walk with an explicit stack. A room is marked when first pushed, so cycles and
// repeated names end the walk. Names without a row of their own, such as "*", are kept but not
// expanded. In the test table, "planning/" reaches kernel/elements/, kernel/ and kernel/base/.
std::set<std::string> Rooms::reachable(const std::string& room) const {
    std::set<std::string> seen{room};
    std::vector<std::string> todo{room};
    while (!todo.empty()) {
        const std::string next = todo.back();
        todo.pop_back();
        auto it = uses.find(next);
        if (it == uses.end())
            continue;
        for (const auto& used : it->second)
            if (seen.insert(used).second)
                todo.push_back(used);
    }
    return seen;
}

// In the test table, the tests of kernel/elements/ get the room's own reach plus planning/'s
// reach. That adds planning/ itself but nothing from devices/.
std::set<std::string> Rooms::reachable_by_tests(const std::string& room) const {
    std::set<std::string> seen = reachable(room);
    if (auto it = test_uses.find(room); it != test_uses.end())
        for (const auto& used : it->second)
            seen.merge(reachable(used));
    return seen;
}

// Only lines starting with "| `" or "|`" are rows, so the header and separator lines are skipped
// silently. Every line, blank ones included, is counted for the error messages. A room listed
// twice keeps its later list.
Rooms parse_rooms(std::string_view table) {
    Rooms rooms;
    int number = 0;
    for (std::string_view line : split(table, '\n')) {
        ++number;
        line = trim(line);
        if (!line.starts_with("| `") && !line.starts_with("|`"))
            continue;
        auto cells = split(line, '|');
        // "| a | b |" splits into "", " a ", " b ", "".
        if (cells.size() < 4)
            throw std::runtime_error("layering table line " + std::to_string(number) +
                                     ": a row needs a room and its list");
        // Cell 0 is the empty text before the first bar. Cell 1 is the room and cell 2 its list.
        const std::string room = unquote(cells[1]);
        if (room.empty() || room.back() != '/')
            throw std::runtime_error("layering table line " + std::to_string(number) +
                                     ": a room is a folder ending in /");
        rooms.uses[room] = folders(cells[2]);
        // "| a | b | c |" splits into five.
        if (cells.size() >= 5)
            if (auto tests = folders(cells[3]); !tests.empty())
                rooms.test_uses[room] = std::move(tests);
    }
    if (rooms.uses.empty())
        throw std::runtime_error("layering table: no rooms");
    return rooms;
}

// Accepts spaces between '#' and "include". Angle-bracket includes and includes with an unclosed
// quote are skipped. Line numbers start at 1.
std::vector<std::pair<int, std::string>> quoted_includes(std::string_view source) {
    std::vector<std::pair<int, std::string>> out;
    int number = 0;
    for (std::string_view line : split(source, '\n')) {
        ++number;
        line = trim(line);
        if (!line.starts_with('#'))
            continue;
        line = trim(line.substr(1));
        if (!line.starts_with("include"))
            continue;
        line = trim(line.substr(7));
        if (line.size() < 2 || line.front() != '"')
            continue;
        const auto end = line.find('"', 1);
        if (end != std::string_view::npos)
            out.emplace_back(number, std::string(line.substr(1, end - 1)));
    }
    return out;
}

// Each violation records the file, the include's line (0 when the file itself is in no room), the
// include as written, and a reason.
std::vector<Violation> check(const std::filesystem::path& top,
                             const std::vector<std::string>& files, const Rooms& rooms) {
    // For the test table this set is kernel, planning, devices and app. Any include starting
    // elsewhere counts as third-party.
    std::set<std::string> project_folders;
    for (const auto& [room, list] : rooms.uses)
        project_folders.insert(first_folder(room));

    std::vector<Violation> out;
    for (const auto& file : files) {
        const std::string room = rooms.room_of(file);
        if (room.empty()) {
            out.push_back({file, 0, "", "lies in no room of the table"});
            continue;
        }
        const bool everything = rooms.uses_everything(room);
        const bool test = is_test(file);
        // Computed once per file; every include in that file is judged against the same set.
        const std::set<std::string> allowed =
            test ? rooms.reachable_by_tests(room) : rooms.reachable(room);
        for (const auto& [line, written] : quoted_includes(read_file(top / file))) {
            // Normalising resolves dots before judging, so "kernel/../devices/plotter/x.h" is
            // judged as devices/plotter/.
            const std::string include = fs::path(written).lexically_normal().generic_string();
            if (!project_folders.contains(first_folder(include)))
                continue;
            const std::string target = rooms.room_of(include);
            if (target.empty()) {
                out.push_back({file, line, written, "names no room of the table"});
                continue;
            }
            const bool testing = include.find("/testing/") != std::string::npos;
            // This runs before the reach check, so a testing header is refused in production code
            // even when its room is reachable. Only rooms marked "*" escape it.
            if (testing && !test && !everything) {
                out.push_back({file, line, written, "testing headers are for tests only"});
                continue;
            }
            if (everything || allowed.contains(target))
                continue;
            // For example: "kernel/elements/ may not use planning/".
            out.push_back({file, line, written, room + " may not use " + target});
        }
    }
    return out;
}

// Files come back in git's order or, after a walk, sorted. Either way they are relative to top
// with forward slashes.
std::vector<std::string> tracked_sources(const std::filesystem::path& top) {
    std::vector<std::string> out;
    const std::string command = "git -C '" + top.string() + "' ls-files -z 2>/dev/null";
    // The deleter closes the pipe on every path out of the function. Git's error output is
    // discarded, so a folder that is not a checkout simply yields no listing.
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    std::string listing;
    if (pipe) {
        char buffer[4096];
        std::size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, pipe.get())) > 0)
            listing.append(buffer, n);
    }
    // With -z, names are separated by NUL bytes. The empty piece after the final NUL fails
    // is_source and is dropped.
    for (std::string_view name : split(listing, '\0'))
        if (is_source(name))
            out.emplace_back(name);
    if (!out.empty())
        return out;
    // Reached when git listed no sources. Folders named build or starting with a dot are pruned
    // without being entered.
    for (auto it = fs::recursive_directory_iterator(top); it != fs::recursive_directory_iterator();
         ++it) {
        const std::string name = it->path().filename().string();
        if (it->is_directory() && (name.starts_with('.') || name == "build")) {
            it.disable_recursion_pending();
            continue;
        }
        if (it->is_regular_file() && is_source(name))
            out.push_back(fs::relative(it->path(), top).generic_string());
    }
    std::sort(out.begin(), out.end());
    return out;
}

} // namespace vantrel::layering
