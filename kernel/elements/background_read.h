#pragma once
// A design read by its loader on a thread of its own while the caller's thread goes on (the
// window's keeps painting its loading dialog and hears its Cancel), and made ready for the
// store there too (Elemental::prepare_design), so that the caller's commit is short. The store
// is changed only by the caller, with what take() hands over, so a read that is cancelled or
// fails leaves it as it was.
#include "kernel/elements/elemental.h"

#include <filesystem>
#include <memory>
#include <optional>

namespace vantrel {
class Device;
class ThreadHandle;
} // namespace vantrel

namespace vantrel::elements {

class BackgroundRead {
public:
    // Starts the read at once, on a thread of `device`. The options' progress and cancel are
    // the read's own (progress(), cancel()); their channel is written from the read's thread.
    // `classify_into` is prepare_design's.
    BackgroundRead(Device& device, std::shared_ptr<const Elemental> store,
                   std::filesystem::path path, LoadOptions options,
                   std::optional<std::size_t> classify_into = std::nullopt);
    // Cancels a read still going and waits for its thread.
    ~BackgroundRead();
    BackgroundRead(const BackgroundRead&) = delete;
    BackgroundRead& operator=(const BackgroundRead&) = delete;

    // From any thread; the loader stops at its next look at the flag.
    void cancel();
    // The fraction the loader has told, 0 to 1.
    double progress() const;
    // Waits at most `seconds` for the read to end; true once it has.
    bool wait_for(double seconds) const;
    // Waits for the end, then hands over what was read (nothing when no loader took the file)
    // or rethrows the read's FileError or Cancelled. A cancel asked for before this call wins
    // over a read that ended anyway. Once only.
    std::optional<PreparedDesign> take();

private:
    struct State;
    std::shared_ptr<State> state_;
    std::shared_ptr<ThreadHandle> thread_;
};

} // namespace vantrel::elements
