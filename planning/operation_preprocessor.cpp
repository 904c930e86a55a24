/*
 * Prepares a job list before spooling by queueing only the steps the list needs and then running
 * them on the list in place. process() scans the operations once and queues steps as closures in
 * commands_, always in the order strip text, rotary scaling, actualize, render raster, order cuts.
 * execute() swaps the queue out and runs it, so a step queued while it runs waits for the next
 * call. process_live() builds the list from operation copies that still hold the design's elements
 * and records those elements in borrowed_. Steps that change such an element call own() first to
 * put a clone in its place, and execute() ends by cloning whatever is still shared.
 */
#include "planning/operation_preprocessor.h"

#include "kernel/base/errors.h"
#include "kernel/device.h"
#include "kernel/device_setting.h"
#include "planning/actualize.h"
#include "planning/cut_planner.h"
#include "planning/job_options.h"
#include "planning/plot_reach.h"
#include "platform/geom/scene_units.h"

#include <algorithm>
#include <charconv>
#include <fmt/format.h>
#include <utility>

namespace vantrel::planning {

namespace {

using elements::ElementPtr;
using elements::LaserOperation;
using elements::OperationPtr;

// The operations of the list, in order; steps and notes are passed over.
template <class F> void for_each_operation(JobList& list, F&& f) {
    // Null operation pointers are skipped as well, so callbacks always get a real operation.
    for (JobEntry& entry : list)
        if (auto* op = std::get_if<OperationPtr>(&entry); op && *op)
            f(**op);
}

// True when the operation's kind equals any listed name; an empty list gives false.
bool is_kind(const LaserOperation& op, std::initializer_list<const char*> kinds) {
    return std::any_of(kinds.begin(), kinds.end(),
                       [&](const char* k) { return op.operation == k; });
}

// The picture's own raster step wins when it carries one. Otherwise the "raster_step" value is
// used only if the whole text parses as a number ("3" gives 3.0, "3x" falls through), else 1.0.
double own_step(const elements::Element& e) {
    if (const auto* i = e.image(); i && i->raster_step)
        return static_cast<double>(*i->raster_step);
    if (const std::string* found = e.values.find("raster_step")) {
        double v = 0;
        const std::string& text = *found;
        const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
        if (ec == std::errc() && end == text.data() + text.size())
            return v;
    }
    return 1.0;
}

// Null when there is no device, the attribute is absent, or it is not a number; callers give their
// fallback through value_or.
std::optional<double> device_number(const Device* device, std::string_view name) {
    if (!device)
        return std::nullopt;
    const std::optional<Value> v = device->get_attr(name);
    if (!v || !v->is_number())
        return std::nullopt;
    return v->to_real();
}

// A number as the transform text "%f" carries it: six decimals.
double six_decimals(double v) {
    // Rounds through text, so 2.0000004 becomes 2.0 and 1/3 becomes 0.333333; if parsing fails,
    // out keeps v unrounded.
    const std::string text = fmt::format("{:.6f}", v);
    double out = v;
    std::from_chars(text.data(), text.data() + text.size(), out);
    return out;
}

// The operation's settings with the same elements, not copies of them. The copy constructor
// copies every element, so the live operation's are held aside while it runs (under the
// model lock nobody sees it without them).
OperationPtr sharing_copy(LaserOperation& live) {
    // The destructor puts the members back even when copy() throws, so the live operation never
    // stays empty.
    struct PutBack {
        LaserOperation& operation;
        std::vector<ElementPtr> members;
        ~PutBack() { operation.children = std::move(members); }
    } held{live, std::exchange(live.children, {})};
    // The children are empty at this point, so only the settings are copied.
    OperationPtr copy = live.copy();
    copy->children.reserve(held.members.size());
    // Null members are not carried into the copy; the live operation keeps them.
    for (const ElementPtr& e : held.members)
        if (e)
            copy->children.push_back(e);
    return copy;
}

} // namespace

void OperationPreprocessor::queue(const char* name, void (OperationPreprocessor::*step)()) {
    // The closure captures this, so a queued step always runs against this object; a copied
    // preprocessor holds closures still bound to the original.
    commands_.push_back({name, [this, step] { (this->*step)(); }});
}

bool OperationPreprocessor::needs_actualize_step() const {
    bool needed = false;
    // Scans every operation without stopping early; one element that needs it is enough.
    for_each_operation(*operations_, [&](LaserOperation& op) {
        for (const ElementPtr& e : op.children) {
            if (!e)
                continue;
            // Raster pictures are checked against the operation's step, Image pictures against
            // their own step.
            if (op.operation == "Raster" &&
                needs_actualization(*e, static_cast<double>(op.raster_step)))
                needed = true;
            if (op.operation == "Image" && needs_actualization(*e))
                needed = true;
        }
    });
    return needed;
}

void OperationPreprocessor::process(std::shared_ptr<JobList> operations) {
    // A null list is replaced by an empty one, so every step can dereference operations_.
    operations_ = operations ? std::move(operations) : std::make_shared<JobList>();
    bool text = false, raster_to_render = false, cut = false;
    for_each_operation(*operations_, [&](LaserOperation& op) {
        if (is_kind(op, {"Cut", "Engrave"}))
            text = text || std::any_of(op.children.begin(), op.children.end(),
                                       [](const ElementPtr& e) { return e && e->is_text(); });
        // A raster counts as needing rendering unless it is exactly one picture. A lone null child
        // still counts, and an empty raster does not.
        if (op.operation == "Raster" && !op.children.empty() &&
            !(op.children.size() == 1 && op.children[0] && op.children[0]->is_image()))
            raster_to_render = true;
        cut = cut || op.operation == "Cut";
    });
    if (text)
        queue("strip_text", &OperationPreprocessor::strip_text);
    // Queued only with the rotary on and a scale other than 1: rotary 1 with scale_x 2 and scale_y
    // 1 queues it, while rotary 0 queues nothing whatever the scales.
    if (device_number(device, job_options::rotary.key).value_or(0) != 0 &&
        (device_number(device, job_options::scale_x.key).value_or(job_options::scale_x.fallback) !=
             1.0 ||
         device_number(device, job_options::scale_y.key).value_or(job_options::scale_y.fallback) !=
             1.0))
        queue("scale_for_rotary", &OperationPreprocessor::scale_for_rotary);
    // Queued before make_image, so pictures are resampled before any raster is rendered.
    if (needs_actualize_step())
        queue("actualize", &OperationPreprocessor::actualize);
    if (raster_to_render)
        queue("make_image", &OperationPreprocessor::make_image);
    if (cut)
        queue("optimize_cuts", &OperationPreprocessor::optimize_cuts);
}

std::shared_ptr<JobList>
OperationPreprocessor::process_live(std::span<const elements::OperationPtr> live) {
    auto list = std::make_shared<JobList>();
    for (const OperationPtr& op : live) {
        if (!op)
            continue;
        list->push_back(sharing_copy(*op));
        // The elements are read from the live operation, so null children are left out and an
        // element held by two operations is recorded twice before deduplication.
        for (const ElementPtr& e : op->children)
            if (e)
                borrowed_.push_back(e.get());
    }
    // Sorted and deduplicated so that own() can find an element by binary search.
    std::sort(borrowed_.begin(), borrowed_.end());
    borrowed_.erase(std::unique(borrowed_.begin(), borrowed_.end()), borrowed_.end());
    process(list);
    return list;
}

void OperationPreprocessor::execute() {
    std::vector<PreparationStep> taken;
    // Swapping first means steps queued during the run land in the fresh commands_ and wait for
    // the next execute().
    taken.swap(commands_);
    for (const PreparationStep& step : taken)
        step.run();
    // The list is spooled once this returns, also when a step still waits.
    own_every_element();
}

void OperationPreprocessor::own(ElementPtr& element) const {
    // Only elements whose address is in borrowed_ are cloned. A clone's address is never there, so
    // owning the same slot again clones nothing more.
    if (element && std::binary_search(borrowed_.begin(), borrowed_.end(), element.get()))
        element = element->clone();
}

void OperationPreprocessor::own_every_element() {
    // A list from process() has nothing borrowed, so nothing is cloned.
    if (borrowed_.empty() || !operations_)
        return;
    for_each_operation(*operations_, [&](LaserOperation& op) {
        for (ElementPtr& e : op.children)
            own(e);
    });
    // Once cleared, later steps and later execute() calls clone nothing.
    borrowed_.clear();
}

void OperationPreprocessor::strip_text() {
    JobList& list = *operations_;
    for (JobEntry& entry : list) {
        auto* op = std::get_if<OperationPtr>(&entry);
        if (!op || !*op || !is_kind(**op, {"Cut", "Engrave"}))
            continue;
        auto& children = (*op)->children;
        std::erase_if(children, [](const ElementPtr& e) { return e && e->is_text(); });
        // Every Cut or Engrave left without children is nulled here, including one that was
        // already empty. The erase below then drops it together with any null operation already in
        // the list.
        if (children.empty())
            *op = nullptr;
    }
    std::erase_if(list, [](const JobEntry& entry) {
        const auto* op = std::get_if<OperationPtr>(&entry);
        return op && !*op;
    });
}

void OperationPreprocessor::scale_for_rotary() {
    // The scale and the head position are rounded to six decimals before use. A missing head
    // position counts as 0.
    const double sx = six_decimals(device_number(device, job_options::scale_x.key)
                                       .value_or(job_options::scale_x.fallback)),
                 sy = six_decimals(device_number(device, job_options::scale_y.key)
                                       .value_or(job_options::scale_y.fallback)),
                 cx = six_decimals(device_number(device, "current_x").value_or(0.0)),
                 cy = six_decimals(device_number(device, "current_y").value_or(0.0));
    for_each_operation(*operations_, [&](LaserOperation& op) {
        for (ElementPtr& e : op.children) {
            // Owned before the matrix changes, so the design's element keeps its placement.
            own(e);
            if (e)
                e->matrix.post_scale(sx, sy, cx, cy);
        }
    });
    // Scaling can take a picture off the raster grid. This actualize goes into the commands_ that
    // execute() has already swapped out, so it runs on the next execute().
    if (needs_actualize_step())
        queue("actualize", &OperationPreprocessor::actualize);
}

void OperationPreprocessor::actualize() {
    for_each_operation(*operations_, [&](LaserOperation& op) {
        for (ElementPtr& e : op.children) {
            if (!e)
                continue;
            if (op.operation == "Raster") {
                const double step = static_cast<double>(op.raster_step);
                if (needs_actualization(*e, step)) {
                    // Owned only when resampling is needed, so unchanged pictures stay shared
                    // until own_every_element.
                    own(e);
                    make_actual(*e, step);
                }
            } else if (op.operation == "Image" && needs_actualization(*e)) {
                own(e);
                make_actual(*e);
            }
        }
    });
}

namespace {
Rasterizer& default_rasterizer_slot() {
    // A function-local static, so it is built on first use whatever the start-up order.
    static Rasterizer slot;
    return slot;
}
} // namespace

void set_default_rasterizer(Rasterizer rasterizer) {
    default_rasterizer_slot() = std::move(rasterizer);
}

// New preprocessors copy this through their member initializer, so setting it later does not
// change preprocessors that already exist.
const Rasterizer& default_rasterizer() {
    return default_rasterizer_slot();
}

void OperationPreprocessor::make_image() {
    // Without a rasterizer the step still runs but leaves every raster as it was.
    if (!rasterizer)
        return;
    for_each_operation(*operations_, [&](LaserOperation& op) {
        // Skips anything but a Raster and a raster that is already one picture, the same test
        // process() used to queue the step.
        if (op.operation != "Raster" ||
            (op.children.size() == 1 && op.children[0] && op.children[0]->is_image()))
            return;
        const std::optional<geom::BBox> bounds = bounding_box(op.children);
        // No bounds leaves the operation as it was.
        if (!bounds)
            return;
        // The renderer keeps its caches in the elements it draws: it draws the job's own.
        for (ElementPtr& e : op.children)
            own(e);
        std::shared_ptr<const image::Image> picture = rasterizer(op, *bounds, op.raster_step);
        // A null picture leaves the children in place; they were already owned above.
        if (!picture)
            return;
        auto element = elements::Element::make(elements::ImagePayload{std::move(picture), {}});
        // The picture is placed at the lower corner of the bounds with no scaling: paths starting
        // at 0,0 give translation(0, 0).
        element->matrix = geom::Matrix::translation(bounds->min_x, bounds->min_y);
        // Every child is replaced by the single rendered picture.
        op.children = {element};
    });
}

void OperationPreprocessor::optimize_cuts() {
    for_each_operation(*operations_, [&](LaserOperation& op) {
        if (op.operation != "Cut" || op.children.empty())
            return;
        // Only paths can be ordered; an operation holding anything else keeps its contents.
        if (!std::all_of(op.children.begin(), op.children.end(),
                         [](const ElementPtr& e) { return e && e->is_path(); }))
            return;
        // A shape no device can reach stays an element of its own after the joined path:
        // the device refuses it by its own name, and the shapes joined without it are cut.
        // Joined, it made the device refuse the whole colour under the first shape's name.
        std::vector<ElementPtr> apart;
        // Beyond-reach shapes leave the list with their order kept; the rest stay for planning.
        std::erase_if(op.children, [&](const ElementPtr& e) {
            if (!beyond_reach(*e))
                return false;
            apart.push_back(e);
            return true;
        });
        if (!op.children.empty()) {
            // Inner shapes are cut before the shapes around them: once an outline is cut
            // through, what lies inside it may shift.
            // The joined path keeps the first element's style and values (its id names it in
            // messages); the placement is in its coordinates now.
            ElementPtr planned = op.children.front()->clone();
            planned->payload = CutPlanner::optimize_general(op.children);
            planned->matrix = geom::Matrix();
            op.children = {planned};
        }
        // The kept-apart shapes are the same pointers, not clones; shared ones are cloned by
        // own_every_element. When every shape was apart, they are the only children.
        op.children.insert(op.children.end(), apart.begin(), apart.end());
    });
}

bool OperationPreprocessor::beyond_reach(const elements::Element& element) const {
    // The bed of the device the job is for, else the shared default; the device may allow
    // more, and a shape kept apart is still sent, only not ordered with the others.
    const double bed_x =
        double(device ? settings::bed_width.get(*device) : settings::bed_width.fallback);
    const double bed_y =
        double(device ? settings::bed_height.get(*device) : settings::bed_height.fallback);
    return reach_problem(element.plot_path(),
                         default_reach_factor * bed_x * geom::SCENE_UNITS_PER_MM,
                         default_reach_factor * bed_y * geom::SCENE_UNITS_PER_MM)
        .has_value();
}

bool OperationPreprocessor::needs_actualization(const elements::Element& element,
                                                std::optional<double> step_level) {
    if (!element.is_image())
        return false;
    // The element's own step is computed even when step_level is given.
    const double step = step_level.value_or(own_step(element));
    const geom::Matrix& m = element.matrix;
    // Only the linear part is checked, so a translation alone never requires resampling. With step
    // 2, scaling(2,2) gives false and step 3 gives true; any rotation makes b or c non-zero.
    return m.a != step || m.b != 0.0 || m.c != 0.0 || m.d != step;
}

void OperationPreprocessor::make_actual(elements::Element& element,
                                        std::optional<double> step_level) {
    const elements::ImagePayload* payload = element.image();
    // An element without a picture is left unchanged.
    if (!payload || !payload->image)
        return;
    const double step = step_level.value_or(own_step(element));
    // actualize_whole runs before any field is set, so if it throws, the element is left as it
    // was.
    Actualized a = actualize_whole(*payload->image, element.matrix, step);
    element.values.set("image_width", std::to_string(a.picture.width()));
    element.values.set("image_height", std::to_string(a.picture.height()));
    element.matrix = a.matrix;
    // The picture's own raster step is carried over to the new payload.
    element.payload = elements::ImagePayload{
        std::make_shared<const image::Image>(std::move(a.picture)), payload->raster_step};
}

std::optional<geom::BBox>
OperationPreprocessor::bounding_box(std::span<const elements::ElementPtr> elements) {
    // Delegates to the cut planner so rendering and planning measure the same box.
    return CutPlanner::bounding_box(elements);
}

} // namespace vantrel::planning
