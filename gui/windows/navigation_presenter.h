#pragma once
// The navigation window's rules: which buttons are usable, the jog boxes kept in step in four
// units, the matrix fields, and what each press writes. The frame shows and reports; the host
// is the device, the element store and the console behind it.
#include "gui/windows/navigation_commands.h"

#include <array>
#include <optional>
#include <string>

namespace vantrel::gui {

class NavigationView {
public:
    virtual ~NavigationView() = default;
    virtual void set_button_enabled(NavButton button, bool enabled) = 0;
    virtual void set_matrix_enabled(bool enabled) = 0;
    // These write without counting as the user's edit (no jog, no matrix line).
    virtual void show_matrix(const std::array<std::string, 6>& texts) = 0;
    virtual void show_jog(const std::array<double, 4>& boxes) = 0;
    virtual void show_position(const std::string& x, const std::string& y) = 0;
    // The Move To fields and the pulse box as they are now.
    virtual std::string move_x() const = 0;
    virtual std::string move_y() const = 0;
    virtual double pulse() const = 0;
};

class NavigationHost {
public:
    virtual ~NavigationHost() = default;
    virtual double jog() const = 0; // navigate_jog, scene units
    virtual void set_jog(double distance) = 0;
    virtual std::array<double, 2> head() const = 0; // current_x, current_y
    virtual std::optional<std::array<double, 4>> selection_bounds() const = 0;
    // The first emphasized element's first point mapped by its transform, and the transform
    // (a, b, c, d, e, f); nothing without an emphasized element.
    virtual std::optional<std::array<double, 2>> first_point() const = 0;
    virtual std::optional<std::array<double, 6>> first_matrix() const = 0;
    virtual bool has_emphasis() const = 0;
    virtual void design_locked(bool locked) = 0;
    virtual void refresh_scene() = 0;
    // One console line, without its newline.
    virtual void console(const std::string& line) = 0;
};

class NavigationPresenter {
public:
    NavigationPresenter(NavigationView& view, NavigationHost& host);

    // The window's first fill: jog boxes, enabling, matrix fields, position.
    void start();
    void press(NavButton button);
    // A jog box stepped or confirmed with Enter.
    void jog_changed(JogUnit unit, double value);
    // Enter in a matrix field, with all six texts.
    void matrix_entered(const std::array<std::string, 6>& fields);
    void emphasis_changed();
    void position_changed();

    bool dragging() const { return dragging_; }

private:
    void set_drag(bool on);
    void update_enabling();
    void refill_matrix();

    NavigationView& view_;
    NavigationHost& host_;
    bool dragging_ = false;
};

} // namespace vantrel::gui
