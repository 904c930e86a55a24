#pragma once
// The debug trace behind the "Debug Device" control. Methods cannot be swapped at run time in
// C++, so the trace sits at choke points (device open/close/execute/signal, module hooks, each
// job's process, ...) as VT_TRACE(*this, "op", args...). Every traced object keeps a count:
// enabling the trace twice on an object traces each call twice. With the count at zero a trace
// point costs one relaxed atomic load and builds nothing.
#include "kernel/base/textform.h"
#include "kernel/base/value.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <initializer_list>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

namespace vantrel {

class Traceable {
public:
    int trace_depth() const { return trace_count_.load(std::memory_order_relaxed); }
    void add_trace() { trace_count_.fetch_add(1, std::memory_order_relaxed); }

private:
    std::atomic<int> trace_count_{0};
};

// Settings whose values must never reach the trace (passwords, unlock words): printed as ***.
void mark_secret_setting(std::string key);
bool is_secret_setting(std::string_view key);

// One item of a traced call's signature: a positional value in its listing form, or
// "name=value" for a keyword.
struct TraceArg {
    std::string text;

    template <class T>
    requires std::is_constructible_v<Value, T> TraceArg(T&& v)
        : text(repr_of(Value(std::forward<T>(v)))) {}

    static TraceArg keyword(std::string_view name, const Value& v);
    // The value of the setting `key`, masked when the setting is secret.
    static TraceArg setting_value(std::string_view key, const Value& v);

private:
    struct Raw {};
    TraceArg(Raw, std::string t)
        : text(std::move(t)) {}
};

// The process-wide trace output: one dated file, shared by every traced device, and standard
// output. The file is created with mode 0600 because it holds settings and arguments.
class DebugTrace {
public:
    static DebugTrace& instance();

    // Opens "Vantrel-debug-%Y-%m-%d_%H_%M_%S.txt" in `folder` for appending and writes three
    // newlines; later calls keep the file already open. Returns the path, or nothing (with a
    // line on standard error) when the file cannot be opened; the trace then goes to standard
    // output only.
    std::optional<std::filesystem::path> open(const std::filesystem::path& folder);
    // The same in the trace folder: the working folder unless set_folder chose another.
    std::optional<std::filesystem::path> open();
    void set_folder(std::filesystem::path folder);
    std::optional<std::filesystem::path> file_path() const;
    void write_line(std::string_view line);
    // Tests switch the standard-output copy off so their output stays readable.
    void set_echo(bool echo);
    // Closes the file; the next open starts a new one. For tests.
    void close();

private:
    DebugTrace() = default;
    mutable std::mutex mutex_;
    std::FILE* file_ = nullptr;
    std::optional<std::filesystem::path> path_;
    std::filesystem::path folder_ = ".";
    bool echo_ = true;
};

// The trace of one call, from its start to its return. An exception passes through and writes
// no "returned" line.
class TraceCall {
public:
    explicit TraceCall(const Traceable& target)
        : depth_(target.trace_depth()) {}
    TraceCall(const TraceCall&) = delete;
    TraceCall& operator=(const TraceCall&) = delete;
    ~TraceCall();

    bool on() const { return depth_ > 0; }
    void begin(const Object& who, std::string_view op, std::initializer_list<TraceArg> args);
    void result(const Value& v) {
        if (on())
            result_ = str_of(v);
    }

private:
    int depth_;
    int uncaught_ = 0;
    std::string op_;
    std::string result_ = "None";
    std::chrono::steady_clock::time_point start_;
};

} // namespace vantrel

// Traces the enclosing call of `self` (an Object that is Traceable) as `op` with `args`.
#define VT_TRACE(self, op, ...)                                                                    \
    ::vantrel::TraceCall vt_trace_call_(self);                                                     \
    if (vt_trace_call_.on())                                                                       \
    vt_trace_call_.begin(self, op, {__VA_ARGS__})
// Records the value the traced call returns.
#define VT_TRACE_RESULT(value) vt_trace_call_.result(value)
