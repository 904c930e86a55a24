#pragma once
// The ribbon's position fields X, Y, W and H with the aspect lock and the units: they show the
// selection's bounds, W and H follow each other while the aspect is locked, and Enter writes a
// console "resize" line. The view is the toolkit's page; this holds the logic.
#include "platform/geom/scene_units.h"

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace vantrel::gui {

enum class PositionField { x, y, w, h };

class PositionFieldsView {
public:
    virtual ~PositionFieldsView() = default;
    // Writes the text without it counting as typing.
    virtual void show(PositionField field, const std::string& text) = 0;
    virtual std::string text(PositionField field) const = 0;
    // The four fields and the lock button.
    virtual void set_enabled(bool enabled) = 0;
    virtual void set_units(int index) = 0;
    virtual void set_locked_icon(bool locked) = 0;
};

// Scene units per field unit for "mm", "cm", "inch", "mil" and "%" (which computes in
// millimetres), and the suffix each writes into the console line. Millimetres and
// centimetres use the rounded factor, as the settings window's unit table does.
inline constexpr std::array<double, 5> POSITION_CONVERSIONS = {
    geom::ROUNDED_SCENE_UNITS_PER_MM, geom::ROUNDED_SCENE_UNITS_PER_MM * 10,
    geom::SCENE_UNITS_PER_INCH, 1.0, geom::ROUNDED_SCENE_UNITS_PER_MM};
inline constexpr std::array<const char*, 5> POSITION_SUFFIXES = {"mm", "cm", "in", "mil", "mm"};
inline constexpr int POSITION_PERCENT = 4;

class PositionFields {
public:
    // [x0, y0, x1, y1] of the emphasized elements in scene units.
    using Bounds = std::array<double, 4>;
    using BoundsSource = std::function<std::optional<Bounds>()>;
    // One console line, without its newline.
    using ConsoleWrite = std::function<void(const std::string& line)>;

    PositionFields(PositionFieldsView& view, BoundsSource bounds, ConsoleWrite write);

    // Shows the selection's bounds (the fields keep their text when nothing is selected).
    void update();
    void typed(PositionField field, std::string_view text);
    void enter(PositionField field);
    void lock_clicked();
    void units_chosen(int index);
    // The kernel's units changed to this index (0 to 3).
    void units_changed(int units_index);

    bool aspect_locked() const { return aspect_locked_; }
    int units() const { return units_; }

private:
    void show(PositionField field, double value);

    PositionFieldsView& view_;
    BoundsSource bounds_;
    ConsoleWrite write_;
    double x_ = 0, y_ = 0, w_ = 0, h_ = 0;
    int units_ = 0;
    std::string suffix_;
    bool aspect_locked_ = true;
    bool ignore_update_ = false;
};

// A field's number: nothing when the text is not a finite number as a whole.
std::optional<double> parse_field_number(std::string_view text);

} // namespace vantrel::gui
