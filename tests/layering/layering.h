#pragma once
// The layering check: reads the table of rooms and what each may use, maps a source to its
// room and judges its includes. Kept apart from the test so a small fake tree can be fed to it.
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace vantrel::layering {

struct Rooms {
    // Room folder ("kernel/elements/") -> the folders it names as usable; "*" is every room.
    std::map<std::string, std::vector<std::string>> uses;
    // Room folder -> what its tests may use beyond the room's own list: their test program
    // links more than the room's library.
    std::map<std::string, std::vector<std::string>> test_uses;

    // The room of a path relative to the tree's top: the longest room folder it lies in; empty
    // when none.
    std::string room_of(std::string_view path) const;
    // The room itself and every room reachable through the lists.
    std::set<std::string> reachable(const std::string& room) const;
    // What the room's tests may reach: the room's own reach and that of each room in its tests'
    // list.
    std::set<std::string> reachable_by_tests(const std::string& room) const;
    bool uses_everything(const std::string& room) const;
};

// Reads the rows "| `room/` | `a/`, `b/` | `c/` |" of a markdown table, the third column (what
// the room's tests also use) optional; throws std::runtime_error naming the line of a row it
// cannot read, or when there is no row at all.
Rooms parse_rooms(std::string_view table);

struct Violation {
    std::string file;
    int line = 0;
    std::string include;
    std::string reason;
};

// The quoted includes of one source and the line each is on.
std::vector<std::pair<int, std::string>> quoted_includes(std::string_view source);

// Checks every file (paths relative to `top`) and returns what breaks the table. A quoted
// include whose first folder is not the first folder of some room ("gtest/gtest.h") is a
// third-party header and is not judged; a file in no room is a violation of its own.
std::vector<Violation> check(const std::filesystem::path& top,
                             const std::vector<std::string>& files, const Rooms& rooms);

// The tracked C++ sources of a tree, from git; the tree walked (build folders and hidden ones
// skipped) when it is not a git checkout.
std::vector<std::string> tracked_sources(const std::filesystem::path& top);

} // namespace vantrel::layering
