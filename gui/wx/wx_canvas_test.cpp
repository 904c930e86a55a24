#include "gui/render/frame_cache.h"
#include "gui/render/laser_render.h"
#include "gui/wx/image_canvas.h"
#include "platform/geom/shapes.h"

#include <chrono>
#include <functional>
#include <gtest/gtest.h>

namespace vantrel::gui {
namespace {

using elements::Element;
using elements::ElementPtr;

geom::Path square(double x0, double y0, double x1, double y1) {
    return geom::rect_path(x0, y0, x1 - x0, y1 - y0);
}

ElementPtr dejavu_text(const char* words, double x, double y, double size,
                       const char* anchor = "start") {
    elements::TextPayload t;
    t.text = words;
    t.x = x;
    t.y = y;
    t.font_size = size;
    t.font_family = "DejaVu Sans";
    t.anchor = anchor;
    return Element::make(std::move(t));
}

// Columns holding a dark pixel, as [first, last]; (-1, -1) when none.
std::pair<int, int> dark_columns(const image::Image& picture) {
    int first = -1, last = -1;
    for (int x = 0; x < picture.width(); ++x)
        for (int y = 0; y < picture.height(); ++y)
            if (picture.color_at(x, y).r < 128) {
                if (first < 0)
                    first = x;
                last = x;
                break;
            }
    return {first, last};
}

TEST(ImageCanvas, FillsStrokesAndBlendsUnderTheTransform) {
    ImageCanvas canvas(60, 40);
    canvas.concat(geom::Matrix::scaling(2, 2));
    canvas.push();
    canvas.concat(geom::Matrix::translation(5, 5));
    canvas.set_brush(geom::Color::from_rgb(255, 0, 0));
    canvas.fill_path(square(0, 0, 5, 5)); // pixels 10..20
    canvas.pop();
    canvas.pop(); // unmatched: ignored
    canvas.set_brush(geom::Color::from_rgb(0, 0, 255, 128));
    canvas.fill_path(square(20, 5, 25, 10)); // pixels 40..50, half blue over white
    canvas.set_brush(std::nullopt);
    canvas.set_pen(geom::Color::from_rgb(0, 0, 0), 1);
    canvas.stroke_path(square(1, 15, 29, 19));
    const image::Image picture = canvas.picture();
    EXPECT_EQ(picture.color_at(15, 15), (image::PaletteEntry{255, 0, 0, 255}));
    EXPECT_EQ(picture.color_at(25, 15).r, 255);
    const auto blended = picture.color_at(45, 15);
    EXPECT_NEAR(blended.r, 127, 3);
    EXPECT_EQ(blended.b, 255);
    EXPECT_LT(picture.color_at(30, 30).r, 100); // on the stroke at y 15 * 2
    EXPECT_EQ(picture.color_at(30, 34).r, 255); // inside the stroked square, not filled
    // Finished: more drawing changes nothing.
    canvas.fill_path(square(0, 0, 30, 20));
    EXPECT_EQ(canvas.picture().color_at(25, 15).r, 255);
}

TEST(ImageCanvas, PicturesAreStretchedOverTheirBox) {
    image::Image black(2, 1, image::Mode::rgb);
    ImageCanvas canvas(40, 20);
    canvas.concat(geom::Matrix::translation(10, 5));
    canvas.draw_image(black, 20, 10);
    const image::Image picture = canvas.picture();
    EXPECT_LT(picture.color_at(20, 10).r, 40); // smoothed towards the edges
    EXPECT_EQ(picture.color_at(5, 10).r, 255);
    EXPECT_EQ(picture.color_at(35, 10).r, 255);
}

struct AnchorCase {
    const char* anchor;
    int first_min, first_max, last_min, last_max; // where the ink starts and ends
};

class TextAnchor : public ::testing::TestWithParam<AnchorCase> {};

TEST_P(TextAnchor, MeasuredExtentPlacesTheTextAndIsWrittenBack) {
    const ElementPtr text = dejavu_text("MMMM", 200, 80, 40, GetParam().anchor);
    int reported = 0;
    const LaserRender render([&](const ElementPtr& e) { reported += e == text; });

    ImageCanvas canvas(400, 100);
    render.render(std::vector{text}, canvas);
    const elements::TextPayload& measured = *text->text();
    EXPECT_GT(measured.width, 100);
    EXPECT_LT(measured.width, 200);
    EXPECT_GT(measured.height, 40);
    EXPECT_LT(measured.height, 60);
    EXPECT_EQ(reported, 1);
    const auto [first, last] = dark_columns(canvas.picture());
    EXPECT_GE(first, GetParam().first_min) << "first " << first;
    EXPECT_LE(first, GetParam().first_max) << "first " << first;
    EXPECT_GE(last, GetParam().last_min) << "last " << last;
    EXPECT_LE(last, GetParam().last_max) << "last " << last;

    // The same extent again is no change.
    ImageCanvas again(400, 100);
    render.render(std::vector{text}, again);
    EXPECT_EQ(reported, 1);
}

INSTANTIATE_TEST_SUITE_P(Anchors, TextAnchor,
                         ::testing::Values(AnchorCase{"start", 198, 210, 300, 400},
                                           AnchorCase{"middle", 100, 150, 250, 300},
                                           AnchorCase{"end", 0, 100, 190, 202}),
                         [](const auto& info) { return std::string(info.param.anchor); });

TEST(ImageCanvas, TextStandsAboveItsAnchorInTheFillColour) {
    const ElementPtr text = dejavu_text("HH", 10, 60, 30);
    text->fill = geom::Color::from_rgb(0, 0, 255);
    ImageCanvas canvas(100, 100);
    LaserRender().render(std::vector{text}, canvas);
    const image::Image picture = canvas.picture();
    int blue_above = 0, ink_below = 0;
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 100; ++x) {
            const auto c = picture.color_at(x, y);
            if (c.r < 100 && c.b > 200)
                blue_above += y < 60;
            if (c.r < 200)
                ink_below += y >= 60;
        }
    EXPECT_GT(blue_above, 50);
    EXPECT_EQ(ink_below, 0);
}

TEST(ImageCanvas, AnElementsToolkitPathIsKeptUntilItsCacheIsEmptied) {
    const ElementPtr box = Element::make(square(0, 0, 10, 10));
    box->fill = geom::Color::from_rgb(0, 0, 0);
    const auto frame = [&] {
        ImageCanvas canvas(40, 20);
        LaserRender().render(std::vector{box}, canvas);
        return canvas.picture();
    };
    EXPECT_EQ(frame().color_at(5, 5).r, 0);
    ASSERT_TRUE(box->deco.cache);
    // Geometry changed without telling the store: the kept path is still what is drawn.
    *box->path() = square(20, 0, 30, 10);
    EXPECT_EQ(frame().color_at(25, 5).r, 255);
    // The store empties the slot on such a change (altered), and the next frame follows.
    box->deco.cache.reset();
    const image::Image moved = frame();
    EXPECT_EQ(moved.color_at(25, 5).r, 0);
    EXPECT_EQ(moved.color_at(5, 5).r, 255);
}

struct FrameChange {
    const char* label;
    std::function<void(Element&, geom::Matrix& view, std::int64_t& flags)> change;
    bool reused;
};

class FrameCacheReuse : public ::testing::TestWithParam<FrameChange> {};

TEST_P(FrameCacheReuse, KeptFrameServesOnlyWhileNothingThatShapesItChanged) {
    const ElementPtr box = Element::make(square(0, 0, 10, 10));
    box->fill = geom::Color::from_rgb(0, 0, 0);
    geom::Matrix view = geom::Matrix::scaling(2, 2);
    std::int64_t flags = 0;
    FrameCache frames;
    const auto frame = [&] {
        ImageCanvas canvas(60, 30);
        canvas.concat(view);
        frames.render(LaserRender(), std::vector{box}, canvas, flags);
        return canvas.picture();
    };
    const image::Image first = frame();
    EXPECT_FALSE(frames.reused());
    EXPECT_EQ(first.color_at(15, 15).r, 0);
    GetParam().change(*box, view, flags);
    const image::Image second = frame();
    EXPECT_EQ(frames.reused(), GetParam().reused);
    if (GetParam().reused) {
        for (int y = 0; y < first.height(); ++y)
            for (int x = 0; x < first.width(); ++x)
                ASSERT_EQ(second.color_at(x, y), first.color_at(x, y)) << x << "," << y;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Changes, FrameCacheReuse,
    ::testing::Values(
        FrameChange{"Nothing", [](Element&, geom::Matrix&, std::int64_t&) {}, true},
        FrameChange{"ElementMoved",
                    [](Element& e, geom::Matrix&, std::int64_t&) {
                        e.matrix = geom::Matrix::translation(5, 0);
                    },
                    false},
        FrameChange{"FillChanged",
                    [](Element& e, geom::Matrix&, std::int64_t&) {
                        e.fill = geom::Color::from_rgb(255, 0, 0);
                    },
                    false},
        FrameChange{"GeometryAltered",
                    [](Element& e, geom::Matrix&, std::int64_t&) { e.deco.cache.reset(); }, false},
        FrameChange{"ViewPanned",
                    [](Element&, geom::Matrix& view, std::int64_t&) {
                        view = geom::Matrix::translation(1, 0) * view;
                    },
                    false},
        FrameChange{"DrawModeChanged",
                    [](Element&, geom::Matrix&, std::int64_t& flags) { flags = 1; }, false}),
    [](const auto& info) { return std::string(info.param.label); });

// A frame drawn in slices, one slice a call (no time to spare), ends as the frame drawn whole,
// each partial frame drawing every element of its slices once; a change between slices starts
// the frame over; the whole frame is then kept.
TEST(FrameCacheSlices, SlicedFrameEndsAsTheWholeFrameAndStartsOverOnAChange) {
    std::vector<ElementPtr> parts;
    for (int i = 0; i < 24'000; ++i) {
        const double x = (i * 37) % 190, y = (i * 53) % 90;
        ElementPtr part = Element::make(square(x, y, x + 7.5, y + 5.5));
        part->stroke = geom::Color::from_rgb(i % 2 ? 255 : 0, 0, 0);
        if (i % 3 == 0)
            part->fill = geom::Color::from_rgb(0, 0, 255);
        parts.push_back(std::move(part));
    }
    const auto whole = [&] {
        ImageCanvas canvas(200, 100);
        FrameCache().render(LaserRender(), parts, canvas);
        return canvas.picture();
    };
    FrameCache frames;
    const auto sliced = [&](int& calls) {
        image::Image picture;
        for (bool done = false; !done; ++calls) {
            ImageCanvas canvas(200, 100);
            done = frames.render_in_slices(LaserRender(), parts, canvas, 0, 1.0,
                                           std::chrono::milliseconds(0));
            picture = canvas.picture();
            EXPECT_FALSE(frames.reused());
        }
        return picture;
    };
    const auto expect_same = [](const image::Image& a, const image::Image& b) {
        for (int y = 0; y < a.height(); ++y)
            for (int x = 0; x < a.width(); ++x)
                for (auto band :
                     {&image::PaletteEntry::r, &image::PaletteEntry::g, &image::PaletteEntry::b})
                    // Layers over layers round a smoothed edge a little differently; an
                    // element drawn twice would darken a half-covered edge by some 60.
                    ASSERT_NEAR(a.color_at(x, y).*band, b.color_at(x, y).*band, 8) << x << "," << y;
    };
    int calls = 0;
    expect_same(sliced(calls), whole());
    EXPECT_GT(calls, 2);

    // Part way through, an element of the slices drawn moves: the frame starts over.
    parts.front()->deco.cache.reset();
    parts.front()->matrix = geom::Matrix::translation(0, 1);
    ImageCanvas first(200, 100);
    EXPECT_FALSE(
        frames.render_in_slices(LaserRender(), parts, first, 0, 1.0, std::chrono::milliseconds(0)));
    parts.front()->matrix = geom::Matrix::translation(3, 0);
    calls = 0;
    expect_same(sliced(calls), whole());

    // The whole frame was kept as one picture, which the frames after it show.
    for (int frame = 0; frame < 2; ++frame) {
        ImageCanvas kept(200, 100);
        EXPECT_TRUE(frames.render_in_slices(LaserRender(), parts, kept, 0, 1.0,
                                            std::chrono::milliseconds(0)));
        EXPECT_TRUE(frames.reused());
        expect_same(kept.picture(), whole());
    }
}

// A black mark at the lower right, first in the list, then 6,000 small blue parts above it that
// never reach it: a frame too large to draw in one slice, with one place that shows a change.
std::vector<ElementPtr> mark_below_small_parts(ElementPtr& mark) {
    std::vector<ElementPtr> parts;
    mark = Element::make(square(150, 70, 190, 95));
    mark->fill = geom::Color::from_rgb(0, 0, 0);
    parts.push_back(mark);
    for (int i = 0; i < 6'000; ++i) {
        const double x = (i * 37) % 190, y = (i * 53) % 50;
        ElementPtr part = Element::make(square(x, y, x + 7.5, y + 5.5));
        part->stroke = geom::Color::from_rgb(0, 0, 255);
        parts.push_back(std::move(part));
    }
    return parts;
}

// With the store's revision, the calls after the first go on without a pass over the elements.
// A change the revision announces starts the frame over at the next call; one made in place
// without a word is found before the frame is kept, so the kept frame is never the old design.
class FrameCacheRevision : public ::testing::TestWithParam<bool> {};

TEST_P(FrameCacheRevision, AChangeToDrawnSlicesNeverEndsInTheKeptFrame) {
    const bool announced = GetParam();
    ElementPtr mark;
    std::vector<ElementPtr> parts = mark_below_small_parts(mark);
    FrameCache frames;
    std::uint64_t revision = 1;
    const auto call = [&](image::Image& picture) {
        ImageCanvas canvas(200, 100);
        const bool whole = frames.render_in_slices(LaserRender(), parts, canvas, 0, 1.0,
                                                   std::chrono::milliseconds(0), revision);
        picture = canvas.picture();
        return whole;
    };
    image::Image picture;
    ASSERT_FALSE(call(picture));
    ASSERT_FALSE(call(picture));
    EXPECT_EQ(picture.color_at(170, 85).r, 0);
    // The mark, drawn in the first slice, moves to the left.
    mark->matrix = geom::Matrix::translation(-140, 0);
    if (announced)
        ++revision;
    const bool whole = call(picture);
    EXPECT_FALSE(whole);
    if (announced) {
        EXPECT_EQ(picture.color_at(170, 85).r, 255);
        EXPECT_EQ(picture.color_at(30, 85).r, 0);
    }
    int calls = 0;
    for (bool done = whole; !done && calls < 100; ++calls)
        done = call(picture);
    EXPECT_EQ(frames.shown(), FrameCache::Shown::whole);
    EXPECT_EQ(picture.color_at(170, 85).r, 255);
    EXPECT_EQ(picture.color_at(30, 85).r, 0);
    // The kept frame is the one shown from now on.
    EXPECT_TRUE(call(picture));
    EXPECT_TRUE(frames.reused());
    EXPECT_EQ(picture.color_at(170, 85).r, 255);
    EXPECT_EQ(picture.color_at(30, 85).r, 0);
}

INSTANTIATE_TEST_SUITE_P(Changes, FrameCacheRevision, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Announced" : "InPlace"; });

// A wheel step after a whole frame shows that frame as the stand-in without a pass over the
// elements while the revision stays. An edit between two steps is still what the sharp frame
// shows: one the revision announces is never stood in for by the old picture, one made in place
// is found before the frame is kept.
class FrameCacheWheelEdit : public ::testing::TestWithParam<bool> {};

TEST_P(FrameCacheWheelEdit, AnEditBetweenStepsIsWhatTheSharpFrameShows) {
    const bool announced = GetParam();
    ElementPtr mark;
    std::vector<ElementPtr> parts = mark_below_small_parts(mark);
    FrameCache frames;
    std::uint64_t revision = 1;
    using Shown = FrameCache::Shown;
    const auto frame = [&](const geom::Matrix& view, image::Image& picture) {
        ImageCanvas canvas(200, 100);
        canvas.concat(view);
        const bool whole = frames.render_in_slices(LaserRender(), parts, canvas, 0, 1.0,
                                                   std::chrono::milliseconds(0), revision);
        picture = canvas.picture();
        return whole;
    };
    const auto until_whole = [&](const geom::Matrix& view, image::Image& picture) {
        int calls = 1;
        while (!frame(view, picture) && calls < 100)
            ++calls;
        EXPECT_EQ(frames.shown(), Shown::whole);
        return calls;
    };
    const geom::Matrix fitted, out = geom::Matrix::scaling(0.8, 0.8);
    image::Image picture;
    until_whole(fitted, picture);
    // A step with nothing changed: the stand-in at once, then the sharp frame over some calls,
    // so that its slices are checked before it is kept.
    EXPECT_FALSE(frame(out, picture));
    EXPECT_EQ(frames.shown(), Shown::preview);
    EXPECT_GT(until_whole(out, picture), 2);
    EXPECT_EQ(picture.color_at(136, 66).r, 0);
    // Back, then the mark moves left before the next step.
    until_whole(fitted, picture);
    mark->matrix = geom::Matrix::translation(-140, 0);
    if (announced)
        ++revision;
    EXPECT_FALSE(frame(out, picture));
    if (announced) {
        EXPECT_NE(frames.shown(), Shown::preview);
    }
    until_whole(out, picture);
    EXPECT_EQ(picture.color_at(136, 66).r, 255);
    EXPECT_EQ(picture.color_at(24, 66).r, 0);
    // The kept frame is the edited design, under the next steps too.
    until_whole(fitted, picture);
    EXPECT_EQ(picture.color_at(170, 85).r, 255);
    EXPECT_EQ(picture.color_at(30, 85).r, 0);
}

INSTANTIATE_TEST_SUITE_P(Edits, FrameCacheWheelEdit, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "Announced" : "InPlace"; });

// A canvas that keeps pictures but cannot draw on one again, as the toolkit's bitmaps are; it
// counts the paths it is asked to draw.
class PicturesOnlyCanvas final : public Canvas {
public:
    std::size_t strokes = 0;
    void push() override {}
    void pop() override {}
    void concat(const geom::Matrix&) override {}
    geom::Matrix transform() const override { return {}; }
    void set_pen(std::optional<geom::Color>, double) override {}
    void set_brush(std::optional<geom::Color>) override {}
    void fill_path(const geom::Path&) override {}
    void stroke_path(const geom::Path&) override { ++strokes; }
    TextExtent measure_text(const std::string&, const Font&) override { return {}; }
    void draw_text(const std::string&, double, double, const Font&) override {}
    void draw_image(const image::Image&, double, double) override {}
    bool begin_layer() override { return true; }
    void end_layer(CacheSlot& slot) override { slot = std::make_shared<elements::RenderCache>(); }
    bool draw_layer(const CacheSlot& slot, const geom::Matrix&) override { return slot != nullptr; }
};

// Slices that each take longer than the frame's budget on a canvas that cannot draw on the
// picture drawn so far: each call started the frame over, so it never ended (a large design
// stayed a first slice on a busy machine). It ends within a few calls.
TEST(FrameCacheSlices, FrameEndsOnACanvasThatCannotDrawOnItsPictureAgain) {
    std::vector<ElementPtr> parts;
    // More than a first slice takes.
    for (int i = 0; i < 12'000; ++i) {
        ElementPtr part = Element::make(square(i, 0, i + 1, 1));
        part->stroke = geom::Color::from_rgb(0, 0, 0);
        parts.push_back(std::move(part));
    }
    FrameCache frames;
    PicturesOnlyCanvas canvas;
    int calls = 0;
    while (calls < 20 && !frames.render_in_slices(LaserRender(), parts, canvas, 0, 1.0,
                                                  std::chrono::milliseconds(0)))
        ++calls;
    EXPECT_LT(calls, 4);
    EXPECT_EQ(frames.shown(), FrameCache::Shown::whole);
    // Started over at most twice: no element drawn more than three times.
    EXPECT_LE(canvas.strokes, 3 * parts.size());
}

// The window's context adds the toolkit's half-pixel offset to its pens, so paths are not drawn
// on its cairo context straight; its layers are still cairo's pictures, which a frame drawn in
// slices goes on over.
TEST(WxCanvasLayers, ALayerIsDrawnOnAgainUnderTheToolkitsOffset) {
    for (bool offset : {false, true}) {
        wxImage pixels(40, 20, false);
        pixels.SetRGB(wxRect(0, 0, 40, 20), 255, 255, 255);
        std::unique_ptr<wxGraphicsContext> gc(wxGraphicsContext::Create(pixels));
        ASSERT_TRUE(gc);
        if (offset)
            gc->EnableOffset(true);
        {
            WxCanvas canvas(gc.get());
            // A layer starts with no pen or brush, as its own context does.
            const auto fill = [&](double x) {
                canvas.set_brush(geom::Color::from_rgb(0, 0, 0));
                canvas.fill_path(square(x, 2, x + 8, 10));
            };
            CacheSlot picture;
            ASSERT_TRUE(canvas.begin_layer());
            fill(2);
            canvas.end_layer(picture);
            ASSERT_TRUE(canvas.resume_layer(picture)) << "offset " << offset;
            fill(22);
            canvas.end_layer(picture);
            EXPECT_TRUE(canvas.draw_layer(picture)) << "offset " << offset;
        }
        gc.reset();
        const image::Image drawn = from_wx_image(pixels);
        EXPECT_EQ(drawn.color_at(6, 6).r, 0) << "offset " << offset;
        EXPECT_EQ(drawn.color_at(26, 6).r, 0) << "offset " << offset;
        EXPECT_EQ(drawn.color_at(16, 6).r, 255) << "offset " << offset;
    }
}

// Ink (dark pixels) of a picture as a mask, widened by `grow` pixels in every direction.
std::vector<bool> ink(const image::Image& picture, int grow = 0) {
    const int w = picture.width(), h = picture.height();
    std::vector<bool> mask(static_cast<std::size_t>(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (picture.color_at(x, y).r < 160)
                for (int v = std::max(0, y - grow); v <= std::min(h - 1, y + grow); ++v)
                    for (int u = std::max(0, x - grow); u <= std::min(w - 1, x + grow); ++u)
                        mask[static_cast<std::size_t>(v) * w + u] = true;
    return mask;
}

// Share of a's ink that lies within b's.
double ink_within(const std::vector<bool>& a, const std::vector<bool>& b) {
    std::size_t inked = 0, within = 0;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i]) {
            ++inked;
            within += b[i] ? 1 : 0;
        }
    return inked ? static_cast<double>(within) / inked : 0.0;
}

struct ViewChange {
    const char* label;
    geom::Matrix change; // applied after the first view, in pixels
};

class FramePreview : public ::testing::TestWithParam<ViewChange> {};

// Under a new view, the frame at once shows the last whole one moved and scaled there, which
// must be the same design at the same place as the sharp frame drawn after it; once that is
// whole it is what is shown.
TEST_P(FramePreview, StandInShowsTheDesignWhereTheSharpFrameDrawsIt) {
    std::vector<ElementPtr> parts;
    for (int i = 0; i < 40; ++i) {
        const double x = 20 * (i % 10) + 10 + i % 3, y = 20 * (i / 10) + 10;
        ElementPtr part = Element::make(square(x, y, x + 8, y + 6));
        part->stroke = geom::Color::from_rgb(0, 0, 0);
        if (i % 5 == 0)
            part->fill = geom::Color::from_rgb(0, 0, 0);
        parts.push_back(std::move(part));
    }
    const geom::Matrix before = geom::Matrix::scaling(1.5, 1.5);
    const geom::Matrix after = GetParam().change * before;
    FrameCache frames;
    using Shown = FrameCache::Shown;
    const auto frame = [&](const geom::Matrix& view) {
        ImageCanvas canvas(300, 150);
        canvas.concat(view);
        const bool whole = frames.render_in_slices(LaserRender(), parts, canvas, 0, 1.0,
                                                   std::chrono::milliseconds(0));
        return std::pair(whole, canvas.picture());
    };
    while (!frame(before).first) {
    }
    const auto [whole, preview] = frame(after);
    EXPECT_FALSE(whole);
    EXPECT_EQ(frames.shown(), Shown::preview);
    // The stand-in alone: what the window's next frame, asked at once, goes on to draw.
    EXPECT_TRUE(frames.only_stand_in());
    image::Image sharp;
    for (bool done = false; !done;) {
        std::tie(done, sharp) = frame(after);
        EXPECT_EQ(frames.shown(), done ? Shown::whole : Shown::preview);
        EXPECT_FALSE(frames.only_stand_in());
    }
    // Every stroke of either lies within two pixels of the other's: smoothing thickens
    // a scaled line, a design drawn elsewhere would miss by whole parts.
    EXPECT_GT(ink_within(ink(preview), ink(sharp, 2)), 0.99);
    EXPECT_GT(ink_within(ink(sharp), ink(preview, 2)), 0.99);

    // A design changed meanwhile is never stood in for by the picture of the old one.
    while (!frame(before).first) {
    }
    parts[7]->matrix = geom::Matrix::translation(40, 0);
    frame(after);
    EXPECT_NE(frames.shown(), Shown::preview);
}

INSTANTIATE_TEST_SUITE_P(
    Views, FramePreview,
    ::testing::Values(ViewChange{"ZoomedIn", geom::Matrix::scaling(1.25, 1.25, 120, 60)},
                      ViewChange{"ZoomedOut", geom::Matrix::scaling(0.8, 0.8, 120, 60)},
                      ViewChange{"Panned", geom::Matrix::translation(17, -9)}),
    [](const auto& info) { return std::string(info.param.label); });

} // namespace
} // namespace vantrel::gui
