/*
 * Exercises Preferences against an in-memory store: the order in which setting picks a value, the
 * encodings flush writes and reads back, run-only holds, stores found late, unreadable entries,
 * typed handles, derived groups and object loading. It also covers MemoryStore's group and entry
 * bookkeeping, typed parsing of stored text, boolean conversion of held values, concurrent
 * attribute access, and the range and duration checks of DeviceSetting. Most tests build a kernel
 * root with device "1" below it, so stored paths begin with "1/".
 */
#include "kernel/base/textform.h"
#include "kernel/device_setting.h"
#include "kernel/memory_store.h"
#include "kernel/preferences.h"
#include "kernel/run_only_values.h"

#include <chrono>
#include <cmath>
#include <gtest/gtest.h>
#include <thread>

namespace vantrel {
namespace {

// A kernel (the root, holding the store) and device 1 finding the store through it.
struct Settings {
    std::shared_ptr<MemoryStore> store = std::make_shared<MemoryStore>();
    std::vector<std::string> warnings;
    Preferences kernel;
    // The device is given no store; each test relies on it finding the kernel's store through its
    // root on first use.
    Preferences device{nullptr, "1", &kernel};

    // Passing false leaves the kernel without a store, so a test can install one later and watch
    // the device pick it up.
    explicit Settings(bool with_store = true) {
        // Collects the store's warning lines, so tests can count them and check that they name the
        // offending entry.
        store->set_warning_sink([this](std::string_view line) { warnings.emplace_back(line); });
        if (with_store)
            kernel.set_config(store);
    }
};

TEST(Preferences, SettingTakesExistingValueThenStoreThenDefaultThenZero) {
    struct Row {
        const char* name;
        bool with_store;
        std::vector<std::pair<std::string, std::string>> stored;
        ValueType type;
        std::string key;
        Value dflt;
        Value expected;
    };
    // Each row traces one branch: "2/bed_width" belongs to device 2, so device 1 takes 310; "_tmp"
    // ignores the stored text; "-1" as a colour wraps to 0xFFFFFFFF; a missing entry with no
    // default gives the type's zero only when a store exists.
    const Row rows[] = {
        {"no store: the default", false, {}, ValueType::Int, "bed_width", 310, 310},
        {"no store and no default: nothing", false, {}, ValueType::Int, "language", {}, {}},
        {"stored entry wins over the default",
         true,
         {{"1/bed_width", "280"}},
         ValueType::Int,
         "bed_width",
         310,
         280},
        {"missing entry without default: zero", true, {}, ValueType::Int, "language", {}, 0},
        {"missing real without default: 0.0", true, {}, ValueType::Real, "speed", {}, 0.0},
        {"missing text without default: empty", true, {}, ValueType::Text, "label", {}, ""},
        {"missing bool without default: false", true, {}, ValueType::Bool, "autohome", {}, false},
        {"missing colour without default: colour 0",
         true,
         {},
         ValueType::Color,
         "tint",
         {},
         Color{0}},
        {"another device's entry is not ours",
         true,
         {{"2/bed_width", "280"}},
         ValueType::Int,
         "bed_width",
         310,
         310},
        {"private key never reads the store",
         true,
         {{"1/_tmp", "stored"}},
         ValueType::Text,
         "_tmp",
         "x",
         "x"},
        {"private key without default: nothing",
         true,
         {{"1/_tmp", "stored"}},
         ValueType::Text,
         "_tmp",
         {},
         {}},
        {"stored 1 is true", true, {{"1/autohome", "1"}}, ValueType::Bool, "autohome", false, true},
        {"colour above 2^31",
         true,
         {{"1/tint", "4279312947"}},
         ValueType::Color,
         "tint",
         {},
         Color{0xFF112233}},
        {"colour written as a signed 32-bit number",
         true,
         {{"1/tint", "-1"}},
         ValueType::Color,
         "tint",
         {},
         Color{0xFFFFFFFF}},
    };
    for (const auto& row : rows) {
        // A fresh fixture per row keeps a cached store or a filled attribute from one row out of
        // the next.
        Settings s(row.with_store);
        for (const auto& [path, text] : row.stored)
            s.store->write_text(path, text);
        EXPECT_EQ(s.device.setting(row.type, row.key, row.dflt), row.expected) << row.name;
        // The value returned must also have become the attribute, since the attribute is what
        // later reads use.
        EXPECT_EQ(s.device.get_attr(row.key), row.expected) << row.name;
    }
}

TEST(Preferences, AValueThatExistsIsNeverReplaced) {
    Settings s;
    s.store->write_text("1/bed_width", "280");
    EXPECT_EQ(s.device.setting(ValueType::Int, "bed_width", 310), Value(280));
    // The second default, 300, is ignored: the attribute already holds 280 from the first
    // registration.
    EXPECT_EQ(s.device.setting(ValueType::Int, "bed_width", 300), Value(280));

    // Set by the owner before registering: wins over the store, even with another type.
    s.store->write_text("1/angle_value", "0.5");
    s.device.set_attr("angle_value", "0.38");
    // The text "0.38" is returned as text even though Real was asked, because an existing value is
    // returned without conversion.
    EXPECT_EQ(s.device.setting(ValueType::Real, "angle_value", 1.0), Value("0.38"));

    // An attribute that exists but holds nothing (set_attrib_keys) still reads the store.
    s.device.set_attrib_keys();
    // set_attrib_keys skips bed_width, which already holds 280, so its value survives.
    EXPECT_EQ(s.device.get_attr("bed_width"), Value(280));
    s.store->write_text("1/speed", "12.5");
    s.device.set_attrib_keys();
    // The new entry arrives as an attribute holding nothing, and setting below still reads 12.5
    // from the store instead of using 1.0.
    ASSERT_EQ(s.device.get_attr("speed"), Value());
    EXPECT_EQ(s.device.setting(ValueType::Real, "speed", 1.0), Value(12.5));
}

TEST(Preferences, FlushWritesPublicValuesInTheirEncodings) {
    Settings s;
    s.device.setting(ValueType::Bool, "autohome", true);
    s.device.setting(ValueType::Bool, "rotary", false);
    s.device.setting(ValueType::Int, "bed_width", 280);
    s.device.setting(ValueType::Real, "speed", 600.0);
    s.device.setting(ValueType::Real, "step", 0.1);
    s.device.setting(ValueType::Text, "label", "a=b [c]");
    s.device.setting(ValueType::Color, "tint", Color{0xFF112233});
    s.device.setting(ValueType::Text, "_tmp", "x");
    // flush walks every attribute, so a value never registered with setting is written too.
    s.device.set_attr("unregistered", 7);
    // A list has no setting type, and an empty value has none either, so flush skips both; the
    // absent checks below confirm it.
    s.device.set_attr("points", Value::list({1, 2}));
    s.device.set_attr("nothing", Value());
    s.device.flush();

    // Booleans come out as 1 and 0, the colour as its unsigned packed integer, and reals keep a
    // decimal point even when whole, as in "600.0".
    const std::pair<const char*, const char*> stored[] = {
        {"1/autohome", "1"},      {"1/rotary", "0"},       {"1/bed_width", "280"},
        {"1/speed", "600.0"},     {"1/step", "0.1"},       {"1/label", "a=b [c]"},
        {"1/tint", "4279312947"}, {"1/unregistered", "7"},
    };
    for (const auto& [path, text] : stored)
        EXPECT_EQ(s.store->read_text(path), text) << path;
    for (const char* absent : {"1/_tmp", "1/points", "1/nothing"})
        EXPECT_FALSE(s.store->has_entry(absent)) << absent;

    // A second run reads every type back as it was.
    Settings next;
    // The second fixture shares the first store, standing in for the next run reading the file
    // back.
    next.store = s.store;
    next.kernel.set_config(s.store);
    // Each default is the opposite of the stored value, so a pass proves the store was read and
    // not the default.
    EXPECT_EQ(next.device.setting(ValueType::Bool, "autohome", false), Value(true));
    EXPECT_EQ(next.device.setting(ValueType::Bool, "rotary", true), Value(false));
    EXPECT_EQ(next.device.setting(ValueType::Real, "step"), Value(0.1));
    EXPECT_EQ(next.device.setting(ValueType::Color, "tint"), Value(Color{0xFF112233}));
    EXPECT_EQ(next.device.setting(ValueType::Text, "label"), Value("a=b [c]"));
}

// A command-line option's value holds for its run: the stored entry, or its absence, stays;
// a value the user sets afterwards is written as usual.
TEST(Preferences, AValueHeldForTheRunIsNotWrittenBack) {
    Settings s;
    s.device.setting(ValueType::Bool, "mock", false);
    s.device.setting(ValueType::Real, "write_timeout", 20.0);
    // The first flush stores mock as 0 and write_timeout as 20.0; the holds set afterwards must
    // keep those entries untouched.
    s.device.flush();
    s.device.set_attr("mock", true);
    hold_for_run(s.device, "mock", true);
    s.device.set_attr("write_timeout", 3.0);
    hold_for_run(s.device, "write_timeout", 3.0);
    // fresh is held from its first value, so no entry for it is ever created.
    s.device.setting(ValueType::Int, "fresh", 1);
    hold_for_run(s.device, "fresh", 1);
    s.device.flush();
    EXPECT_EQ(s.store->read_text("1/mock"), "0");
    EXPECT_EQ(s.store->read_text("1/write_timeout"), "20.0");
    EXPECT_FALSE(s.store->has_entry("1/fresh"));

    // 5.0 differs from the held 3.0, so this flush writes it as usual.
    s.device.set_attr("write_timeout", 5.0);
    s.device.flush();
    EXPECT_EQ(s.store->read_text("1/write_timeout"), "5.0");
}

TEST(Preferences, WithoutAStoreNothingIsWrittenAndTheStoreIsFoundLater) {
    Settings s(false);
    EXPECT_EQ(s.device.setting(ValueType::Int, "bed_width", 310), Value(310));
    s.device.flush();
    // Without a store, writes are dropped and read_item_persistent gives nothing, not "", which
    // shows that the store is missing rather than the entry.
    s.device.write_persistent("x", 1);
    EXPECT_EQ(s.device.read_item_persistent("x"), std::nullopt);
    EXPECT_TRUE(s.device.keylist().empty());

    // The device used store() before with no result, but null was not cached, so this late
    // set_config still reaches it through the root.
    s.kernel.set_config(s.store);
    // The attribute registered without a store still holds 310, and this flush now writes it.
    s.device.flush();
    EXPECT_EQ(s.store->read_text("1/bed_width"), "310");
    EXPECT_EQ(s.store->entries("1"), std::vector<std::string>{"bed_width"});
    EXPECT_EQ(s.device.read_item_persistent("missing"), "");
}

TEST(Preferences, UnreadableEntryTakesDefaultAndNamesTheKey) {
    struct Row {
        const char* name;
        ValueType type;
        const char* text;
    };
    const Row rows[] = {
        {"text for a whole number", ValueType::Int, "abc"},
        {"a real for a whole number", ValueType::Int, "280.5"},
        {"trailing junk after a real", ValueType::Real, "1.5mm"},
        {"a word for a boolean", ValueType::Bool, "maybe"},
        {"a colour beyond 32 bits", ValueType::Color, "99999999999"},
        {"a whole number beyond 64 bits", ValueType::Int, "99999999999999999999"},
    };
    for (const auto& row : rows) {
        Settings s;
        s.store->write_text("1/broken", row.text);
        s.store->write_text("1/bed_width", "280");
        // The default differs from every broken text and from the type's zero, so getting it back
        // proves the fallback path was taken.
        Value dflt = row.type == ValueType::Color ? Value(Color{5}) : Value(5);
        if (row.type == ValueType::Bool)
            dflt = true;
        EXPECT_EQ(s.device.setting(row.type, "broken", dflt), dflt) << row.name;
        // A good entry read right after the broken one still parses, so one bad entry does not
        // spoil the group.
        EXPECT_EQ(s.device.setting(ValueType::Int, "bed_width", 310), Value(280)) << row.name;
        // Exactly one warning, naming the full path "1/broken", whether it came from the store's
        // parser or from the colour range check in Preferences.
        ASSERT_EQ(s.warnings.size(), 1u) << row.name;
        EXPECT_NE(s.warnings[0].find("'1/broken'"), std::string::npos) << s.warnings[0];
        // Reading never repairs or deletes the broken entry; the stored text stays as it was.
        EXPECT_EQ(s.store->read_text("1/broken"), row.text) << "the entry is kept: " << row.name;
    }
}

TEST(Preferences, TypedHandleFollowsWritesByNameAndFallsBackOnDrift) {
    Settings s;
    s.store->write_text("1/bed_width", "280");
    auto bed_width = s.device.setting<int>("bed_width", 310);
    EXPECT_EQ(bed_width.get(), 280);
    // A second registration through the typed overload also leaves 280 in place and hands back a
    // handle on the same slot.
    EXPECT_EQ(s.device.setting<int>("bed_width", 300).get(), 280);

    // The handle reads the shared slot, so a write by name is seen at once without re-registering.
    s.device.set_attr("bed_width", 300);
    EXPECT_EQ(bed_width.get(), 300);
    // true converts to the int 1, while "wide" below has no integer form and gives the handle's
    // default, 310.
    s.device.set_attr("bed_width", true);
    EXPECT_EQ(bed_width.get(), 1);
    s.device.set_attr("bed_width", "wide");
    EXPECT_EQ(bed_width.get(), 310);
    bed_width.set(320);
    EXPECT_EQ(s.device.get_attr("bed_width"), Value(320));

    auto angle = s.device.setting<double>("angle_value", 0.0);
    s.device.set_attr("angle_value", 0.38);
    EXPECT_EQ(angle.get(), 0.38);
    // An integer attribute converts to double for a Real handle, so 2 reads as 2.0.
    s.device.set_attr("angle_value", 2);
    EXPECT_EQ(angle.get(), 2.0);

    auto flag = s.device.setting<bool>("autohome", false);
    // "True" as text counts as a boolean, while "x" does not and gives the default false, unlike
    // text_is_true, which takes "x" as true.
    s.device.set_attr("autohome", "True");
    EXPECT_TRUE(flag.get());
    s.device.set_attr("autohome", "x");
    EXPECT_FALSE(flag.get()) << "a text that is no boolean: the default";
    auto label = s.device.setting("label", "none");
    EXPECT_EQ(label.get(), "none");
    auto tint = s.device.setting<Color>("tint", Color{1});
    // A 64-bit integer converts to a colour handle, giving the same packed value.
    s.device.set_attr("tint", std::int64_t{0xFF000000});
    EXPECT_EQ(tint.get(), Color{0xFF000000});
    // Too large for int: the handle's default, not a wrapped number.
    auto small = s.device.handle<int>("huge", -1);
    // 2^40 does not fit in int, so the handle refuses it and returns its fallback -1.
    s.device.set_attr("huge", std::int64_t{1} << 40);
    EXPECT_EQ(small.get(), -1);
}

TEST(Preferences, DerivedGroupsListAndDelete) {
    Settings s;
    // The kernel has no path, so the derived group is "operations" alone; the device's "camera"
    // below becomes "1/camera".
    auto ops = s.kernel.derive("operations");
    auto op0 = ops.derive("0");
    auto op1 = ops.derive("1");
    EXPECT_EQ(op0.settings_path(), "operations/0");
    EXPECT_EQ(s.device.derive("camera").settings_path(), "1/camera");
    op1.write_persistent("speed", 20.0);
    op0.write_persistent("speed", 10.0);
    op0.write_persistent("power", 1000);
    s.kernel.write_persistent("language", 2);

    // Groups come in insertion order: op1 wrote first, so "1" precedes "0" and the entries follow
    // the same rule.
    EXPECT_EQ(ops.derivable(), (std::vector<std::string>{"1", "0"}));
    EXPECT_EQ(op0.keylist(), (std::vector<std::string>{"speed", "power"}));
    EXPECT_EQ(s.kernel.keylist(), std::vector<std::string>{"language"});
    auto dict = op0.load_persistent_string_dict();
    ASSERT_EQ(dict.size(), 2u);
    EXPECT_EQ(*dict.find("speed"), "10.0");
    EXPECT_EQ(*dict.find("power"), "1000");

    // delete_persistent removes one entry and leaves the other in the group.
    op0.delete_persistent("power");
    EXPECT_EQ(op0.keylist(), std::vector<std::string>{"speed"});
    // clear_persistent removes op1's whole group and nothing outside it: the kernel's "language"
    // entry remains.
    op1.clear_persistent();
    EXPECT_EQ(ops.derivable(), std::vector<std::string>{"0"});
    EXPECT_EQ(s.kernel.keylist(), std::vector<std::string>{"language"});
    // A derived object keeps the store it was derived with.
    EXPECT_EQ(op0.store(), s.store);
}

TEST(Preferences, LoadPersistentObjectZeroesFieldsMissingFromTheGroup) {
    Settings s;
    s.store->write_text("operations/0/speed", "12.5");
    // The operation stands for a separate object with defaults; only the group derived from the
    // kernel has access to the store.
    Preferences operation; // a fresh operation's fields with their defaults
    operation.set_attr("speed", 30.0);
    operation.set_attr("power", 1000);
    operation.set_attr("label", "cut");
    operation.set_attr("on", true);
    operation.set_attr("color", Color{0xFF0000FF});
    operation.set_attr("_id", 9);
    operation.set_attr("points", Value::list({1}));

    auto group = s.kernel.derive("operations/0");
    group.load_persistent_object(operation);
    // speed is read from the store; power, label, on and color are missing and become their type's
    // zero; _id is private and points has no setting type, so both keep their values.
    const std::pair<const char*, Value> expected[] = {
        {"speed", 12.5},
        {"power", 0},
        {"label", ""},
        {"on", false},
        {"color", Color{0}},
        {"_id", 9},
        {"points", Value::list({1})},
    };
    for (const auto& [name, value] : expected)
        EXPECT_EQ(operation.get_attr(name), value) << name;
    // The loaded value is mirrored into the group's attributes, but the skipped private _id is
    // not.
    EXPECT_EQ(group.get_attr("speed"), Value(12.5));
    EXPECT_EQ(group.get_attr("_id"), std::nullopt);

    // Without a store the fields keep their values instead of becoming nothing.
    Preferences no_store;
    // A Preferences without a store or root returns before touching any field, so speed keeps
    // 12.5.
    no_store.load_persistent_object(operation);
    EXPECT_EQ(operation.get_attr("speed"), Value(12.5));
}

TEST(MemoryStore, KeepsInsertionOrderAndDeletesOnlyWhatIsNamed) {
    MemoryStore store;
    store.write_text("b/x", "1");
    store.write_text("a/y", "2");
    store.write_text("b/w", "3");
    // Rewriting an existing entry replaces its text but keeps its place, so "x" still lists before
    // "w".
    store.write_text("b/x", "4"); // replaced in place
    store.write_text("keymap/control+a", "element * select");
    // Leading and doubled slashes collapse, so this entry lands in group "a" next to "y".
    store.write_text("/a//z", "5");
    EXPECT_EQ(store.groups(""), (std::vector<std::string>{"b", "a", "keymap"}));
    EXPECT_EQ(store.entries("b"), (std::vector<std::string>{"x", "w"}));
    EXPECT_EQ(store.entries("a"), (std::vector<std::string>{"y", "z"}));
    EXPECT_EQ(store.read_text("b/x"), "4");
    EXPECT_EQ(store.read_text("keymap/control+a"), "element * select");
    EXPECT_TRUE(store.groups("no/such").empty());

    // delete_entry reports whether something was removed: false for a missing entry, true for an
    // existing one.
    EXPECT_FALSE(store.delete_entry("b/none"));
    EXPECT_TRUE(store.delete_entry("b/x"));
    // A trailing "/" still names the group, never the root.
    EXPECT_TRUE(store.delete_group("a/"));
    EXPECT_EQ(store.groups(""), (std::vector<std::string>{"b", "keymap"}));
    EXPECT_TRUE(store.has_group("keymap"));
    store.delete_all();
    EXPECT_TRUE(store.groups("").empty());
}

TEST(SettingsStore, TypedReadsOfStoredText) {
    struct Row {
        const char* text;
        std::optional<std::int64_t> as_int;
        std::optional<double> as_real;
        std::optional<bool> as_bool;
    };
    // Integers also read as reals, and as booleans where any whole number counts; only the exact
    // words True, true, False and false, or the empty text (false), are booleans otherwise, and
    // surrounding spaces or "TRUE" make every read fail.
    const Row rows[] = {
        {"280", 280, 280.0, true},
        {"0", 0, 0.0, false},
        {"1", 1, 1.0, true},
        {"-3", -3, -3.0, true},
        {"+7", 7, 7.0, true},
        {"4294967295", 4294967295LL, 4294967295.0, true},
        {"0.1", std::nullopt, 0.1, std::nullopt},
        {"1e-05", std::nullopt, 1e-05, std::nullopt},
        {"True", std::nullopt, std::nullopt, true},
        {"true", std::nullopt, std::nullopt, true},
        {"False", std::nullopt, std::nullopt, false},
        {"false", std::nullopt, std::nullopt, false},
        {"", std::nullopt, std::nullopt, false},
        {" 12", std::nullopt, std::nullopt, std::nullopt},
        {"12 ", std::nullopt, std::nullopt, std::nullopt},
        {"yes", std::nullopt, std::nullopt, std::nullopt},
        {"TRUE", std::nullopt, std::nullopt, std::nullopt},
    };
    for (const auto& row : rows) {
        MemoryStore store;
        // The sink swallows the warnings that failed parses emit, which this test does not count.
        store.set_warning_sink([](std::string_view) {});
        store.write_text("k", row.text);
        EXPECT_EQ(store.read_int("k"), row.as_int) << "'" << row.text << "'";
        EXPECT_EQ(store.read_real("k"), row.as_real) << "'" << row.text << "'";
        EXPECT_EQ(store.read_bool("k"), row.as_bool) << "'" << row.text << "'";
        // The same text held in memory reads as the file's does.
        EXPECT_EQ(value_as<bool>(Value(row.text)), row.as_bool) << "'" << row.text << "'";
    }
    // text_is_true is looser than read_bool: only these four texts are false and any other text,
    // even "no", is true.
    for (const char* text : {"False", "false", "0", ""})
        EXPECT_FALSE(text_is_true(text)) << text;
    for (const char* text : {"True", "1", "no", "x"})
        EXPECT_TRUE(text_is_true(text)) << text;
}

TEST(SettingsStore, BooleansHeldInMemoryReadAsTheFileEncodesThem) {
    struct Row {
        const char* what;
        Value value;
        std::optional<bool> as_bool;
    };
    // Whole numbers follow the file's encoding, so any non-zero one is true; reals, colours,
    // nothing and lists are not booleans at all.
    const Row rows[] = {
        {"true", Value(true), true},
        {"false", Value(false), false},
        {"1 as flushed", Value(std::int64_t{1}), true},
        {"0 as flushed", Value(std::int64_t{0}), false},
        {"another whole number", Value(std::int64_t{-2}), true},
        {"the word False", Value("False"), false},
        {"a word that is no boolean", Value("maybe"), std::nullopt},
        {"a real", Value(1.0), std::nullopt},
        {"a colour", Value(Color{0xFFFFFFFF}), std::nullopt},
        {"nothing", Value(), std::nullopt},
        {"a list", Value::list({Value(true)}), std::nullopt},
    };
    for (const auto& row : rows)
        EXPECT_EQ(value_as<bool>(row.value), row.as_bool) << row.what;
    // A setting that holds what is no boolean reads as its default.
    Preferences device;
    // "maybe" is no boolean, so the setting falls back to its default true; "False" below does
    // convert and gives false.
    device.set_attr("flag", Value("maybe"));
    EXPECT_TRUE((DeviceSetting<bool>{"flag", true}.get(device)));
    device.set_attr("flag", Value("False"));
    EXPECT_FALSE((DeviceSetting<bool>{"flag", true}.get(device)));
}

TEST(AttributeBag, HandlesAndNamedWritesFromTwoThreads) {
    Preferences prefs;
    auto speed = prefs.setting<int>("speed", 1);
    // The writer keeps changing speed and also creates "label" and "other", so the name list grows
    // while the main thread reads it and the handle.
    std::thread writer([&] {
        for (int i = 0; i < 2000; ++i) {
            prefs.set_attr("speed", i);
            prefs.set_attr(i % 2 ? "label" : "other", "x");
        }
    });
    std::int64_t sum = 0;
    for (int i = 0; i < 2000; ++i) {
        sum += speed.get();
        sum += static_cast<std::int64_t>(prefs.attribute_names().size());
    }
    writer.join();
    // The sum only shows that the reads ran and returned something: speed itself is always one of
    // the names.
    EXPECT_GT(sum, 0);
    // After join the last write, i = 1999, is what the handle must see.
    EXPECT_EQ(speed.get(), 1999);
}

// A range names the value and both ends; a value of another type is no matter of the range,
// since every reader takes it as the default.
TEST(DeviceSettingRange, NamesAValueOutsideAndBothEnds) {
    const DeviceSetting<std::int64_t> whole{"bed_width", 310, {{1, 4000}}};
    const DeviceSetting<double> real{"write_timeout", 30.0, {{0.1, 86400.0}}};
    const DeviceSetting<double> any{"scale", 1.0};
    using Said = std::optional<std::string>;
    struct Row {
        Value value;
        Said whole, real;
    };
    // Ends are inclusive, so 1 is inside and 4001 outside; an integer is judged by the real range
    // too, while the whole range ignores reals, and nan and -inf lie outside; a bool or text is
    // judged by no range.
    const Row rows[] = {
        {Value(0), "bed_width 0 lies outside 1 to 4000",
         "write_timeout 0 lies outside 0.1 to 86400"},
        {Value(1), std::nullopt, std::nullopt},
        {Value(4001), "bed_width 4001 lies outside 1 to 4000", std::nullopt},
        {Value(-5.5), std::nullopt, "write_timeout -5.5 lies outside 0.1 to 86400"},
        {Value(9e15), std::nullopt, "write_timeout 9e+15 lies outside 0.1 to 86400"},
        {Value(std::nan("")), std::nullopt, "write_timeout nan lies outside 0.1 to 86400"},
        {Value(-HUGE_VAL), std::nullopt, "write_timeout -inf lies outside 0.1 to 86400"},
        {Value(true), std::nullopt, std::nullopt},
        {Value("abc"), std::nullopt, std::nullopt},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(whole.outside_range(row.value), row.whole) << str_of(row.value);
        EXPECT_EQ(real.outside_range(row.value), row.real) << str_of(row.value);
        EXPECT_EQ(any.outside_range(row.value), std::nullopt) << str_of(row.value);
    }
}

// Where a duration setting becomes a clock's milliseconds no value overflows the conversion:
// 9e15 s and 1e19 s are a day, and what is no positive number is the default.
TEST(DeviceSettingDuration, ConvertsWithinTheRangeAndNeverOverflows) {
    using std::chrono::milliseconds;
    const DeviceSetting<double> timeout{"write_timeout", 30.0, {{0.1, 86400.0}}};
    const DeviceSetting<double> unranged{"wait", 2.0};
    const milliseconds a_day{86'400'000};
    struct Row {
        double seconds;
        milliseconds ranged, plain;
    };
    // 0.0004 s is lifted to the range's low end, 0.1 s or 100 ms, but comes to 0 ms without a
    // range; values beyond a day, infinity included, become a day either way; nan, zero and
    // negatives give each setting's default, 30 s or 2 s.
    const Row rows[] = {
        {3.0, milliseconds(3000), milliseconds(3000)},
        {0.0004, milliseconds(100), milliseconds(0)},
        {9e15, a_day, a_day},
        {1e19, a_day, a_day},
        {HUGE_VAL, a_day, a_day},
        {std::nan(""), milliseconds(30'000), milliseconds(2000)},
        {0.0, milliseconds(30'000), milliseconds(2000)},
        {-1e19, milliseconds(30'000), milliseconds(2000)},
    };
    for (const auto& row : rows) {
        EXPECT_EQ(duration_of(timeout, row.seconds), row.ranged) << row.seconds;
        EXPECT_EQ(duration_of(unranged, row.seconds), row.plain) << row.seconds;
    }
}

} // namespace
} // namespace vantrel
