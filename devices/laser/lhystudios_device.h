#pragma once
// The LHYMICRO-GL device type: boards of the M2 family behind a CH341 chip. It opens the
// controller as "pipe", the interpreter as "interpreter" and a spooler. Registering the type
// registers its interpreter and controller under names of their own, so the cutting plotter's
// modules are never replaced, and the engrave-file loader.
#include "devices/laser/lhystudio_controller.h"
#include "kernel/device.h"

#include <memory>
#include <string>

namespace vantrel::laser {

class LhystudiosDevice : public Device {
public:
    LhystudiosDevice(Device& opener, const OpenArgs& args);
    // Tests hand in the controller's USB backend, sleep hook and seed.
    explicit LhystudiosDevice(Device* root = nullptr, int uid = 1,
                              std::shared_ptr<SettingsStore> config = nullptr,
                              LhystudioOptions controller_options = {});
    std::string repr() const override;
    static void sub_register(Device& device);
    void initialize_device(Device& root, Channel& channel) override;

private:
    LhystudioOptions controller_options_;
};

} // namespace vantrel::laser
