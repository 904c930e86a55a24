#include "planning/operation_job.h"

#include "kernel/elements/model_lock.h"
#include "planning/operation_stream.h"

namespace vantrel::planning {

std::unique_ptr<CommandStream> OperationJob::generate(bool rapid, int jog) {
    auto lock = elements::lock_model();
    std::optional<geom::BBox> bounds;
    if (auto design = design_.lock())
        bounds = design->get_bounds();
    if (bounds && bounds->empty())
        bounds.reset();
    return make_stream(operation_commands(*operation_, rapid, jog, bounds));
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
std::optional<std::int64_t> OperationJob::overscan() const {
    auto lock = elements::lock_model();
    if (auto i = std::get_if<std::int64_t>(&operation_->overscan))
        return *i;
    return std::nullopt;
}
std::optional<std::string> OperationJob::time_estimate() const {
    return operation_->estimate_text();
}

} // namespace vantrel::planning
