/*
 * Drives each presenter against a real Elemental store, using fake views that keep the last thing
 * they were shown and a Recorder that counts hook calls. The tests check the element's stored
 * values, what each view ends up showing and how many change and refresh announcements each action
 * produces.
 */
#include "gui/testing/scripted_prompts.h"
#include "gui/windows/element_property.h"

#include <gtest/gtest.h>

namespace vantrel::gui {
namespace {

using elements::Element;
using elements::ElementPtr;

// The hooks capture this Recorder, so it must outlive the presenter that holds them; each test
// keeps both on its stack.
struct Recorder {
    ElementHooks hooks() {
        return {.changed = [this](const ElementPtr&) { ++changes; },
                .refresh_scene = [this] { ++refreshes; },
                .console = [this](const std::string& line) { lines.push_back(line); }};
    }
    int changes = 0, refreshes = 0;
    std::vector<std::string> lines;
};

struct FakePathView final : PathPropertyView {
    void show_id(const std::string& text) override { id = text; }
    void show_id_background(std::optional<geom::Color> c) override { background = c; }
    std::string id;
    std::optional<geom::Color> background;
};

// The stroke also sets the id field's background when the path is shown.
ElementPtr path_with(const char* id, geom::Color stroke) {
    auto e = Element::make(geom::Path{});
    e->values.set("id", id);
    e->stroke = stroke;
    return e;
}

TEST(PathProperty, ARedStrokeReclassifiesThePath) {
    elements::Elemental store;
    FakePathView view;
    Recorder record;
    PathProperty window(view, store, record.hooks());
    auto path = path_with("p1", geom::Color::from_rgb(0, 0, 255));
    // The path is added to the store so that the paint's altered and emphasize calls act on a
    // stored element.
    store.add_elem(path);
    window.show(path);
    EXPECT_EQ(view.id, "p1");
    EXPECT_EQ(view.background, geom::Color::from_rgb(0, 0, 255));
    // Showing is not an edit: no change has been announced.
    EXPECT_EQ(record.changes, 0);

    // Palette entry 1 is red, as the stored "#ff0000" confirms; the edit is announced once and
    // refreshes the scene once.
    window.paint_chosen(PaintBox::stroke, palette_entries()[1].colour);
    EXPECT_EQ(*path->values.find("stroke"), "#ff0000");
    EXPECT_EQ(view.background, geom::Color::from_rgb(255, 0, 0));
    EXPECT_TRUE(path->deco.emphasized);
    EXPECT_EQ(record.lines, (std::vector<std::string>{"declassify", "classify"}));
    EXPECT_EQ(record.changes, 1);
    EXPECT_EQ(record.refreshes, 1);

    // Nothing paints "none" and clears the id background.
    window.paint_chosen(PaintBox::stroke, std::nullopt);
    EXPECT_EQ(*path->values.find("stroke"), "none");
    EXPECT_FALSE(view.background);

    // A fill leaves the id field's background alone.
    window.paint_chosen(PaintBox::fill, palette_entries()[2].colour);
    EXPECT_FALSE(view.background);
    EXPECT_EQ(*path->values.find("fill"), "#00ff00");
}

TEST(PathProperty, IdEditsAndRetargeting) {
    elements::Elemental store;
    FakePathView view;
    Recorder record;
    PathProperty window(view, store, record.hooks());
    auto first = path_with("p1", geom::Color::from_rgb(0, 0, 255));
    window.show(first);
    // An id edit counts as one change.
    window.id_edited("outline");
    EXPECT_EQ(*first->values.find("id"), "outline");
    EXPECT_EQ(record.changes, 1);

    // A later show retargets the presenter to a new path and shows that path's own id and
    // background.
    window.show(path_with("p2", geom::Color::from_rgb(0, 255, 0)));
    EXPECT_EQ(view.id, "p2");
    EXPECT_EQ(view.background, geom::Color::from_rgb(0, 255, 0));
}

struct FakeTextView final : TextPropertyView {
    void show_text(const std::string& t) override { text = t; }
    void show_label(const std::string& t, const std::optional<FontChoice>& f,
                    std::optional<geom::Color> c) override {
        label = t;
        font = f;
        colour = c;
    }
    std::string text, label;
    std::optional<FontChoice> font;
    std::optional<geom::Color> colour;
};

TEST(TextProperty, TextFontAndPaintReachTheElement) {
    elements::Elemental store;
    FakeTextView view;
    Recorder record;
    testing::ScriptedPrompts prompts;
    TextProperty window(view, store, prompts, record.hooks());
    auto e = Element::make(elements::TextPayload{.text = "Hello"});
    // With a fill of none, the view is given no colour.
    e->fill = geom::Color::none();
    window.show(e);
    EXPECT_EQ(view.text, "Hello");
    EXPECT_FALSE(view.font);
    EXPECT_FALSE(view.colour); // a fill of none keeps the label's colour
    // Show refreshes the scene once without announcing a change.
    EXPECT_EQ(record.refreshes, 1);
    EXPECT_EQ(record.changes, 0);

    window.text_edited("Hi");
    EXPECT_EQ(e->text()->text, "Hi");
    EXPECT_EQ(view.label, "Hi");
    EXPECT_EQ(record.changes, 1);

    // Cancel changes nothing; a font brings its colour as the fill.
    window.font_clicked();
    EXPECT_EQ(record.changes, 1);
    prompts.font_answer =
        FontChoice{.family = "Serif", .size = 20, .weight = "bold", .colour = 0x00ff00};
    window.font_clicked();
    EXPECT_EQ(e->text()->font_family, "Serif");
    EXPECT_EQ(e->text()->font_weight, "bold");
    EXPECT_EQ(e->fill, geom::Color::from_rgb(0, 255, 0));
    EXPECT_EQ(view.font->family, "Serif");
    EXPECT_EQ(record.changes, 2);

    window.paint_chosen(PaintBox::fill, palette_entries()[1].colour);
    EXPECT_EQ(view.colour, geom::Color::from_rgb(255, 0, 0));
    EXPECT_TRUE(record.lines.empty()); // the text window writes no console line
}

struct FakeImageView final : ImagePropertyView {
    void show_step(std::int64_t s, std::optional<int> e) override {
        step = s;
        entry = e;
    }
    void show_position(const std::array<std::string, 4>& t) override { position = t; }
    std::int64_t step = 0;
    std::optional<int> entry;
    std::array<std::string, 4> position;
};

TEST(ImageProperty, DpiRescalesTheImageAtItsTranslation) {
    elements::Elemental store;
    FakeImageView view;
    Recorder record;
    ImageProperty window(view, store, record.hooks());
    auto e = Element::make(elements::ImagePayload{
        std::make_shared<image::Image>(4, 3, image::Mode::grey), std::nullopt});
    // The image is rotated and translated to (100, 50) with step 3, which the DPI list shows as
    // "333".
    e->matrix = geom::Matrix::translation(100, 50) * geom::Matrix::rotation(0.785398);
    e->values.set("raster_step", "3");
    window.show(e);
    EXPECT_EQ(view.step, 3);
    EXPECT_EQ(window.steps().dpi_texts()[*view.entry], "333");
    const auto shown = view.position;

    // Entry 7 reads "125" and maps to step 8. The new matrix is a pure scale of 8 at the same
    // translation, so the rotation is gone.
    window.dpi_chosen(7); // "125"
    EXPECT_EQ(view.step, 8);
    EXPECT_EQ(*e->values.find("raster_step"), "8");
    EXPECT_EQ(e->matrix, geom::Matrix(8, 0, 0, 8, 100, 50));
    EXPECT_EQ(view.position, shown); // the fields keep what they showed
    EXPECT_EQ(record.changes, 1);
    EXPECT_EQ(record.refreshes, 1);

    // Step 12 has no DPI entry, so no entry is selected. Step 64 is past the maximum of 63 and is
    // ignored, so the view keeps 12.
    window.step_chosen(12);
    EXPECT_FALSE(view.entry);
    window.step_chosen(64);
    EXPECT_EQ(view.step, 12);
}

} // namespace
} // namespace vantrel::gui
