/*
 * Turns a spooled operation into its command stream and answers the spooler's columns from the
 * operation's fields. generate takes the model lock and snapshots the design: the box of each
 * element that has one, their union as the bounds, and the owning device's loads and scene
 * emptyings. That snapshot goes with the rapid, jog and geometry settings to operation_commands.
 * Each column getter reads its field under the lock.
 */
#include "planning/operation_job.h"

#include "kernel/elements/design_loads.h"
#include "kernel/elements/model_lock.h"
#include "planning/operation_stream.h"

namespace vantrel::planning {

std::unique_ptr<CommandStream> OperationJob::generate(bool rapid, int jog) {
    auto lock = elements::lock_model();
    auto design = std::make_shared<DesignAtStart>();
    // The store is held weakly. If it is gone, the snapshot keeps no parts and no bounds.
    if (auto store = design_.lock()) {
        geom::BBox whole;
        for (const auto& element : store->elems())
            if (auto box = element ? elements::Elemental::bounding_box(*element) : std::nullopt) {
                design->parts.push_back(*box);
                whole.include(*box);
            }
        if (!design->parts.empty())
            design->bounds = whole;
        if (const Device* owner = store->device()) {
            design->loads = elements::design_loads(owner->device_root());
            design->scenes = elements::scene_emptyings(owner->device_root());
        }
    }
    // A union that is still empty is dropped, so the stream sees no bounds rather than an empty
    // box.
    if (design->bounds && design->bounds->empty())
        design->bounds.reset();
    return make_stream(operation_commands(*operation_, rapid, jog, std::move(design), geometry_));
}

std::string OperationJob::repr() const {
    return operation_->repr();
}
std::optional<std::string> OperationJob::job_name() const {
    return operation_->text();
}
std::optional<std::string> OperationJob::status_text() const {
    auto lock = elements::lock_model();
    return operation_->status_value;
}
std::optional<std::string> OperationJob::operation_kind() const {
    auto lock = elements::lock_model();
    return operation_->operation;
}
std::optional<double> OperationJob::speed() const {
    auto lock = elements::lock_model();
    return operation_->speed;
}
std::optional<double> OperationJob::power() const {
    auto lock = elements::lock_model();
    return operation_->power;
}
std::optional<std::int64_t> OperationJob::raster_step() const {
    auto lock = elements::lock_model();
    return operation_->raster_step;
}
std::optional<std::string> OperationJob::overscan() const {
    auto lock = elements::lock_model();
    // An integer overscan is shown as its digits, otherwise the string is shown as it is. The
    // column test expects "20".
    if (auto i = std::get_if<std::int64_t>(&operation_->overscan))
        return std::to_string(*i);
    return std::get<std::string>(operation_->overscan);
}
std::optional<std::string> OperationJob::time_estimate() const {
    return operation_->estimate_text();
}

} // namespace vantrel::planning
