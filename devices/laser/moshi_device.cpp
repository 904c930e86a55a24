/*
 * Provides the Moshiboard device and its two modules. MoshiInterpreter adds a byte scramble to a
 * silent interpreter. MoshiboardController finds a CH341 chip through a USB backend and a vendor
 * loader, and keeps the driver it opened so later opens reuse it. It turns driver state reports
 * into usb_state, lines on the device's "usb" channel and pipe signals. The device declares its
 * USB settings, which the controller reads back as filters on each open. It then opens the
 * controller as "pipe", the interpreter with that pipe, and a spooler.
 */
#include "devices/laser/moshi_device.h"

#include "devices/laser/laser_settings.h"
#include "devices/link/connection_states.h"
#include "kernel/interpreter_settings.h"
#include "kernel/registry.h"

#include <any>
#include <fmt/format.h>

namespace vantrel::laser {
namespace {

// Written p7 ... p0: where bits 7 to 0 go. Both are made of 2- and 3-cycles over bits 1 to 7,
// so their order divides 6. Odd bytes: (1 2)(3 4 5)(6 7); even bytes: (1 3)(2 6 5)(4 7).
constexpr std::array<int, 8> odd_positions = {6, 7, 3, 5, 4, 1, 2, 0};
constexpr std::array<int, 8> even_positions = {4, 5, 2, 7, 1, 6, 3, 0};

} // namespace

std::uint8_t MoshiInterpreter::swizzle(std::uint8_t b, const std::array<int, 8>& positions) {
    std::uint8_t out = 0;
    for (int i = 0; i < 8; ++i)
        if (b & (1u << i))
            out |= static_cast<std::uint8_t>(1u << positions[static_cast<std::size_t>(7 - i)]);
    return out;
}

std::uint8_t MoshiInterpreter::convert(std::uint8_t q) {
    // Bit 0 picks the table, and both tables keep bit 0, so repeated applications always use the
    // same permutation.
    return swizzle(q, (q & 1) ? odd_positions : even_positions);
}

std::uint8_t MoshiInterpreter::reconvert(std::uint8_t q) {
    // Five more applications make six in all, which restores the byte because each permutation's
    // order divides 6. This works only because convert never changes which table is chosen.
    for (int i = 0; i < 5; ++i)
        q = convert(q);
    return q;
}

MoshiboardController::MoshiboardController(UsbBackend* backend, VendorLoader vendor)
    : backend_(backend ? *backend : system_usb_backend())
    , vendor_(vendor ? std::move(vendor) : VendorLoader(load_vendor_ch341_api)) {}

void MoshiboardController::initialize(Channel&) {
    // The "usb" channel exists only when the controller is attached to a device; without it, state
    // lines are dropped.
    if (auto* dev = device())
        usb_log_ = dev->channel_open("usb");
}

UsbFilters MoshiboardController::filters() const {
    UsbFilters f;
    if (auto* dev = device()) {
        auto read = [dev](const DeviceSetting<std::int64_t>& choice) {
            // A missing attribute, or one with no numeric value, falls back to the setting's
            // default; the result is truncated to int.
            const auto fallback = static_cast<double>(choice.fallback);
            return static_cast<int>(
                dev->get_attr(choice.key).value_or(Value(fallback)).to_real().value_or(fallback));
        };
        f = {read(settings::usb_index), read(settings::usb_bus), read(settings::usb_address),
             read(settings::usb_serial), read(settings::usb_version)};
    }
    return f;
}

void MoshiboardController::open() {
    std::lock_guard lock(driver_mutex_);
    auto listener = [this](const StateReport& r) { state_listener(r); };
    if (driver_) {
        // An existing driver is reopened with filters read now, so USB setting changes made since
        // the last open take effect.
        apply_filters(*driver_, filters());
        driver_->open();
        return;
    }
    driver_ = detect_driver_and_open(backend_, vendor_, filters(), listener, [&](CH341Driver& d) {
        // Runs once a chip connects. A chip that cannot report its version is reported as version
        // 0. The version goes out both as an info state code and as the pipe;chipv signal.
        int version = 0;
        try {
            version = d.get_chip_version();
        } catch (const ConnectionError&) {
        }
        listener(StateReport(link::INFO_USB_CHIP_VERSION | version));
        if (auto* dev = device())
            dev->signal("pipe;chipv", {Value(version)});
    });
    if (!driver_)
        throw ConnectionRefused("no Moshiboard could be opened");
}

void MoshiboardController::close() {
    std::lock_guard lock(driver_mutex_);
    // The driver is kept after close so that open can reopen it instead of detecting again.
    if (driver_ && driver_->is_open())
        driver_->close();
}

void MoshiboardController::state_listener(const StateReport& report) {
    Device* dev = device();
    // Numeric reports are connection states; any other report is a text line that is only logged.
    if (const int* code = std::get_if<int>(&report)) {
        usb_state = *code;
        const std::string text =
            dev ? link::get_name_for_status(*code,
                                            [dev](std::string_view t) { return dev->translate(t); })
                : link::get_name_for_status(*code);
        if (usb_log_)
            (*usb_log_)(text);
        if (dev) {
            dev->signal("pipe;usb_state", {Value(*code)});
            dev->signal("pipe;usb_state_text", {Value(text)});
        }
    } else if (usb_log_) {
        (*usb_log_)(std::get<std::string>(report));
    }
}

MoshiboardDevice::MoshiboardDevice(Device& opener, const OpenArgs& args)
    : MoshiboardDevice(args.arg<Device*>(0).value_or(&opener), args.kw<int>("uid").value_or(1),
                       args.kw<std::shared_ptr<SettingsStore>>("config").value_or(nullptr)) {}

MoshiboardDevice::MoshiboardDevice(Device* root, int uid, std::shared_ptr<SettingsStore> config)
    : Device(root, uid, std::move(config)) {
    set_device_name("Moshiboard");
    set_device_location("USB");
    attributes().set(vantrel::settings::current_x.key, Value(0));
    attributes().set(vantrel::settings::current_y.key, Value(0));
}

std::string MoshiboardDevice::repr() const {
    return fmt::format("MoshiboardDevice(uid='{}')", uid());
}

void MoshiboardDevice::sub_register(Device& device) {
    device.register_module(MoshiInterpreter::registry_name,
                           class_entry<MoshiInterpreter>(MoshiInterpreter::registry_name));
    device.register_module(MoshiboardController::registry_name,
                           class_entry<MoshiboardController>(MoshiboardController::registry_name));
}

void MoshiboardDevice::initialize_device(Device&, Channel&) {
    for (const auto* choice : {&settings::usb_index, &settings::usb_bus, &settings::usb_address,
                               &settings::usb_serial, &settings::usb_version})
        choice->on(*this);
    // The controller must be opened before the interpreter, which receives it as its pipe.
    auto pipe = std::dynamic_pointer_cast<Pipe>(
        open("module", MoshiboardController::registry_name, {}, OpenOptions{"pipe", {}}));
    OpenArgs args;
    args.keywords.set("pipe", std::any(pipe));
    open("module", MoshiInterpreter::registry_name, std::move(args),
         OpenOptions{"interpreter", {}});
    open("module", "Spooler", {}, OpenOptions{"spooler", {}});
}

} // namespace vantrel::laser
