#pragma once
// Marks a window's own writes into its controls (or a presenter's into its view) while they
// run, so the handlers those writes set off do not take them for the user's. The flag is set for
// the guard's scope and then given back the value it had, also when a write throws, so guards
// nest.
//
//     void show(double value) {
//         EchoGuard filling(filling_);
//         slider_->SetValue(position(value));   // its handler sees filling_ and returns
//     }
namespace vantrel::gui {

class EchoGuard {
public:
    explicit EchoGuard(bool& flag)
        : flag_(flag)
        , old_(flag) {
        flag_ = true;
    }
    ~EchoGuard() { flag_ = old_; }
    EchoGuard(const EchoGuard&) = delete;
    EchoGuard& operator=(const EchoGuard&) = delete;

private:
    bool& flag_;
    bool old_;
};

} // namespace vantrel::gui
