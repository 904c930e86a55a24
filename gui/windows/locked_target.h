#pragma once
// A Reflectable that reaches an object of the element store under the model lock, so a form
// bound to a live operation or element never writes it while a job's stream reads it.
#include "kernel/attributes.h"
#include "kernel/elements/model_lock.h"

#include <memory>

namespace vantrel::gui {

template <class T> class LockedTarget final : public Reflectable {
public:
    explicit LockedTarget(std::shared_ptr<T> object)
        : object_(std::move(object)) {}

    const std::shared_ptr<T>& object() const { return object_; }

    std::vector<std::string> attribute_names() const override {
        auto lock = elements::lock_model();
        return object_->attribute_names();
    }
    std::optional<Value> get_attr(std::string_view name) const override {
        auto lock = elements::lock_model();
        return object_->get_attr(name);
    }
    SetResult set_attr(std::string_view name, Value value) override {
        auto lock = elements::lock_model();
        return object_->set_attr(name, std::move(value));
    }

private:
    std::shared_ptr<T> object_;
};

} // namespace vantrel::gui
