/*
 * Holds process-wide tracing state. A set of setting keys marked secret decides whether
 * TraceArg::setting_value prints a value or "***". DebugTrace is a never-destroyed singleton that
 * appends lines to one owner-only, timestamp-named file and can also echo them to output.
 * TraceCall formats a "Calling" line in begin and a "returned" line with elapsed milliseconds in
 * its destructor, and both go through DebugTrace.
 */
#include "kernel/trace.h"

#include "kernel/base/address_text.h"
#include "kernel/base/output.h"
#include "kernel/owner_only_file.h"

#include <cerrno>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <fmt/format.h>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

namespace vantrel {
namespace {
struct SecretKeys {
    std::mutex mutex;
    std::set<std::string, std::less<>> keys;
};
SecretKeys& secret_keys() {
    static SecretKeys* keys = new SecretKeys; // never destroyed: trace points may run at exit
    return *keys;
}

// Local time to the second, so two opens in the same second name the same file, which is opened
// for appending.
std::string dated_file_name() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y-%m-%d_%H_%M_%S", &local);
    return fmt::format("Vantrel-debug-{}.txt", stamp);
}
} // namespace

void mark_secret_setting(std::string key) {
    auto& s = secret_keys();
    std::lock_guard lock(s.mutex);
    s.keys.insert(std::move(key));
}

bool is_secret_setting(std::string_view key) {
    auto& s = secret_keys();
    std::lock_guard lock(s.mutex);
    return s.keys.find(key) != s.keys.end();
}

TraceArg TraceArg::keyword(std::string_view name, const Value& v) {
    return TraceArg(Raw{}, fmt::format("{}={}", name, repr_of(v)));
}

TraceArg TraceArg::setting_value(std::string_view key, const Value& v) {
    // Non-secret values still pass through mask_address_credentials before being printed.
    return TraceArg(Raw{}, is_secret_setting(key) ? std::string("***")
                                                  : mask_address_credentials(repr_of(v)));
}

DebugTrace& DebugTrace::instance() {
    static DebugTrace* trace = new DebugTrace; // never destroyed: threads may trace at exit
    return *trace;
}

std::optional<std::filesystem::path> DebugTrace::open(const std::filesystem::path& folder) {
    std::lock_guard lock(mutex_);
    // A second open returns the existing path and creates no new file.
    if (file_)
        return path_;
    auto path = folder / dated_file_name();
    OwnedFile owned = open_owner_only_for_append(path);
    if (!owned) {
        print_error_line(
            fmt::format("Could not open debug file {}: {}", path.string(), std::strerror(errno)));
        return std::nullopt;
    }
    std::FILE* file = owned.release(); // lives as long as the process: threads trace at exit
    // Three blank lines separate this run from earlier output appended to the same file.
    std::fputs("\n\n\n", file);
    std::fflush(file);
    file_ = file;
    path_ = path;
    return path_;
}

std::optional<std::filesystem::path> DebugTrace::open() {
    std::filesystem::path folder;
    {
        // The folder is copied and the lock released before open(folder), which locks mutex_
        // itself.
        std::lock_guard lock(mutex_);
        folder = folder_;
    }
    return open(folder);
}

void DebugTrace::set_folder(std::filesystem::path folder) {
    std::lock_guard lock(mutex_);
    folder_ = std::move(folder);
}

std::optional<std::filesystem::path> DebugTrace::file_path() const {
    std::lock_guard lock(mutex_);
    return path_;
}

void DebugTrace::write_line(std::string_view line) {
    bool echo;
    {
        std::lock_guard lock(mutex_);
        if (file_) {
            std::fwrite(line.data(), 1, line.size(), file_);
            std::fputc('\n', file_);
            std::fflush(file_);
        }
        echo = echo_;
    }
    // Echo runs after the lock is released, so printing does not hold up other writers.
    if (echo)
        print_line(line);
}

void DebugTrace::set_echo(bool echo) {
    std::lock_guard lock(mutex_);
    echo_ = echo;
}

void DebugTrace::close() {
    std::lock_guard lock(mutex_);
    if (file_)
        std::fclose(file_);
    file_ = nullptr;
    path_.reset();
}

void TraceCall::begin(const Object& who, std::string_view op,
                      std::initializer_list<TraceArg> args) {
    std::string signature;
    for (const auto& arg : args) {
        if (!signature.empty())
            signature += ", ";
        signature += arg.text;
    }
    std::string line = fmt::format("Calling {}.{}({})", who.str(), op, signature);
    auto& trace = DebugTrace::instance();
    for (int i = 0; i < depth_; ++i)
        trace.write_line(line);
    op_ = op;
    // Remembered so the destructor can tell whether it runs during stack unwinding.
    uncaught_ = std::uncaught_exceptions();
    start_ = std::chrono::steady_clock::now();
}

TraceCall::~TraceCall() {
    // No "returned" line is written when begin never ran (op_ empty) or when the call is ending
    // through an exception.
    if (!on() || op_.empty() || std::uncaught_exceptions() > uncaught_)
        return;
    try {
        double ms =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start_)
                .count();
        // For example, 1.5 ms prints as "1.500000ms".
        std::string line = fmt::format("    {} returned {} after {:.6f}ms", op_, result_, ms);
        auto& trace = DebugTrace::instance();
        for (int i = 0; i < depth_; ++i)
            trace.write_line(line);
    } catch (...) {
        // A trace line that cannot be written must not turn a return into a crash.
    }
}

} // namespace vantrel
