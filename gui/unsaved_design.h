#pragma once
// Whether the design holds changes that no file keeps, read off the element store's design
// revision (a number that moves with every change to the design, never with the selection).
// The design counts as kept when it was saved, when it was read into a scene with no element
// (it is that file's), and when New emptied it.
#include <cstdint>

namespace vantrel::gui {

class UnsavedDesign {
public:
    explicit UnsavedDesign(std::uint64_t revision = 0)
        : kept_at_(revision) {}

    // Saved, or started afresh, at that revision.
    void kept(std::uint64_t revision) { kept_at_ = revision; }
    // A file was read, leaving the store at `revision`; `was_empty` whether the scene held no
    // element before it. Read into an empty scene, the design is the file's; added to a design,
    // the whole is in no file.
    void loaded(std::uint64_t revision, bool was_empty);
    // Changes a close or New would lose: the design moved since it was kept, and something is
    // left in it (emptying a design loses nothing a file does not still hold).
    bool unsaved(std::uint64_t revision, bool empty) const;

private:
    std::uint64_t kept_at_;
};

} // namespace vantrel::gui
