#pragma once
// The Moshiboard device type, groundwork for boards behind a CH341 chip: its interpreter
// takes the device-neutral commands and writes nothing yet, its controller finds and opens
// the CH341 chip but has no write path. Registering the type registers "MoshiInterpreter" and "MoshiboardController".
#include "devices/laser/ch341_driver.h"
#include "devices/laser/silent_interpreter.h"
#include "kernel/device.h"
#include "kernel/interpreter.h"
#include "kernel/module.h"
#include "kernel/pipe.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

namespace vantrel::laser {

class MoshiInterpreter : public SilentInterpreter {
public:
    static constexpr const char* registry_name = "MoshiInterpreter";

    MoshiInterpreter(Device& opener, const OpenArgs& args)
        : SilentInterpreter(opener, args, 20.0) {}
    std::string repr() const override { return "MoshiInterpreter()"; }

    // Bit i of b goes to bit position positions[7 - i] (the order p7 ... p0).
    static std::uint8_t swizzle(std::uint8_t b, const std::array<int, 8>& positions);
    // The board's byte scramble: one permutation for odd bytes, one for even ones, both
    // keeping bit 0; six applications give the byte back.
    static std::uint8_t convert(std::uint8_t q);
    static std::uint8_t reconvert(std::uint8_t q);
};

class MoshiboardController : public Module, public Pipe {
public:
    static constexpr const char* registry_name = "MoshiboardController";

    // The system's libusb and the platform's vendor library unless a test hands in its own.
    explicit MoshiboardController(UsbBackend* backend = nullptr, VendorLoader vendor = {});

    void initialize(Channel& channel) override;
    std::string repr() const override { return "MoshiboardController()"; }

    // Detects and opens a CH341 driver, or reopens the one it has with the device's USB
    // settings; throws ConnectionRefused when none connects.
    void open() override;
    void close() override;
    void state_listener(const StateReport& report);
    bool has_driver() const { return driver_ != nullptr; }

    std::atomic<int> usb_state{-1};
    std::array<std::uint8_t, 6> status{};

private:
    UsbFilters filters() const;

    UsbBackend& backend_;
    VendorLoader vendor_;
    ChannelPtr usb_log_;
    // open and close come from the GUI's controls and the device's shutdown.
    std::mutex driver_mutex_;
    std::unique_ptr<CH341Driver> driver_;
};

class MoshiboardDevice : public Device {
public:
    MoshiboardDevice(Device& opener, const OpenArgs& args);
    explicit MoshiboardDevice(Device* root = nullptr, int uid = 1,
                              std::shared_ptr<SettingsStore> config = nullptr);
    std::string repr() const override;
    static void sub_register(Device& device);
    void initialize_device(Device& root, Channel& channel) override;
};

} // namespace vantrel::laser
