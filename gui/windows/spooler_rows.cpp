/*
 * Turns queued jobs into eight-column text rows for the spooler window and fills a separate row
 * for the job being sent from its progress texts. It also cuts a job's text form to 16 characters
 * for the remove label. A column a job has no value for is left as an empty string.
 */
#include "gui/windows/spooler_rows.h"

#include "kernel/base/textform.h"
#include "kernel/base/utf8.h"

#include <fmt/format.h>

namespace vantrel::gui {

const std::array<SpoolerColumn, 8>& spooler_columns() {
    // Function-local static, built once on the first call; the order matches SpoolerRow's column
    // indices.
    static const std::array<SpoolerColumn, 8> columns = {{{"#", 29},
                                                          {"Name", 90},
                                                          {"Status", 73},
                                                          {"Device", 53},
                                                          {"Type", 41},
                                                          {"Speed", 77},
                                                          {"Settings", 152},
                                                          {"Time Estimate", 123}}};
    return columns;
}

SpoolerRow spooler_row(std::size_t position, const SpoolJob& job, const std::string& device_name) {
    SpoolerRow row;
    // The caller's position is shown as given; spooler_rows starts it at "#0".
    row[0] = fmt::format("#{}", position);
    // A job without a name shows its text form instead.
    row[1] = job.job_name().value_or(job.repr());
    row[2] = job.status_text().value_or("");
    row[3] = device_name;
    row[4] = job.operation_kind().value_or("");
    if (auto speed = job.speed())
        row[5] = format_text("%.1fmm/s", {Value(*speed)});
    // Settings are joined by single spaces in the order power, step, overscan: power 50 and step 2
    // give "power=50 step=2". A job with none of them leaves the column empty.
    std::vector<std::string> settings;
    if (auto power = job.power())
        settings.push_back(format_text("power=%g", {Value(*power)}));
    if (auto step = job.raster_step())
        settings.push_back(fmt::format("step={}", *step));
    // A text overscan ("5%") is shown as it stands.
    if (auto overscan = job.overscan())
        settings.push_back("overscan=" + *overscan);
    row[6] = fmt::format("{}", fmt::join(settings, " "));
    row[7] = job.time_estimate().value_or("");
    return row;
}

std::vector<SpoolerRow> spooler_rows(const std::vector<SpoolJobPtr>& queue,
                                     const std::string& device_name) {
    std::vector<SpoolerRow> rows;
    // Null entries are skipped and numbering uses rows.size(), so the numbers stay consecutive: a
    // queue of job, null, job gives #0 and #1.
    for (std::size_t i = 0; i < queue.size(); ++i)
        if (queue[i])
            rows.push_back(spooler_row(rows.size(), *queue[i], device_name));
    return rows;
}

SpoolerRow spooler_progress_row(const ProgressTexts& progress, const std::string& name,
                                const std::string& device_name) {
    // The "#", Type and Speed columns stay empty.
    SpoolerRow row;
    row[1] = name;
    row[2] = progress.share;
    row[3] = device_name;
    row[6] = progress.sent;
    row[7] = progress.left;
    return row;
}

std::string remove_label(const SpoolJob& job) {
    // Counts code points, not bytes: a byte of the form 10xxxxxx continues the previous character,
    // so end moves past all of one character's bytes before count goes up. A two-byte "é"
    // therefore counts once, and a text shorter than 16 characters is kept whole.
    const std::string text = valid_utf8(job.repr());
    std::size_t end = 0;
    std::size_t count = 0;
    while (end < text.size() && count < 16) {
        ++end;
        while (end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
            ++end;
        ++count;
    }
    return "Remove " + text.substr(0, end);
}

} // namespace vantrel::gui
