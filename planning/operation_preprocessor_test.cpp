/*
 * Tests that process() queues only the steps a list needs, and what each step does to small lists
 * built by the helpers here. It also covers picture resampling, the command streams of job steps
 * and the default rasterizer. The last group checks that a job prepared from the live operations
 * equals one prepared from deep copies, shares no element with the design, and stays the same when
 * the design is edited afterwards.
 */
#include "kernel/device.h"
#include "planning/operation_preprocessor.h"
#include "platform/geom/path_data.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

namespace vantrel::planning {
namespace {

using elements::Element;
using elements::ElementPtr;
using elements::LaserOperation;
using elements::OperationPtr;
using image::Image;
using image::Mode;

// Every operation gets raster step 1 unless a step is given.
OperationPtr operation(const char* kind, std::vector<ElementPtr> children, std::int64_t step = 1) {
    auto op = LaserOperation::make();
    op->operation = kind;
    op->raster_step = step;
    op->children = std::move(children);
    return op;
}

// Each path gets a black stroke.
ElementPtr path(const char* d) {
    auto e = Element::make(geom::parse_path(d));
    e->stroke = geom::Color::from_rgb(0, 0, 0);
    return e;
}

ElementPtr text() {
    return Element::make(elements::TextPayload{"words"});
}

// Grey pictures have one 8-bit channel and any other mode four, with every channel of every pixel
// set to value.
ElementPtr picture(int w, int h, geom::Matrix m, Mode mode = Mode::grey, int value = 0) {
    auto e = Element::make(elements::ImagePayload{
        std::make_shared<const Image>(Image::from_pixels(
            cv::Mat(h, w, mode == Mode::grey ? CV_8UC1 : CV_8UC4, cv::Scalar::all(value)), mode)),
        {}});
    e->matrix = m;
    return e;
}

std::vector<std::string> names(const OperationPreprocessor& p) {
    std::vector<std::string> out;
    for (const PreparationStep& s : p.commands())
        out.push_back(s.name);
    return out;
}

struct QueueCase {
    std::string name;
    // A factory rather than a list, so each run builds fresh elements.
    std::function<JobList()> list;
    std::vector<std::string> queued;
    friend void PrintTo(const QueueCase& c, std::ostream* out) { *out << c.name; }
};

class Queues : public testing::TestWithParam<QueueCase> {};

TEST_P(Queues, TheStepsTheListNeeds) {
    OperationPreprocessor p;
    // Only process() runs, so the names are exactly what was queued.
    p.process(std::make_shared<JobList>(GetParam().list()));
    EXPECT_EQ(names(p), GetParam().queued);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Queues,
    testing::Values(QueueCase{"path_and_text_cut",
                              [] {
                                  // The text queues strip_text and the Cut queues optimize_cuts,
                                  // in that order.
                                  return JobList{operation("Cut", {path("M0,0 L10,0"), text()})};
                              },
                              {"strip_text", "optimize_cuts"}},
                    QueueCase{"picture_at_its_scale_needs_nothing",
                              [] {
                                  // Step 2 matches the scaling(2,2) placement, and a single
                                  // picture is not rendered, so nothing is queued.
                                  return JobList{operation(
                                      "Raster", {picture(4, 4, geom::Matrix::scaling(2, 2))}, 2)};
                              },
                              {}},
                    QueueCase{"picture_off_the_grid_is_actualized",
                              [] {
                                  // Step 3 does not match a scale of 2, so the picture needs
                                  // resampling.
                                  return JobList{operation(
                                      "Raster", {picture(4, 4, geom::Matrix::scaling(2, 2))}, 3)};
                              },
                              {"actualize"}},
                    QueueCase{"raster_of_paths_is_rendered",
                              [] { return JobList{operation("Raster", {path("M0,0 L10,10")})}; },
                              {"make_image"}},
                    QueueCase{
                        "steps_and_notes_are_passed_over",
                        [] {
                            // A list with no operations queues nothing.
                            return JobList{home(), std::string("note"), JobStep{"x", nullptr}};
                        },
                        {}}),
    [](const auto& info) { return info.param.name; });

// A fill-only shape in front is cut with the rest, in the one ordered path.
TEST(OperationPreprocessor, StripTextThenOneOrderedPath) {
    auto filled = path("M200,0 L300,0 L300,100 Z");
    filled->stroke = geom::Color::none();
    filled->fill = geom::Color::from_rgb(0, 0, 255);
    auto cut = operation("Cut", {filled, path("M0,0 L100,0 L100,100 L0,100 Z"), text(),
                                 path("M25,25 L75,25 L75,75 L25,75 Z")});
    auto texts_only = operation("Engrave", {text(), text()});
    // A cut mixing a fill-only triangle, a square, a text and an inner square, plus an engrave of
    // texts only and a beep step.
    auto list = std::make_shared<JobList>(JobList{cut, texts_only, beep()});
    OperationPreprocessor p;
    p.process(list);
    p.execute();
    EXPECT_TRUE(p.commands().empty());
    // Two entries remain, the cut and the beep.
    ASSERT_EQ(list->size(), 2u); // the text-only engrave is gone, the step stays
    ASSERT_EQ(cut->children.size(), 1u);
    const std::vector<geom::Path> subs = cut->children[0]->path()->subpaths();
    // Three subpaths: the triangle, the outer square and the inner square.
    ASSERT_EQ(subs.size(), 3u);
    const auto inner = std::find_if(subs.begin(), subs.end(),
                                    [](const geom::Path& s) { return s.first_point()->x == 25; });
    const auto outer = std::find_if(subs.begin(), subs.end(),
                                    [](const geom::Path& s) { return s.bbox().max_x == 100; });
    ASSERT_NE(inner, subs.end());
    ASSERT_NE(outer, subs.end());
    EXPECT_LT(inner, outer) << "the inner square before the one around it";
    EXPECT_EQ(std::count_if(subs.begin(), subs.end(),
                            [](const geom::Path& s) { return s.bbox().min_x == 200; }),
              1)
        << "the filled triangle is cut too";
}

// A shape far past any bed, joined with the rest of its colour, had the plotter refuse the
// whole joined path under the first shape's name.
TEST(OperationPreprocessor, AShapeBeyondReachStaysApartAfterTheJoinedPath) {
    auto square = path("M0,0 L100,0 L100,100 L0,100 Z");
    square->values["id"] = "square";
    auto far = path("M0,0 L1e12,0");
    far->values["id"] = "far";
    auto inner = path("M25,25 L75,25 L75,75 L25,75 Z");
    auto cut = operation("Cut", {square, far, inner});
    Device device;
    // A 310 mm bed puts the 1e12 line far beyond reach while the squares stay inside.
    device.setting(ValueType::Int, "bed_width", Value(310));
    OperationPreprocessor p;
    p.device = &device;
    p.process(std::make_shared<JobList>(JobList{cut}));
    p.execute();
    ASSERT_EQ(cut->children.size(), 2u);
    EXPECT_EQ(*cut->children[0]->values.find("id"), "square");
    // Only the square and the inner square are joined; the joined path keeps the square's id.
    EXPECT_EQ(cut->children[0]->path()->subpaths().size(), 2u);
    // The far line is the same element, not a copy.
    EXPECT_EQ(cut->children[1], far);

    auto alone = operation("Cut", {far});
    OperationPreprocessor q;
    // With no device the default bed is used; after removing the far line no shape is left to
    // join, so the far line alone remains.
    q.process(std::make_shared<JobList>(JobList{alone}));
    q.execute();
    ASSERT_EQ(alone->children.size(), 1u);
    EXPECT_EQ(alone->children[0], far);
}

TEST(OperationPreprocessor, ProcessTwiceQueuesTwice) {
    auto list = std::make_shared<JobList>(JobList{operation("Cut", {path("M0,0 L1,1")})});
    OperationPreprocessor p;
    p.process(list);
    // process() appends to the queue and never clears it.
    p.process(list);
    EXPECT_EQ(names(p), (std::vector<std::string>{"optimize_cuts", "optimize_cuts"}));
}

TEST(OperationPreprocessor, RotaryScalesAboutTheHeadOnlyWhenOn) {
    Device device;
    device.setting<bool>("rotary", false);
    device.setting<double>("scale_x", 2.0);
    device.setting<double>("scale_y", 1.0);
    device.setting<double>("current_x", 10.0);
    device.setting<double>("current_y", 0.0);
    auto line = path("M10,0 L20,0");
    auto list = std::make_shared<JobList>(JobList{operation("Engrave", {line})});
    OperationPreprocessor p;
    p.device = &device;
    p.process(list);
    // With the rotary off nothing is queued, even though scale_x is 2.
    EXPECT_TRUE(p.commands().empty());
    device.set_attr("rotary", true);
    p.process(list);
    EXPECT_EQ(names(p), (std::vector<std::string>{"scale_for_rotary"}));
    p.execute();
    // Scaled by 2 about the head at x 10: 10 + 2 × (20 − 10) = 30, and x 10 stays.
    EXPECT_EQ(line->matrix.apply({20, 0}), geom::Point(30, 0));
    EXPECT_EQ(line->matrix.apply({10, 0}), geom::Point(10, 0));
}

TEST(OperationPreprocessor, RotatedPictureBecomesRgbaWithTransparentCorners) {
    // A picture turned 45° with no step given is resampled at its own step of 1.
    auto e = picture(20, 20, geom::Matrix::rotation(M_PI / 4).post_translate(100, 50));
    ASSERT_TRUE(OperationPreprocessor::needs_actualization(*e));
    OperationPreprocessor::make_actual(*e);
    const Image& out = *e->image()->image;
    EXPECT_EQ(out.mode(), Mode::rgba);
    // The alpha of the first pixel is 0, so the corner outside the turned picture is transparent.
    EXPECT_EQ(out.row(0)[3], 0);
    EXPECT_EQ(e->matrix.a, 1);
    EXPECT_EQ(e->matrix.b, 0);
    EXPECT_EQ(e->matrix.c, 0);
    EXPECT_EQ(e->matrix.d, 1);
    // After resampling, the picture needs no further actualization.
    EXPECT_FALSE(OperationPreprocessor::needs_actualization(*e));
    EXPECT_EQ(*e->values.find("image_width"), std::to_string(out.width()));
}

TEST(OperationPreprocessor, BlackBorderStaysAtStepThree) {
    cv::Mat m(60, 90, CV_8UC1, cv::Scalar(0));
    // A 90 × 60 black picture with a white inside, leaving a 6-pixel black border.
    m(cv::Rect(6, 6, 78, 48)).setTo(255);
    auto e = Element::make(elements::ImagePayload{
        std::make_shared<const Image>(Image::from_pixels(m, Mode::grey)), {}});
    OperationPreprocessor::make_actual(*e, 3.0);
    const Image& out = *e->image()->image;
    // At step 3 the 6-pixel border becomes 2 output pixels, so the edges stay dark and the middle
    // bright.
    ASSERT_EQ(out.width(), 30); // ceil(90 / 3), not 90 scene units
    ASSERT_EQ(out.height(), 20);
    EXPECT_LT(out.row(0)[0], 20);
    EXPECT_LT(out.row(19)[29], 20);
    EXPECT_GT(out.row(10)[15], 235);
    EXPECT_EQ(e->matrix, geom::Matrix::scaling(3, 3));
}

TEST(OperationPreprocessor, TooLargeARasterIsRefusedAndTheElementKept) {
    // Ten pixels scaled by 1e5 would need a raster far too large at step 1.
    auto e = picture(10, 10, geom::Matrix::scaling(1e5, 1e5));
    const geom::Matrix before = e->matrix;
    EXPECT_THROW(OperationPreprocessor::make_actual(*e, 1.0), ValueError);
    EXPECT_EQ(e->matrix, before);
    EXPECT_EQ(e->image()->image->width(), 10);
}

std::vector<std::string> commands_of(const JobStep& step) {
    // Bare commands are listed by name, others by name and argument count.
    std::vector<std::string> out;
    auto stream = step.make();
    while (auto c = stream.next())
        out.push_back(c->bare ? command_name(c->code)
                              : command_name(c->code) + "(" + std::to_string(c->args.size()) + ")");
    return out;
}

TEST(JobSteps, YieldTheirCommands) {
    EXPECT_EQ(commands_of(origin()),
              (std::vector<std::string>{"COMMAND_WAIT_FINISH", "COMMAND_MODE_RAPID",
                                        "COMMAND_SET_ABSOLUTE", "COMMAND_MOVE(2)"}));
    EXPECT_EQ(commands_of(home()),
              (std::vector<std::string>{"COMMAND_WAIT_FINISH", "COMMAND_HOME"}));
    EXPECT_EQ(commands_of(physicalhome()),
              (std::vector<std::string>{"COMMAND_WAIT_FINISH", "COMMAND_HOME(2)"}));
    EXPECT_EQ(commands_of(wait()),
              (std::vector<std::string>{"COMMAND_WAIT_FINISH", "COMMAND_WAIT(1)"}));
    EXPECT_EQ(commands_of(beep()),
              (std::vector<std::string>{"COMMAND_WAIT_FINISH", "COMMAND_BEEP"}));
    // Offset (10.7, −3.2) sets the position to the negated values with the fractions dropped: −10
    // and 3.
    const JobStep o = offset(10.7, -3.2);
    EXPECT_EQ(o.name, "offset_value");
    auto stream = o.make();
    // The first command is skipped; the second is the one that sets the position.
    stream.next();
    const auto set = stream.next();
    ASSERT_TRUE(set);
    EXPECT_EQ(set->code, COMMAND_SET_POSITION);
    EXPECT_EQ(set->args, (std::vector<Value>{Value(-10), Value(3)}));
}

TEST(JobSteps, StreamOutlivesItsStep) {
    // The job window closes once its job starts, while the device still reads the steps.
    auto step = std::make_unique<JobStep>(beep());
    // The stream is taken before the step is destroyed, and it still yields both commands.
    auto stream = step->make();
    step.reset();
    std::vector<int> codes;
    while (auto c = stream.next())
        codes.push_back(c->code);
    EXPECT_EQ(codes, (std::vector<int>{COMMAND_WAIT_FINISH, COMMAND_BEEP}));
}

} // namespace
} // namespace vantrel::planning

namespace vantrel::planning {
namespace {

TEST(OperationPreprocessor, DefaultRasterizerRendersRasterOperations) {
    set_default_rasterizer([](const LaserOperation&, const geom::BBox&, std::int64_t) {
        return std::make_shared<const Image>(3, 2, Mode::rgb);
    });
    // Built while the fake is set, so it keeps its own copy after the default is cleared.
    OperationPreprocessor preparation;
    set_default_rasterizer(nullptr);
    auto list = std::make_shared<JobList>(
        JobList{operation("Raster", {path("M 10,20 L 40,20 L 40,50 Z"), path("M 0,0 L 1,1")}, 1)});
    preparation.process(list);
    preparation.execute();
    const auto& op = std::get<OperationPtr>(list->front());
    ASSERT_EQ(op->children.size(), 1u);
    ASSERT_TRUE(op->children[0]->is_image());
    // The width of 3 comes from the fake rasterizer's picture.
    EXPECT_EQ(op->children[0]->image()->image->width(), 3);
    EXPECT_EQ(op->children[0]->matrix, geom::Matrix::translation(0, 0));
    // A preprocessor made after the default is cleared leaves such operations alone.
    EXPECT_FALSE(OperationPreprocessor().rasterizer);
}

// --- a job prepared from the live operations ---------------------------------------------

// What a job or a design holds, element by element: the geometry plotted, the stroke, the
// placement.
struct HeldElement {
    geom::Path plotted;
    std::optional<geom::Color> stroke;
    geom::Matrix matrix;
    bool operator==(const HeldElement&) const = default;
};
// Flattens every operation's children into one list, in order, skipping steps and notes.
std::vector<HeldElement> held_elements(const JobList& list) {
    std::vector<HeldElement> out;
    for (const JobEntry& entry : list)
        if (const auto* op = std::get_if<OperationPtr>(&entry))
            for (const ElementPtr& e : (*op)->children)
                out.push_back({e->plot_path(), e->stroke, e->matrix});
    return out;
}

struct LiveCase {
    std::string name;
    std::function<std::vector<OperationPtr>()> design;
    bool rotary = false;
    friend void PrintTo(const LiveCase& c, std::ostream* out) { *out << c.name; }
};

class LiveOperations : public testing::TestWithParam<LiveCase> {
protected:
    // GetParam() sets the rotary per case. The 310 mm bed, scale 2 by 1 and head at (10, 0) match
    // the single-step tests, so each case exercises the steps it names.
    LiveOperations() {
        device.setting(ValueType::Int, "bed_width", Value(310));
        device.setting<bool>("rotary", GetParam().rotary);
        device.setting<double>("scale_x", 2.0);
        device.setting<double>("scale_y", 1.0);
        device.setting<double>("current_x", 10.0);
        device.setting<double>("current_y", 0.0);
    }
    Device device;
};

// The job is the one deep copies would give; the design is left as it was, shares no element
// with the job, and whatever is edited after leaves the job as it was.
TEST_P(LiveOperations, TheJobIsItsOwnAndTheDesignUntouched) {
    const std::vector<OperationPtr> design = GetParam().design();
    JobList live_list;
    for (const OperationPtr& op : design)
        live_list.push_back(op);
    const std::vector<HeldElement> design_before = held_elements(live_list);

    // Deep copies prepared by process() are the reference the live path must match.
    auto copies = std::make_shared<JobList>();
    for (const OperationPtr& op : design)
        copies->push_back(op->copy());
    OperationPreprocessor by_copies;
    by_copies.device = &device;
    by_copies.process(copies);
    by_copies.execute();

    OperationPreprocessor from_live;
    from_live.device = &device;
    const std::shared_ptr<JobList> job = from_live.process_live(design);
    from_live.execute();
    const std::vector<HeldElement> prepared = held_elements(*job);
    EXPECT_EQ(prepared, held_elements(*copies));
    // The design still holds what it held before the job was prepared.
    EXPECT_EQ(held_elements(live_list), design_before);

    // Compares pointers, so no element of the job may be one the design still holds.
    for (const JobEntry& entry : *job)
        for (const ElementPtr& e : std::get<OperationPtr>(entry)->children)
            for (const OperationPtr& op : design)
                EXPECT_EQ(std::count(op->children.begin(), op->children.end(), e), 0)
                    << e->repr() << " is the design's own";

    // Edits every design element afterwards, in placement, stroke and geometry.
    for (const OperationPtr& op : design)
        for (const ElementPtr& e : op->children) {
            e->matrix.post_translate(1000, 0);
            e->stroke = geom::Color::from_rgb(0, 0, 255);
            if (e->is_path())
                e->payload = geom::parse_path("M0,0 L5,5");
        }
    // None of these edits reaches the prepared job.
    EXPECT_EQ(held_elements(*job), prepared);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LiveOperations,
    testing::Values(
        LiveCase{"joined_cut",
                 [] {
                     return std::vector<OperationPtr>{operation(
                         "Cut", {path("M0,0 L100,0 L100,100 L0,100 Z"),
                                 path("M25,25 L75,25 L75,75 L25,75 Z"), path("M200,0 L300,50")})};
                 }},
        LiveCase{"cut_with_a_shape_beyond_reach",
                 [] {
                     return std::vector<OperationPtr>{operation(
                         "Cut", {path("M0,0 L100,0 L100,100 L0,100 Z"), path("M0,0 L1e12,0")})};
                 }},
        LiveCase{"cut_and_engrave_of_one_shape_with_a_text",
                 [] {
                     // One element held by both operations exercises the deduplication in
                     // borrowed_.
                     const ElementPtr shared = path("M0,0 L10,0 L10,10 Z");
                     return std::vector<OperationPtr>{
                         operation("Cut", {shared, text(), path("M50,50 L60,60")}),
                         operation("Engrave", {text(), shared})};
                 }},
        LiveCase{"engrave_on_the_rotary",
                 [] {
                     // Runs with the rotary on, so rotary scaling runs on borrowed elements.
                     return std::vector<OperationPtr>{
                         operation("Engrave", {path("M10,0 L20,0"), path("M0,5 L30,5")})};
                 },
                 true},
        LiveCase{"turned_picture",
                 [] {
                     // A turned picture in an Image operation is resampled at its own step.
                     return std::vector<OperationPtr>{operation(
                         "Image",
                         {picture(8, 8, geom::Matrix::rotation(M_PI / 6).post_translate(40, 10))})};
                 }}),
    [](const auto& info) { return info.param.name; });

} // namespace
} // namespace vantrel::planning
