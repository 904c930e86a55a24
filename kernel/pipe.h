#pragma once
// The byte sink a controller offers to its interpreter (and the console to whoever writes
// console lines). Every operation has a do-nothing default, so a device that discards its
// output needs no code. Controllers keep length() safe to call from any thread: the
// interpreter reads it on the scheduler thread while the send thread drains the queue.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "kernel/module.h"

namespace vantrel {

class Pipe : public Closable {
public:
    ~Pipe() override;

    // Pending bytes not yet sent.
    virtual std::size_t length() const { return 0; }
    // A copy of the pending bytes in the order they will go out, taken under the pipe's own
    // locks; nothing when the pipe cannot tell.
    virtual std::optional<std::string> pending_snapshot() const { return std::nullopt; }
    // Connects.
    virtual void open() {}
    // Disconnects; the device's close calls it.
    void close() override {}
    // Queues bytes for sending.
    virtual void write(std::span<const std::uint8_t> bytes) {}
    // Text as its bytes, unchanged: console lines and plotter languages are ASCII. A pipe
    // that overrides the byte form adds `using Pipe::write;` to keep this one visible.
    void write(std::string_view text) {
        write(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
    }
    // Sends bytes ahead of the queue; a pipe without a fast path queues them.
    virtual void realtime_write(std::span<const std::uint8_t> bytes) { write(bytes); }
    void realtime_write(std::string_view text) {
        realtime_write(
            std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
    }
};

// Scoped use of a pipe: open on entry, close on exit (also when the scope is left by an
// exception).
class PipeSession {
public:
    explicit PipeSession(Pipe& pipe) : pipe_(pipe) { pipe_.open(); }
    ~PipeSession() { pipe_.close(); }
    PipeSession(const PipeSession&) = delete;
    PipeSession& operator=(const PipeSession&) = delete;

private:
    Pipe& pipe_;
};

} // namespace vantrel
