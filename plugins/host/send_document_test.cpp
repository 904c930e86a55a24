// The hand-off against the test host: registry values as stored, the document write, the
// current folder and the process start, in both character forms.
#include "plugins/host/send_document.h"
#include "plugins/host/testing/fake_host.h"

#include <functional>
#include <gtest/gtest.h>

namespace vantrel::host {
namespace {

using testing::FakeHost;

// Acquires a suite by the name and version in its id. The error is ignored, so a refused suite
// comes back as null.
template <class Suite> const Suite* acquire(FakeHost& host) {
    const void* suite = nullptr;
    host.basic()->acquire(Suite::id.name, Suite::id.version, &suite);
    return static_cast<const Suite*>(suite);
}

// One row of the parameterised test: which character form to run, a setup that fills the test
// host's registry or state, and the expected results. Each empty string means nothing of that kind
// may happen.
struct HandoffCase {
    const char* name;
    bool wide;
    std::function<void(FakeHost&)> arrange;
    // Expected: the file written (empty: none), the start's file, and a part of the alert.
    std::string written;
    std::string started;
    std::string alert;
};

// Lets GoogleTest print a failing row by its name instead of dumping the struct's bytes.
void PrintTo(const HandoffCase& c, std::ostream* out) {
    *out << c.name;
}

void standard(FakeHost& h) {
    h.set_registry_text("Install", u"C:\\P\\Vantrel.exe");
    h.set_registry_text("Temp", u"C:\\X\\");
}

class Handoff : public ::testing::TestWithParam<HandoffCase> {};

TEST_P(Handoff, WritesThenStartsOrSaysWhyNot) {
    FakeHost host;
    GetParam().arrange(host);
    HandoffHost handoff{acquire<UnicodeStringSuite>(host), acquire<FilePathSuite>(host),
                        acquire<DocumentSuite>(host)->write, acquire<UserSuite>(host)};
    // A null here would mean the host offered no platform suite, since system_services answers
    // null only then.
    auto services = system_services(acquire<TestPlatformSuite>(host));
    ASSERT_TRUE(services);
    const Err status = GetParam().wide ? send_document_to_program_wide(handoff, *services)
                                       : send_document_to_program(handoff, *services);
    const auto& c = GetParam();
    if (c.written.empty()) {
        EXPECT_TRUE(host.written.empty());
    } else {
        ASSERT_EQ(host.written.size(), 1u);
        EXPECT_EQ(host.written[0].path, c.written);
        EXPECT_EQ(host.written[0].format, "svg file format");
        EXPECT_EQ(host.written[0].ask, 0);
    }
    if (c.started.empty()) {
        EXPECT_TRUE(host.starts.empty());
    } else {
        ASSERT_EQ(host.starts.size(), 1u);
        const auto& start = host.starts[0];
        EXPECT_EQ(start.verb, u"open");
        EXPECT_EQ(FakeHost::utf8(start.file), c.started);
        EXPECT_EQ(start.params, u"Tmp.SVG");
        EXPECT_EQ(FakeHost::utf8(start.folder) + "Tmp.SVG", c.written);
        EXPECT_EQ(start.show, 3) << "maximised";
        // The byte form enters the folder first; the start comes only after the write.
        std::vector<std::string> order;
        // rfind(prefix, 0) == 0 is a prefix test. Only the first word of each matching line is
        // kept, so other host traffic and the arguments do not disturb the order check.
        for (const auto& line : host.log)
            if (line.rfind("document.write", 0) == 0 || line.rfind("cwd", 0) == 0 ||
                line.rfind("shell.open", 0) == 0)
                order.push_back(line.substr(0, line.find(' ')));
        const std::vector<std::string> expected =
            c.wide ? std::vector<std::string>{"document.write", "shell.open"}
                   : std::vector<std::string>{"document.write", "cwd", "shell.open"};
        EXPECT_EQ(order, expected);
        EXPECT_EQ(status, no_error);
    }
    if (c.alert.empty()) {
        // The streamed alert is evaluated only when the expectation fails, which is when at least
        // one alert exists.
        EXPECT_TRUE(host.alerts.empty()) << host.alerts[0];
    } else {
        ASSERT_EQ(host.alerts.size(), 1u);
        EXPECT_NE(host.alerts[0].find(c.alert), std::string::npos) << host.alerts[0];
    }
}

std::u16string long_path(std::size_t chars) {
    std::u16string p = u"C:\\";
    while (p.size() + 4 < chars)
        p.push_back(u'a');
    return p + u".exe";
}

const HandoffCase rows[] = {
    {"BytesWriteEnterAndStart", false, standard, "C:\\X\\Tmp.SVG", "C:\\P\\Vantrel.exe", ""},
    {"WideWritesAndStarts", true, standard, "C:\\X\\Tmp.SVG", "C:\\P\\Vantrel.exe", ""},
    {"MissingKey", false, [](FakeHost&) {}, "", "", "not installed"},
    {"MissingInstall", true, [](FakeHost& h) { h.set_registry_text("Temp", u"C:\\X\\"); }, "", "",
     "program path"},
    {"MissingTemp", false,
     [](FakeHost& h) { h.set_registry_text("Install", u"C:\\P\\Vantrel.exe"); }, "", "",
     "exchange folder"},
    {"TempWithoutSeparatorGetsOne", false,
     [](FakeHost& h) {
         standard(h);
         h.set_registry_text("Temp", u"C:\\Exchange");
     },
     "C:\\Exchange\\Tmp.SVG", "C:\\P\\Vantrel.exe", ""},
    {"NumberValueIsNoPath", false,
     [](FakeHost& h) {
         standard(h);
         // A value whose type code is neither text type must be refused as a program path, even
         // though it holds bytes.
         h.registry[u"SOFTWARE\\Halvorn Tech Co., Ltd\\Vantrel3.0\\Install"] = {4, {1, 0, 0, 0}};
     },
     "", "", "program path"},
    {"RelativeProgramPathRefused", true,
     [](FakeHost& h) {
         standard(h);
         h.set_registry_text("Install", u"Vantrel.exe");
     },
     "", "", "full path"},
    {"Unterminated255BytesFit", false,
     [](FakeHost& h) {
         standard(h);
         auto path = long_path(255);
         // Stores the path as little-endian UTF-16 with no terminating zero. 255 characters make
         // 510 bytes, each high byte 0, so the byte form narrows them to exactly 255 bytes.
         RawValue raw{registry_text, {}};
         for (char16_t c : path) {
             raw.bytes.push_back(static_cast<std::uint8_t>(c));
             raw.bytes.push_back(0);
         }
         h.registry[u"SOFTWARE\\Halvorn Tech Co., Ltd\\Vantrel3.0\\Install"] = raw;
     },
     "C:\\X\\Tmp.SVG", FakeHost::utf8(long_path(255)), ""},
    {"Bytes256AreTooLong", false,
     [](FakeHost& h) {
         standard(h);
         h.set_registry_text("Install", long_path(256));
     },
     "", "", "program path"},
    {"Wide200CharactersFit", true,
     [](FakeHost& h) {
         standard(h);
         h.set_registry_text("Install", long_path(200));
     },
     "C:\\X\\Tmp.SVG", FakeHost::utf8(long_path(200)), ""},
    {"Wide255CharactersFit", true,
     [](FakeHost& h) {
         standard(h);
         h.set_registry_text("Install", long_path(255));
     },
     "C:\\X\\Tmp.SVG", FakeHost::utf8(long_path(255)), ""},
    {"NoDocumentOpenStartsNothing", false,
     [](FakeHost& h) {
         standard(h);
         h.document.reset();
     },
     "", "", "could not be written"},
    {"RefusedStartIsTold", true,
     [](FakeHost& h) {
         standard(h);
         // The start is answered with 2, which the services treat as a refusal because only
         // results above 32 count. The file is written first, and the refusal is then told to the
         // user.
         h.shell_result = 2;
     },
     "C:\\X\\Tmp.SVG", "C:\\P\\Vantrel.exe", "could not be started"},
};

// Each row's name becomes the test's name suffix, so row names must stay unique and use only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Rows, Handoff, ::testing::ValuesIn(rows),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace vantrel::host
