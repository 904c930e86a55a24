#pragma once
// A picture carried by a signal from one thread to another: the camera's frames, the bed's
// background. The pixels are shared and never written, and the message holds no toolkit
// object, so the signal hub may keep it as the last message on any thread and drop it after
// the toolkit has gone; bitmaps are made from it on the GUI thread only.
#include "kernel/base/value.h"
#include "kernel/listener.h"
#include "platform/image/image.h"

#include <fmt/format.h>
#include <memory>
#include <string>

namespace vantrel::gui {

class PictureMessage final : public Object {
public:
    explicit PictureMessage(std::shared_ptr<const image::Image> picture)
        : picture_(std::move(picture)) {}

    // Never null.
    const std::shared_ptr<const image::Image>& picture() const { return picture_; }

    std::string repr() const override {
        return fmt::format("PictureMessage({}x{})", picture_->width(), picture_->height());
    }

    // A signal's values as a message: the picture of the first value, null when there is none
    // (a signal sent with no value, or with something else).
    static std::shared_ptr<const image::Image> picture_of(const SignalArgs& args) {
        if (args.empty() || !args.front().is_object())
            return nullptr;
        auto message = std::dynamic_pointer_cast<PictureMessage>(args.front().as_object());
        return message ? message->picture_ : nullptr;
    }

    static Value value(std::shared_ptr<const image::Image> picture) {
        if (!picture)
            return Value();
        return Value(std::make_shared<PictureMessage>(std::move(picture)));
    }

private:
    std::shared_ptr<const image::Image> picture_;
};

} // namespace vantrel::gui
