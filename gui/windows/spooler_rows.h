#pragma once
// The spooler window's rows, made from a copy of the queue: a job shows the columns it has
// ("when it has one"), the rest stay empty.
#include "gui/windows/job_progress_text.h"
#include "kernel/spool_job.h"

#include <array>
#include <string>
#include <vector>

namespace vantrel::gui {

// "#", Name, Status, Device, Type, Speed, Settings, Time Estimate.
using SpoolerRow = std::array<std::string, 8>;

struct SpoolerColumn {
    const char* title;
    // Pixels.
    int width;
};
const std::array<SpoolerColumn, 8>& spooler_columns();

std::vector<SpoolerRow> spooler_rows(const std::vector<SpoolJobPtr>& queue,
                                     const std::string& device_name);
SpoolerRow spooler_row(std::size_t position, const SpoolJob& job, const std::string& device_name);

// The row of the job going out on the line, above the queue's (it has left the queue): `name`
// in the Name column, the share done as its Status, the bytes sent in Settings and the time
// left in Time Estimate. Its "#" is empty, so the queue's rows keep their numbers.
SpoolerRow spooler_progress_row(const ProgressTexts& progress, const std::string& name,
                                const std::string& device_name);

// The pop-up's "Remove %s": the first 16 characters of the job's text form.
std::string remove_label(const SpoolJob& job);

} // namespace vantrel::gui
