/*
 * Runs the design read and its preparation on a device thread that shares one State block with the
 * BackgroundRead. The thread publishes the result or the caught exception under the mutex and then
 * signals ended; wait_for and take wait on that signal. Cancel and progress go through atomics
 * that the loader reaches through the options it was given.
 */
#include "kernel/elements/background_read.h"

#include "kernel/device.h"
#include "kernel/thread_registry.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <mutex>

namespace vantrel::elements {

// Both this object and the thread's lambda hold the State through a shared_ptr, so the thread's
// final write never lands in freed memory.
struct BackgroundRead::State {
    std::atomic<bool> cancel{false};
    std::atomic<double> progress{0.0};
    std::mutex mutex;
    std::condition_variable ended;
    bool done = false;
    std::optional<PreparedDesign> result;
    std::exception_ptr error;
};

BackgroundRead::BackgroundRead(Device& device, std::shared_ptr<const Elemental> store,
                               std::filesystem::path path, LoadOptions options,
                               std::optional<std::size_t> classify_into)
    : state_(std::make_shared<State>()) {
    options.cancel = &state_->cancel;
    // The raw pointer stays valid because the thread's lambda also holds state_ for as long as the
    // loader can call this.
    options.progress = [state = state_.get()](double fraction) {
        state->progress.store(fraction, std::memory_order_relaxed);
    };
    // The thread owns what it reads with: the state outlives this object if need be.
    thread_ = device.threaded(
        [state = state_, store = std::move(store), path = std::move(path),
         options = std::move(options), classify_into] {
            std::optional<PreparedDesign> result;
            std::exception_ptr error;
            try {
                if (auto read = store->read_design(path, options))
                    result = Elemental::prepare_design(std::move(*read), classify_into);
            } catch (...) {
                error = std::current_exception();
            }
            // Everything is published in one locked step, so a waiter that sees done also sees the
            // result and the error.
            std::lock_guard lock(state->mutex);
            state->result = std::move(result);
            state->error = error;
            state->done = true;
            state->ended.notify_all();
        },
        "design_read");
}

BackgroundRead::~BackgroundRead() {
    // Cancelling first lets the loader stop at its next poll instead of reading to the end before
    // the wait returns.
    cancel();
    if (thread_)
        thread_->wait();
}

void BackgroundRead::cancel() {
    state_->cancel.store(true, std::memory_order_relaxed);
}

double BackgroundRead::progress() const {
    return state_->progress.load(std::memory_order_relaxed);
}

bool BackgroundRead::wait_for(double seconds) const {
    std::unique_lock lock(state_->mutex);
    return state_->ended.wait_for(lock, std::chrono::duration<double>(seconds),
                                  [this] { return state_->done; });
}

std::optional<PreparedDesign> BackgroundRead::take() {
    std::unique_lock lock(state_->mutex);
    state_->ended.wait(lock, [this] { return state_->done; });
    // Cancel is checked only after done, so a cancel set before take wins even over a read that
    // finished and holds a result.
    if (state_->cancel.load(std::memory_order_relaxed))
        throw Cancelled();
    if (state_->error)
        std::rethrow_exception(state_->error);
    return std::move(state_->result);
}

} // namespace vantrel::elements
