/*
 * Tests for operation_commands: each test drains the returned generator into a vector with `all`,
 * then checks the command codes in order, their arguments, the paths carried by PLOT commands and
 * the plotters carried by RASTER commands. Operations are built by kind with the other settings at
 * their defaults, and elements are stroked paths or pictures. The vector tests cover the frame of
 * setup commands, the lead-in, jog codes, splitting into subpaths, dropping moves that stand
 * alone, in-place geometry and edits made after the stream was made. The raster tests cover
 * offsets, steps, crosshatch passes and the pixel filter of each image mode.
 */
#include "planning/operation_stream.h"
#include "planning/plot_objects.h"
#include "platform/geom/path_data.h"

#include <gtest/gtest.h>

namespace vantrel::planning {
namespace {

using namespace vantrel::elements;

// Pulls commands until next() returns empty, so the whole stream is played out; the generator is
// taken by value, so callers move it in.
std::vector<Command> all(Generator<Command> stream) {
    std::vector<Command> out;
    while (auto c = stream.next())
        out.push_back(std::move(*c));
    return out;
}

std::vector<int> codes(const std::vector<Command>& commands) {
    std::vector<int> out;
    for (const auto& c : commands)
        out.push_back(c.code);
    return out;
}

// The first argument of a PLOT command holds a PlotPath object; at(0) throws on a command without
// arguments, so a wrong index fails the test instead of reading past the end.
const geom::Path& plotted(const Command& c) {
    return c.args.at(0).object_as<planning::PlotPath>()->path();
}

const planning::RasterPlotter& raster_of(const Command& c) {
    return c.args.at(0).object_as<planning::PlotRaster>()->plotter();
}

// Only the kind is given; speed, power, step and the rest keep the operation's defaults (a speed
// of 20, as the first test checks).
OperationPtr op_of(std::string kind) {
    return LaserOperation::make({{"operation", Value(kind)}});
}

// A path drawn with a black stroke.
ElementPtr path(std::string_view d) {
    auto e = Element::make(geom::parse_path(d));
    e->stroke = geom::Color::from_rgb(0, 0, 0);
    return e;
}

// No children means no lead-in MOVE, so the stream is just the seven setup commands, the switch to
// program mode and the closing rapid.
TEST(VectorStream, AnEmptyCutGivesOnlyTheFrame) {
    auto commands = all(operation_commands(*op_of("Cut")));
    EXPECT_EQ(
        codes(commands),
        (std::vector<int>{COMMAND_MODE_RAPID, COMMAND_SET_ABSOLUTE, COMMAND_SET_SPEED,
                          COMMAND_SET_STEP, COMMAND_SET_POWER, COMMAND_SET_D_RATIO,
                          COMMAND_SET_ACCELERATION, COMMAND_MODE_PROGRAM, COMMAND_MODE_RAPID}));
    EXPECT_EQ(commands[2].args, std::vector<Value>{Value(20.0)});
    EXPECT_EQ(commands[3].args, std::vector<Value>{Value(0)});
    // Ratio and acceleration are not custom, so both are sent as an empty value rather than left
    // out.
    EXPECT_TRUE(commands[5].args.at(0).is_none());
    EXPECT_TRUE(commands[6].args.at(0).is_none());
    EXPECT_TRUE(commands[0].bare);
}

TEST(VectorStream, CustomRatioAndAcceleration) {
    auto op = LaserOperation::make({{"operation", Value("Engrave")},
                                    {"dratio_custom", Value(true)},
                                    {"acceleration_custom", Value(true)},
                                    {"acceleration", Value(2)}});
    auto commands = all(operation_commands(*op));
    // Only the ratio flag is set here, so the value checked is the operation's default ratio.
    EXPECT_EQ(commands[5].args, std::vector<Value>{Value(0.261)});
    EXPECT_EQ(commands[6].args, std::vector<Value>{Value(2)});
}

// The name only labels the instantiated test; jog is passed to operation_commands and code is the
// command expected before each subpath.
struct JogCase {
    const char* name;
    int jog;
    int code;
};

class TwoSubpaths : public ::testing::TestWithParam<JogCase> {};

// One jog and one plot per subpath, in order, each subpath standing alone.
TEST_P(TwoSubpaths, JogAndPlotPerSubpath) {
    auto op = op_of("Cut");
    auto e = path("M0,0 L1000,0 M0,500 L1000,500");
    e->matrix = geom::Matrix::translation(5, 7);
    op->children = {e};
    auto commands = all(operation_commands(*op, true, GetParam().jog));
    // Fourteen commands: the seven setup commands, lead-in, program mode, a jog and a plot for
    // each of the two subpaths, and the closing rapid.
    ASSERT_EQ(commands.size(), 14u);
    EXPECT_EQ(commands[7].code, COMMAND_MOVE) << "lead-in to the first point";
    EXPECT_EQ(commands[7].args, (std::vector<Value>{Value(5.0), Value(7.0)}));
    EXPECT_EQ(commands[8].code, COMMAND_MODE_PROGRAM);
    const int jog = GetParam().code;
    EXPECT_EQ(codes({commands.begin() + 9, commands.end()}),
              (std::vector<int>{jog, COMMAND_PLOT, jog, COMMAND_PLOT, COMMAND_MODE_RAPID}));
    // The matrix is not identity, so the path goes through plot_path and every point is shifted by
    // (5, 7); the second subpath's jog lands on (5, 507).
    EXPECT_EQ(commands[9].args, (std::vector<Value>{Value(5.0), Value(7.0)}));
    EXPECT_EQ(commands[11].args, (std::vector<Value>{Value(5.0), Value(507.0)}));
    EXPECT_EQ(plotted(commands[10]), geom::parse_path("M5,7 L1005,7"));
    EXPECT_EQ(plotted(commands[12]), geom::parse_path("M5,507 L1005,507"))
        << "the second subpath's move has no start";
}

INSTANTIATE_TEST_SUITE_P(Jogs, TwoSubpaths,
                         ::testing::Values(JogCase{"jog", 0, COMMAND_JOG},
                                           JogCase{"switch", 1, COMMAND_JOG_SWITCH},
                                           JogCase{"finish", 2, COMMAND_JOG_FINISH},
                                           JogCase{"other_is_finish", 7, COMMAND_JOG_FINISH}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(VectorStream, WithoutRapidOnePlotPerElement) {
    auto op = op_of("Cut");
    auto text = Element::make(TextPayload{"t"});
    text->stroke = geom::Color::from_rgb(0, 0, 0);
    op->children = {path("M0,0 L1000,0 M0,500 L1000,500"), text};
    // With rapid off there are no jogs: each element gives exactly one PLOT with its whole path,
    // even one that plots nothing.
    auto commands = all(operation_commands(*op, false, 0));
    EXPECT_EQ(codes({commands.begin() + 7, commands.end()}),
              (std::vector<int>{COMMAND_MOVE, COMMAND_MODE_PROGRAM, COMMAND_PLOT, COMMAND_PLOT,
                                COMMAND_MODE_RAPID}));
    // Four segments: both moves and both lines stay together in one path.
    EXPECT_EQ(plotted(commands[9]).size(), 4u);
    EXPECT_TRUE(plotted(commands[10]).empty()) << "a text plots an empty path";
}

// A path made elsewhere (the console, a plug-in) may hold movetos alone; neither stream plots
// them nor leads in to their point.
TEST(VectorStream, SubpathsOfAMoveAloneAreNotPlotted) {
    auto op = op_of("Cut");
    // The moves to (5,5), (9,9) and (7,7) have nothing after them; drop_lone_moves removes them,
    // which is why the lead-in is (0,0) and not (5,5).
    op->children = {path("M5,5 M0,0 L1000,0 M9,9 M0,500 L1000,500 M7,7")};
    auto rapid = all(operation_commands(*op, true, 0));
    EXPECT_EQ(rapid[7].args, (std::vector<Value>{Value(0.0), Value(0.0)})) << "lead-in";
    EXPECT_EQ(codes({rapid.begin() + 9, rapid.end()}),
              (std::vector<int>{COMMAND_JOG, COMMAND_PLOT, COMMAND_JOG, COMMAND_PLOT,
                                COMMAND_MODE_RAPID}));
    EXPECT_EQ(plotted(rapid[10]), geom::parse_path("M0,0 L1000,0"));
    EXPECT_EQ(plotted(rapid[12]), geom::parse_path("M0,500 L1000,500"));
    // Without rapid the single plot is the whole path with the lone moves gone but the two real
    // subpaths kept together.
    auto whole = all(operation_commands(*op, false, 0));
    EXPECT_EQ(plotted(whole[9]), geom::parse_path("M0,0 L1000,0 M0,500 L1000,500"));
}

// A cut cuts the outline of every shape it holds, as an engraving does: a fill-only icon, a
// shape with no paint given and a stroked line alike. Most artwork is drawn with fills alone.
TEST(VectorStream, ACutPlotsTheOutlineOfEveryShapeItHolds) {
    auto filled = path("M0,0 L10,0 L10,10 Z");
    filled->stroke = geom::Color::none();
    filled->fill = geom::Color::from_rgb(0, 0, 255);
    auto unpainted = Element::make(geom::parse_path("M0,0 L20,0"));
    auto drawn = path("M0,0 L30,0");
    auto plots = [](const OperationPtr& op) {
        std::vector<std::size_t> sizes;
        for (const auto& c : all(operation_commands(*op, false, 0)))
            if (c.code == COMMAND_PLOT)
                sizes.push_back(plotted(c).size());
        return sizes;
    };
    auto cut = op_of("Cut");
    cut->children = {filled, unpainted, drawn};
    // The closed square counts four segments (move, two lines, close); the two open lines count
    // two, whatever their paint.
    EXPECT_EQ(plots(cut), (std::vector<std::size_t>{4, 2, 2}));
    auto engrave = op_of("Engrave");
    engrave->children = cut->children;
    EXPECT_EQ(plots(engrave), plots(cut));
    auto rapid = all(operation_commands(*cut, true, 0));
    // The lead-in is the end point of the first segment of the first element held, here the
    // square's opening move.
    EXPECT_EQ(rapid[7].args, (std::vector<Value>{Value(0.0), Value(0.0)}))
        << "the lead-in goes to the filled shape, the first one held";
}

TEST(VectorStream, APictureLeadsInAtItsCornerAndPlotsItsBox) {
    auto op = op_of("Cut");
    auto img =
        Element::make(ImagePayload{std::make_shared<image::Image>(10, 20, image::Mode::grey), {}});
    img->matrix = geom::Matrix::translation(100, 200);
    op->children = {img};
    auto commands = all(operation_commands(*op, true, 0));
    // For a picture the lead-in comes from its transformed box, not a path: its minimum corner
    // after the translation.
    EXPECT_EQ(commands[7].args, (std::vector<Value>{Value(100.0), Value(200.0)}));
    // Index 10 is the plot that follows the jog at index 9; the box is the picture's 10 by 20
    // pixels placed at (100, 200).
    EXPECT_EQ(plotted(commands[10]), geom::parse_path("M100,200 L100,220 L110,220 L110,200 Z"));
}

// The stream copies the geometry when it is made: an edit during the cut changes nothing.
TEST(VectorStream, EditingTheDesignAfterTheStreamStartsChangesNothing) {
    auto op = op_of("Cut");
    auto e = path("M0,0 L10,0");
    op->children = {e};
    // The snapshot is taken in this call, before the coroutine runs, so the edits below reach
    // neither the copied settings nor the copied path.
    auto stream = operation_commands(*op, true, 0);
    e->matrix.post_translate(1000, 0);
    std::get<geom::Path>(e->payload).clear();
    op->children.clear();
    op->speed = 1;
    auto commands = all(std::move(stream));
    EXPECT_EQ(commands[2].args, std::vector<Value>{Value(20.0)});
    EXPECT_EQ(plotted(commands[10]), geom::parse_path("M0,0 L10,0"));
}

// A job's own operation is plotted from its elements in place where they plot as they stand,
// and the stream is the one a copy gives.
TEST(VectorStream, InPlaceGeometryPlotsAsACopyWould) {
    auto op = op_of("Cut");
    auto standing = path("M0,0 L10,0 L10,10 Z");
    auto moved = path("M0,0 L10,0");
    moved->matrix = geom::Matrix::translation(5, 5);
    auto lone_move = path("M0,0 L10,0 M20,20");
    // standing has an identity matrix and no lone move, so it qualifies for in-place use; moved
    // has a placement and lone_move ends in a Move alone, so both are still copied.
    op->children = {standing, moved, lone_move};
    // Without rapid moves between subpaths, one plot per element.
    const auto copied = all(operation_commands(*op, false, 0, DesignPtr()));
    const auto in_place =
        all(operation_commands(*op, false, 0, DesignPtr(), StreamGeometry::in_place));
    ASSERT_EQ(codes(in_place), codes(copied));
    std::vector<const geom::Path*> plots;
    for (std::size_t i = 0; i < copied.size(); ++i)
        if (copied[i].code == COMMAND_PLOT) {
            EXPECT_EQ(plotted(in_place[i]), plotted(copied[i]));
            plots.push_back(&plotted(in_place[i]));
        }
    ASSERT_EQ(plots.size(), 3u);
    // Pointer comparisons: only the standing element's own path object is shared by the in-place
    // stream; the other two plots are new paths.
    EXPECT_EQ(plots[0], standing->path());
    EXPECT_NE(plots[1], moved->path());
    EXPECT_NE(plots[2], lone_move->path());
}

TEST(RasterStream, WithoutPicturesOnlyTheFrame) {
    auto op = op_of("Raster");
    op->children = {path("M0,0 L10,10")};
    // The line is not a picture and raster_snapshot skips it, so only the frame is left; raster
    // frames carry no step, which each picture sends for itself.
    EXPECT_EQ(codes(all(operation_commands(*op))),
              (std::vector<int>{COMMAND_MODE_RAPID, COMMAND_SET_ABSOLUTE, COMMAND_SET_SPEED,
                                COMMAND_SET_POWER, COMMAND_SET_D_RATIO, COMMAND_SET_ACCELERATION,
                                COMMAND_MODE_RAPID}));
    // A kind that is neither vector nor raster gives a stream with no commands at all.
    EXPECT_TRUE(all(operation_commands(*op_of("Unknown"))).empty());
}

ElementPtr picture(image::Image img) {
    return Element::make(ImagePayload{std::make_shared<image::Image>(std::move(img)), {}});
}

TEST(RasterStream, OnePlotterPerPictureAtItsOffset) {
    image::Image img(4, 2, image::Mode::one_bit);
    img.writable_pixels().setTo(255);
    // at(row, column), so this is the pixel in row 1, column 2.
    img.writable_pixels().at<std::uint8_t>(1, 2) = 0; // one black pixel at (2, 1)
    auto e = picture(img);
    // raster_snapshot keeps only the matrix's translation (e, f) as the picture's offset.
    e->matrix = geom::Matrix(2, 0, 0, 2, 1000, 2000); // scale is not applied
    // The kind "Raster" uses the operation's own step of 3; direction 1 gives X_AXIS with BOTTOM,
    // and swing adds UNIDIRECTIONAL.
    auto op = LaserOperation::make({{"operation", Value("Raster")},
                                    {"raster_step", Value(3)},
                                    {"raster_direction", Value(1)},
                                    {"raster_swing", Value(true)}});
    op->children = {e};
    auto commands = all(operation_commands(*op));
    ASSERT_EQ(
        codes({commands.begin() + 6, commands.end()}),
        (std::vector<int>{COMMAND_SET_STEP, COMMAND_MODE_RAPID, COMMAND_MOVE, COMMAND_SET_DIRECTION,
                          COMMAND_MODE_PROGRAM, COMMAND_RASTER, COMMAND_MODE_RAPID}));
    EXPECT_EQ(commands[6].args, std::vector<Value>{Value(3)});
    EXPECT_EQ(commands[8].args, (std::vector<Value>{Value(1006), Value(2003)}));
    // The arguments are start_right, start_bottom, x_lines, y_lines: start at the bottom and run
    // horizontal lines.
    EXPECT_EQ(commands[9].args,
              (std::vector<Value>{Value(false), Value(true), Value(true), Value(false)}));
    const auto& plotter = raster_of(commands[11]);
    EXPECT_EQ(plotter.traversal(), planning::BOTTOM | planning::UNIDIRECTIONAL);
    // A one-bit pixel goes through the grey filter: raw 0 gives (255 - 0) / 255 = 1, raw 255 gives
    // 0.
    EXPECT_EQ(plotter.px(2, 1), 1.0) << "black is full power";
    EXPECT_EQ(plotter.px(0, 0), 0.0) << "white is none";
    EXPECT_EQ(plotter.overscan(), 7) << "20 scene units over a step of 3";
}

// Passes enabled run the whole operation that many times in its order; passes not enabled, or
// a count below one, run it once. A saved design keeps the count, so it cuts the same again.
TEST(OperationStreams, EnabledPassesRunTheOperationThatManyTimes) {
    struct Case {
        bool enabled;
        std::int64_t passes;
        std::size_t runs;
    };
    // Expected runs follow settings_of: a disabled count always gives 1, and an enabled one is
    // raised to at least 1, so 0 and -4 both run once.
    for (const Case& c : {Case{false, 3, 1}, Case{true, 1, 1}, Case{true, 3, 3}, Case{true, 0, 1},
                          Case{true, -4, 1}}) {
        SCOPED_TRACE(::testing::Message() << c.enabled << " " << c.passes);
        auto cut = op_of("Cut");
        cut->children = {path("M0,0 L10,0"), path("M0,5 L10,5")};
        cut->passes_custom = c.enabled;
        cut->passes = c.passes;
        std::vector<geom::Path> plots;
        for (const auto& command : all(operation_commands(*cut, false, 0)))
            if (command.code == COMMAND_PLOT)
                plots.push_back(plotted(command));
        // Two elements and no rapid give two plots per run.
        ASSERT_EQ(plots.size(), 2 * c.runs);
        for (std::size_t i = 0; i < plots.size(); ++i)
            EXPECT_EQ(plots[i], plots[i % 2]) << i;
        auto image = op_of("Image");
        image->children = {picture(image::Image(4, 3, image::Mode::grey))};
        image->passes_custom = c.enabled;
        image->passes = c.passes;
        std::size_t rasters = 0;
        for (const auto& command : all(operation_commands(*image)))
            rasters += command.code == COMMAND_RASTER;
        EXPECT_EQ(rasters, c.runs);
    }
}

TEST(RasterStream, CrosshatchAddsACrossPass) {
    // Direction 4 takes X_AXIS with TOP, plus a cross pass of Y_AXIS with BOTTOM, for each picture
    // in each run.
    auto op = LaserOperation::make({{"operation", Value("Image")}, {"raster_direction", Value(4)}});
    auto e = picture(image::Image(4, 3, image::Mode::grey));
    // The kind "Image" reads each element's own raster_step, here the text "2"; without it the
    // step would be 1.
    e->values["raster_step"] = "2";
    op->children = {e};
    auto commands = all(operation_commands(*op));
    std::vector<int> traversals;
    for (const auto& c : commands) {
        if (c.code == COMMAND_RASTER)
            traversals.push_back(raster_of(c).traversal());
        if (c.code == COMMAND_SET_STEP) {
            EXPECT_EQ(c.args, std::vector<Value>{Value(2)}) << "an image takes its own step";
        }
    }
    EXPECT_EQ(traversals,
              (std::vector<int>{0, planning::Y_AXIS | planning::BOTTOM | planning::RIGHT}))
        << "an odd height starts the cross pass at the right";
}

struct FilterCase {
    const char* name;
    image::Image image;
    double value;
};

class PixelFilters : public ::testing::TestWithParam<FilterCase> {};

TEST_P(PixelFilters, GivePowerFractions) {
    auto op = op_of("Image");
    op->children = {picture(GetParam().image)};
    auto commands = all(operation_commands(*op));
    // Index 11 is the RASTER command: six frame commands, then SET_STEP, rapid, MOVE,
    // SET_DIRECTION and program mode.
    const auto& plotter = raster_of(commands.at(11));
    EXPECT_NEAR(plotter.px(0, 0), GetParam().value, 1e-12);
}

// A single pixel set to one value, so px(0, 0) alone shows what the filter makes of that value.
image::Image filled(image::Mode mode, cv::Scalar value, image::Palette palette = {}) {
    image::Image img(1, 1, mode, std::move(palette));
    img.writable_pixels().setTo(value);
    return img;
}

INSTANTIATE_TEST_SUITE_P(
    Modes, PixelFilters,
    ::testing::Values(
        FilterCase{"grey", filled(image::Mode::grey, cv::Scalar(51)), 204 / 255.0},
        FilterCase{"palette", filled(image::Mode::palette, cv::Scalar(1), {{}, {30, 60, 90, 255}}),
                   1 - 180 / 765.0},
        FilterCase{"rgb", filled(image::Mode::rgb, cv::Scalar(10, 20, 30)), 1 - 60 / 765.0},
        FilterCase{"rgba_half_transparent", filled(image::Mode::rgba, cv::Scalar(0, 0, 0, 51)),
                   0.2}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace vantrel::planning
