#pragma once
// An operation as a spooled job: the interpreter asks it for its stream when it reaches the
// head of the queue, and the spooler window reads its columns from it.
#include "kernel/elements/elemental.h"
#include "kernel/elements/laser_operation.h"
#include "kernel/spool_job.h"
#include "planning/operation_stream.h"

#include <memory>
#include <optional>
#include <string>

namespace vantrel::planning {

class OperationJob final : public GeneratingJob {
public:
    // `design` is the store whose bounds the stream's snapshot takes when the job starts; the
    // job does not keep it alive. `geometry`: in_place only for an operation the job holds
    // alone and nothing changes (see StreamGeometry).
    explicit OperationJob(elements::OperationPtr operation,
                          std::weak_ptr<const elements::Elemental> design = {},
                          StreamGeometry geometry = StreamGeometry::copied)
        : operation_(std::move(operation))
        , design_(std::move(design))
        , geometry_(geometry) {}
    const elements::OperationPtr& operation() const { return operation_; }

    std::unique_ptr<CommandStream> generate(bool rapid, int jog) override;
    std::string repr() const override;
    std::optional<std::string> job_name() const override;
    std::optional<std::string> status_text() const override;
    std::optional<std::string> operation_kind() const override;
    std::optional<double> speed() const override;
    std::optional<double> power() const override;
    std::optional<std::int64_t> raster_step() const override;
    std::optional<std::string> overscan() const override;
    std::optional<std::string> time_estimate() const override;

private:
    elements::OperationPtr operation_;
    std::weak_ptr<const elements::Elemental> design_;
    StreamGeometry geometry_;
};

inline SpoolJobPtr spool_job(elements::OperationPtr operation,
                             std::weak_ptr<const elements::Elemental> design = {},
                             StreamGeometry geometry = StreamGeometry::copied) {
    return std::make_shared<OperationJob>(std::move(operation), std::move(design), geometry);
}

} // namespace vantrel::planning
