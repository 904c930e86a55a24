#pragma once
// A laser operation: one step of a job, an ordered list of elements with the parameters to
// process them with. The store keeps the live ones ("Cut"); the job window spools copies;
// planning turns one into its command stream (planning/operation_stream.h).
//
// The fields are public and typed; by name (console `set`, the settings store, the savers, the
// keyword construction) they go through one field table (operation_fields.cpp). Like the
// elements, a live operation is read and changed under the model lock.
#include "kernel/attributes.h"
#include "kernel/base/value.h"
#include "kernel/elements/element.h"
#include "platform/geom/color.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace vantrel::elements {

class LaserOperation;
using OperationPtr = std::shared_ptr<LaserOperation>;

// A whole number, or a text kept for display (the raster plotter also reads "N%").
using OverscanValue = std::variant<std::int64_t, std::string>;

// Keyword arguments of the construction, in the order given.
using Keywords = std::vector<std::pair<std::string, Value>>;

class LaserOperation final : public Object, public Reflectable {
public:
    LaserOperation() = default;
    // Keywords whose value does not convert leave the default; unknown names are ignored.
    explicit LaserOperation(const Keywords& keywords);
    // The element becomes the only member.
    explicit LaserOperation(const ElementPtr& element, const Keywords& keywords = {});
    // A deep copy: every field but the status, and a copy of every element.
    LaserOperation(const LaserOperation& other);
    LaserOperation& operator=(const LaserOperation&) = delete;

    static OperationPtr make(const Keywords& keywords = {}) {
        return std::make_shared<LaserOperation>(keywords);
    }
    OperationPtr copy() const { return std::make_shared<LaserOperation>(*this); }

    std::string operation = "Unknown";
    bool output = true;
    bool show = true;
    std::string status_value = "Queued"; // `_status_value`: shown, never stored
    geom::Color color = geom::Color::from_rgb(0, 0, 0);
    double speed = 20.0;   // mm/s
    double power = 1000.0; // 0 to 1000
    bool dratio_custom = false;
    double dratio = 0.261;
    bool acceleration_custom = false;
    std::int64_t acceleration = 1;
    std::int64_t raster_step = 1;
    // 0 top to bottom, 1 bottom to top, 2 right to left, 3 left to right, 4 crosshatch.
    std::int64_t raster_direction = 0;
    bool raster_swing = false;
    std::int64_t raster_preference_top = 0;
    std::int64_t raster_preference_right = 0;
    std::int64_t raster_preference_left = 0;
    std::int64_t raster_preference_bottom = 0;
    OverscanValue overscan = std::int64_t{20};
    bool advanced = false;
    bool dot_length_custom = false;
    std::int64_t dot_length = 1;
    bool group_pulses = false;
    bool passes_custom = false;
    std::int64_t passes = 1;
    bool rapid = false;

    std::vector<ElementPtr> children;
    StoreDecor deco;

    bool is_cut() const { return operation == "Cut"; }

    // "Cut 600mm/s 1000ppi", "(Disabled) Cut ...", "Raster2 20mm/s =T2B 1000ppi ±20".
    std::string text() const;
    std::string str() const override { return text(); }
    std::string repr() const override;
    // "h:mm:ss", or "Unknown" for another kind or a speed that gives no finite time.
    std::string estimate_text() const;

    // --- fields by name ---
    std::vector<std::string> attribute_names() const override;
    std::optional<Value> get_attr(std::string_view name) const override;
    // A direct assignment: the value must fit the field's type (an integer for a real is
    // fine, a text for the overscan too); texts are not parsed here.
    SetResult set_attr(std::string_view name, Value value) override;
    // The keyword conversion: texts are parsed ("600", "False", "red"); a value that does not
    // convert leaves the field unchanged and gives BadValue.
    SetResult set_keyword(std::string_view name, const Value& value);
};

// The overscan in pixels of the raster stream: the whole number, 20 when it is a text that is
// not one.
std::int64_t overscan_whole(const OverscanValue& overscan);

} // namespace vantrel::elements
