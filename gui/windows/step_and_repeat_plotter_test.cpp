// The job window's step and repeat, as it spools its list, on a plotter device: each copy is cut
// at its own place, and the job after the copies is the one a run without them sends.
#include "devices/plotter/testing/plotter_device_fixture.h"
#include "gui/windows/job_list.h"
#include "planning/job_steps.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <regex>

namespace vantrel::gui {
namespace {

using plotter::testing::cut_job;
using plotter::testing::shape_object;
using plotter::testing::square_bounds;
using plotter::testing::square_path;

// The number pairs of a text of pieces, in order, as the plotter reads them (y first).
std::vector<std::pair<long, long>> pairs_of(const std::string& text) {
    std::vector<std::pair<long, long>> pairs;
    static const std::regex pair(R"((-?\d+),(-?\d+))");
    for (auto it = std::sregex_iterator(text.begin(), text.end(), pair);
         it != std::sregex_iterator(); ++it)
        pairs.emplace_back(std::stol((*it)[1]), std::stol((*it)[2]));
    return pairs;
}

// The blocks of a text, each from its start tag to its finish tag.
std::vector<std::string> blocks_of(const std::string& text) {
    std::vector<std::string> blocks;
    std::size_t from = 0;
    for (std::size_t end; (end = text.find("!PG;", from)) != std::string::npos; from = end + 4)
        blocks.push_back(text.substr(from, end + 4 - from));
    return blocks;
}

Generator<Command> each_of(std::vector<Command> commands) {
    for (const Command& command : commands)
        co_yield command;
}

// A cut of the sample square, standing for the operation the window copies into each place.
planning::JobStep square_cut() {
    return {"square", [] {
                return each_of(cut_job(shape_object(square_path(), square_bounds), 1000, 1000));
            }};
}

class StepAndRepeatOnAPlotter : public plotter::testing::PlotterDeviceFixture {
protected:
    // The knife's compensation as a plotter has it: its spurs reach left of and above the
    // origin, where a copy's numbers must still be the first copy's plus the gap.
    void SetUp() override { open_device(true); }
    void spool_list(const planning::JobList& list) {
        for (auto& job : spool_entries(list, {}))
            spooler->job(std::move(job));
    }
    void run_all() {
        for (int i = 0; i < 2000 && (interpreter->has_current_job() || !spooler->empty() ||
                                     interpreter->has_plot());
             ++i)
            tick();
        tick();
    }
};

// 2 x 2 copies with gaps of 10 mm and 5 mm, then an ordinary job.
TEST_F(StepAndRepeatOnAPlotter, EachCopyIsCutAtItsOwnPlace) {
    const double gx = *parse_gap("10mm", 310);
    const double gy = *parse_gap("5mm", 210);
    spool_list(step_and_repeat({square_cut()}, 2, 2, gx, gy));
    spool_list({square_cut()});
    run_all();

    const auto blocks = blocks_of(recording->text());
    ASSERT_EQ(blocks.size(), 5u) << recording->text();
    const auto first = pairs_of(blocks[0]);
    ASSERT_GT(first.size(), 4u);
    EXPECT_EQ(first[0], std::make_pair(0L, 0L)) << blocks[0];
    // The spurs left of the origin are what a shift used to carry one unit astray.
    EXPECT_TRUE(std::any_of(first.begin(), first.end(), [](const auto& pair) {
        return pair.first < 0 || pair.second < 0;
    })) << blocks[0];
    // In plotter units, y first: the copies go along the rows, a row at a time.
    const long dx = static_cast<long>(std::trunc(gx)), dy = static_cast<long>(std::trunc(gy));
    const std::pair<long, long> place[] = {{0, 0}, {0, dx}, {dy, 0}, {dy, dx}};
    for (std::size_t k = 0; k < 4; ++k) {
        const auto copy = pairs_of(blocks[k]);
        ASSERT_EQ(copy.size(), first.size()) << "copy " << k;
        for (std::size_t i = 0; i < copy.size(); ++i) {
            // The finish tag's return to 0,0 is the plotter's own, never shifted.
            const bool finish = i + 1 == copy.size();
            EXPECT_EQ(copy[i], std::make_pair(first[i].first + (finish ? 0 : place[k].first),
                                              first[i].second + (finish ? 0 : place[k].second)))
                << "copy " << k << ", pair " << i;
        }
    }
    // Back in the starting frame: the next job is the one a run without copies sends.
    EXPECT_EQ(blocks[4], blocks[0]);
    EXPECT_EQ(interpreter->position_shift(), std::make_pair(0.0, 0.0));
}

} // namespace
} // namespace vantrel::gui
