#include "gui/camera/camera_feed.h"

#include <optional>

namespace vantrel::gui {

std::chrono::milliseconds camera_interval(int fps) {
    if (fps <= 0)
        return std::chrono::seconds(5);
    return std::chrono::milliseconds(1000 / fps);
}

struct CameraFeed::State {
    std::shared_ptr<CameraBackend> backend;
    Hooks hooks;
    mutable std::mutex mutex;
    std::condition_variable wake;
    // Raised by every open and close: a thread whose number is not the present one ends.
    std::uint64_t generation = 0;
    bool open = false;
    bool raw_requested = false;
    std::chrono::milliseconds interval{1000};

    bool current(std::uint64_t g) const { return open && generation == g; }
};

CameraFeed::CameraFeed(std::shared_ptr<CameraBackend> backend, Hooks hooks, StartThread start)
    : state_(std::make_shared<State>())
    , start_(std::move(start)) {
    state_->backend = std::move(backend);
    state_->hooks = std::move(hooks);
}

CameraFeed::~CameraFeed() {
    close();
}

void CameraFeed::open(CameraTarget target, std::chrono::milliseconds interval) {
    std::uint64_t generation = 0;
    {
        std::lock_guard lock(state_->mutex);
        generation = ++state_->generation;
        state_->open = true;
        state_->interval = interval;
        state_->raw_requested = false;
    }
    state_->wake.notify_all();
    start_([state = state_, generation, target = std::move(target)] {
        run(state, generation, target);
    });
}

void CameraFeed::set_interval(std::chrono::milliseconds interval) {
    {
        std::lock_guard lock(state_->mutex);
        state_->interval = interval;
    }
    state_->wake.notify_all();
}

void CameraFeed::fetch_raw() {
    {
        std::lock_guard lock(state_->mutex);
        state_->raw_requested = true;
    }
    state_->wake.notify_all();
}

void CameraFeed::close() {
    {
        std::lock_guard lock(state_->mutex);
        ++state_->generation;
        state_->open = false;
        // The hooks are the window's: a thread that comes back from the capture library after
        // this must not reach them.
    }
    state_->wake.notify_all();
}

bool CameraFeed::is_open() const {
    std::lock_guard lock(state_->mutex);
    return state_->open;
}

std::chrono::milliseconds CameraFeed::interval() const {
    std::lock_guard lock(state_->mutex);
    return state_->interval;
}

void CameraFeed::run(std::shared_ptr<State> state, std::uint64_t generation, CameraTarget target) {
    auto still_current = [&] {
        std::lock_guard lock(state->mutex);
        return state->current(generation);
    };
    // Calls a hook only while this thread's camera is still the feed's; the lock is held so a
    // close that returns has seen the last call end.
    auto call = [&](auto&& hook) {
        std::lock_guard lock(state->mutex);
        if (state->current(generation))
            hook();
    };
    const CapturePause pause = [&](std::chrono::milliseconds time) {
        std::unique_lock lock(state->mutex);
        return !state->wake.wait_for(lock, time, [&] { return !state->current(generation); });
    };
    std::unique_ptr<FrameSource> source = state->backend->open(target, pause);
    if (!source) {
        call([&] { state->hooks.lost(); });
        return;
    }
    std::unique_ptr<FrameCorrector> corrector = state->backend->corrector();
    // Nothing before the first frame, which is fetched at once.
    std::optional<std::chrono::steady_clock::time_point> last_fetch;
    while (true) {
        bool raw = false;
        {
            std::unique_lock lock(state->mutex);
            // The time of the next frame is taken anew on every wake, so a rate raised while a
            // long interval runs (from one frame in 5 s) counts from the last frame at once.
            while (state->current(generation) && !state->raw_requested && last_fetch) {
                const auto due = *last_fetch + state->interval;
                if (std::chrono::steady_clock::now() >= due)
                    break;
                state->wake.wait_until(lock, due);
            }
            if (!state->current(generation))
                return;
            raw = state->raw_requested;
            state->raw_requested = false;
        }
        std::optional<cv::Mat> frame = source->read(pause);
        if (!still_current())
            return;
        if (!frame) {
            call([&] { state->hooks.lost(); });
            return;
        }
        CorrectionSettings settings;
        if (!raw && state->hooks.corrections)
            call([&] { settings = state->hooks.corrections(); });
        cv::Mat rgb = raw ? corrector->to_rgb(*frame) : corrector->correct(*frame, settings);
        if (!rgb.empty())
            call([&] { state->hooks.frame(std::move(rgb), raw); });
        last_fetch = std::chrono::steady_clock::now();
    }
}

} // namespace vantrel::gui
