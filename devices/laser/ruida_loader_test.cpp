#include "devices/laser/ruida_loader.h"

#include "devices/laser/testing/ruida_encoder.h"
#include "devices/laser/testing/loader_fixture.h"
#include "platform/geom/path_data.h"

#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <random>

namespace vantrel::laser {
namespace {

using namespace testing;

const std::filesystem::path fixture = std::filesystem::path(VANTREL_TESTDATA) / "move_cut.rd";

// The commands of the fixture: a move to (25.4, 50.8) mm, a cut to (50.8, 50.8) mm, the end.
Bytes move_cut_job() {
    return move_absolute(25400, 50800) + cut_absolute(50800, 50800) + end_of_file();
}


class RdLoaderTest : public LoaderFixture {
protected:
    RdLoaderTest() { register_rd_loader(*kernel); }
    using LoaderFixture::file;
    std::filesystem::path file(const std::string& name, const Bytes& bytes) {
        return file(name, as_text(bytes));
    }
    // The path data of every element the store holds.
    std::vector<std::string> paths() const {
        std::vector<std::string> out;
        for (const auto& e : store->elems())
            out.push_back(geom::write_path_data(*e->path()));
        return out;
    }
};

// The committed fixture is what our encoder writes; rewrite it with VANTREL_WRITE_FIXTURES=1.
TEST_F(RdLoaderTest, FixtureIsWhatTheEncoderWrites) {
    if (std::getenv("VANTREL_WRITE_FIXTURES"))
        std::ofstream(fixture, std::ios::binary) << as_text(move_cut_job());
    EXPECT_EQ(read_all(fixture), as_text(move_cut_job()));
}

TEST_F(RdLoaderTest, FixtureReadsBackAsTheDatagramsPath) {
    ASSERT_TRUE(store->load(fixture));
    EXPECT_EQ(paths(), std::vector<std::string>{"M 1000,2000 L 2000,2000"});
    EXPECT_EQ(store->elems().front()->stroke, geom::Color::from_rgb(0, 0, 0));
}

// The load's channel gets one line for the file; each decoded command goes to the debug
// channel only, so a large job never floods what the user reads.
TEST_F(RdLoaderTest, OneSummaryLineAndTheTraceOnTheDebugChannel) {
    CaptureWatcher load_lines, debug_lines;
    kernel->add_watcher("load", load_lines.watcher());
    kernel->add_watcher("debug", debug_lines.watcher());
    elements::LoadOptions options;
    options.channel = &kernel->channel("load");
    auto outcome = RDLoader().load(*kernel, fixture, options);
    ASSERT_TRUE(std::holds_alternative<elements::LoadResult>(outcome));
    ASSERT_EQ(load_lines.lines().size(), 1u);
    EXPECT_NE(load_lines.lines()[0].find("commands decoded, 1 elements"), std::string::npos)
        << load_lines.lines()[0];
    EXPECT_GE(debug_lines.lines().size(), 3u) << "move, cut and end of file";
}

// Files scrambled with either key read as the plain one does.
TEST_F(RdLoaderTest, ScrambledFilesAreUnscrambled) {
    for (std::uint8_t key : {ruida::first_key, ruida::second_key}) {
        const Bytes scrambled = ruida::Scramble(key).swizzle(move_cut_job());
        EXPECT_EQ(rd_command_stream(scrambled), move_cut_job()) << int(key);
    }
    ASSERT_TRUE(store->load(file("s.rd", ruida::Scramble(ruida::second_key).swizzle(move_cut_job()))));
    EXPECT_EQ(paths(), std::vector<std::string>{"M 1000,2000 L 2000,2000"});
}

TEST_F(RdLoaderTest, AFileOfNoCommandsIsRefusedByName) {
    store->add_elem(square(0, 0, 10));
    const auto p = file("text.rd", Bytes{'h', 'e', 'l', 'l', 'o'});
    // Text reads as no command stream, plain or under either key.
    try {
        store->load(p);
        ADD_FAILURE() << "loaded a text file";
    } catch (const elements::FileError& error) {
        EXPECT_EQ(error.path(), p.string());
    }
    EXPECT_EQ(store->count_elems(), 1u);
    EXPECT_FALSE(store->load(folder / "none.rd"));
}

// Every truncation of a job and a few hundred mutations of it load or are refused with a
// FileError; none crashes.
TEST_F(RdLoaderTest, TruncatedAndMutatedFilesNeverCrash) {
    const Bytes job = file_name("JOB") + layer_color(0, 9, 8, 7) + part_power(0x32, 0, 60) +
                      move_cut_job() + cut_relative(100, -100) + end_of_file();
    std::mt19937 random(33);
    for (std::size_t round = 0; round < job.size() + 300; ++round) {
        Bytes bytes = job;
        if (round < job.size()) {
            bytes.resize(round);
        } else {
            for (int i = 0; i < 1 + int(random() % 5); ++i)
                bytes[random() % bytes.size()] = std::uint8_t(random());
        }
        RDLoader loader;
        try {
            loader.load(*kernel, file("f.rd", bytes), {});
        } catch (const elements::FileError&) {
        }
    }
}

} // namespace
} // namespace vantrel::laser
