#pragma once
// A scripted USB bus of CH341 chips for the driver and controller tests: each chip has a
// version, a bus and an address; any step can be made to fail; bulk writes can be cut short,
// stall, or find the chip unplugged after a number of frames; status reads come from a script.
// Every transfer is logged. Locked, since a controller's sender thread calls it.
#include "devices/laser/ch341_driver.h"
#include "devices/link/usb_backend.h"

#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace vantrel::laser::testing {

struct FakeChip {
    int version = 48;
    int bus = 1;
    int address = 1;
    std::string description = "Fake CH341";
    bool kernel_driver = false;
};

struct FakeTransfer {
    std::string kind; // "out" (bulk to 0x02), "in" (bulk from 0x82), "control"
    int code = 0;     // the endpoint, or the control request
    std::vector<std::uint8_t> data;
};

class FakeUsbBackend final : public UsbBackend {
public:
    explicit FakeUsbBackend(std::vector<FakeChip> chips = {}) : chips_(std::move(chips)) {}

    // --- script ---
    void set_available(bool yes) { lock(), available_ = yes; }
    // The step ("list", "open", "set_configuration", "active_config", "kernel_active",
    // "detach", "claim", "attach", "release", "reset", "init", "version", "write",
    // "status") fails with the status, every time until cleared.
    void fail(const std::string& step, UsbStatus status) { lock(), failures_[step] = status; }
    void clear_failure(const std::string& step) { lock(), failures_.erase(step); }
    void set_version_reply_size(int n) { lock(), version_size_ = n; }
    // Bulk writes move at most this many bytes.
    void set_short_write(std::optional<int> n) { lock(), short_write_ = n; }
    // After this many more bulk writes the chip is gone: every later call says so.
    void unplug_after_writes(int writes) { lock(), writes_left_ = writes; }
    // The next status reads give these second bytes, then `idle` for ever.
    void script_status(std::vector<std::uint8_t> seconds, std::uint8_t idle = 206) {
        std::lock_guard l(mutex_);
        statuses_.assign(seconds.begin(), seconds.end());
        idle_ = idle;
    }

    std::size_t statuses_left() const {
        std::lock_guard l(mutex_);
        return statuses_.size();
    }
    std::vector<FakeTransfer> transfers() const {
        std::lock_guard l(mutex_);
        return log_;
    }
    // The bulk OUT transfers, each as its bytes.
    std::vector<std::vector<std::uint8_t>> writes() const {
        std::vector<std::vector<std::uint8_t>> out;
        for (const auto& t : transfers())
            if (t.kind == "out" && !(t.data.size() == 1 && t.data[0] == mCH341_PARA_CMD_STS))
                out.push_back(t.data);
        return out;
    }
    int opened_position(UsbHandle h) const {
        std::lock_guard l(mutex_);
        return handles_.at(h);
    }
    std::vector<int> init_positions() const {
        std::lock_guard l(mutex_);
        return inits_;
    }
    int open_handles() const {
        std::lock_guard l(mutex_);
        return static_cast<int>(handles_.size());
    }

    // --- UsbBackend ---
    bool available() override { return lock(), available_; }
    std::vector<UsbDeviceInfo> list(int vendor, int product) override {
        std::lock_guard l(mutex_);
        step("list");
        std::vector<UsbDeviceInfo> out;
        if (vendor != USB_LOCK_VENDOR || product != USB_LOCK_PRODUCT || gone_)
            return out;
        for (const auto& c : chips_)
            out.push_back({vendor, product, c.bus, c.address, c.description});
        return out;
    }
    UsbHandle open(int, int, std::size_t position) override {
        std::lock_guard l(mutex_);
        step("open");
        if (position >= chips_.size() || gone_)
            throw UsbError(UsbStatus::NotFound, "open");
        handles_[next_] = static_cast<int>(position);
        return next_++;
    }
    void set_configuration(UsbHandle, int) override { lock(), step("set_configuration"); }
    int active_config_interface(UsbHandle) override { return lock(), step("active_config"), 0; }
    bool kernel_driver_active(UsbHandle h, int) override {
        std::lock_guard l(mutex_);
        step("kernel_active");
        return chip(h).kernel_driver;
    }
    void detach_kernel_driver(UsbHandle, int) override { lock(), step("detach"); }
    void attach_kernel_driver(UsbHandle, int) override { lock(), step("attach"); }
    void claim_interface(UsbHandle, int) override { lock(), step("claim"); }
    void release_interface(UsbHandle, int) override { lock(), step("release"); }
    int control(UsbHandle h, std::uint8_t type, std::uint8_t request, std::uint16_t value,
                std::uint16_t, std::span<std::uint8_t> data, unsigned) override {
        std::lock_guard l(mutex_);
        present();
        log_.push_back({"control", request, {static_cast<std::uint8_t>(value >> 8),
                                             static_cast<std::uint8_t>(value & 0xff)}});
        if (type == mCH341_VENDOR_READ && request == mCH341A_GET_VER) {
            step("version");
            const int v = chip(h).version;
            const int n = std::min<int>(version_size_, static_cast<int>(data.size()));
            if (n > 0)
                data[0] = static_cast<std::uint8_t>(v & 0xff);
            if (n > 1)
                data[1] = static_cast<std::uint8_t>(v >> 8);
            return n;
        }
        if (request == mCH341_PARA_INIT) {
            step("init");
            inits_.push_back(handles_.at(h));
        }
        return 0;
    }
    int bulk(UsbHandle, std::uint8_t endpoint, std::span<std::uint8_t> data, unsigned) override {
        std::lock_guard l(mutex_);
        present();
        if (endpoint == BULK_READ_ENDPOINT) {
            step("status");
            std::uint8_t second = idle_;
            if (!statuses_.empty()) {
                second = statuses_.front();
                statuses_.pop_front();
            }
            const std::vector<std::uint8_t> reply{255, second, 0, 0, 0, 0};
            const std::size_t n = std::min(data.size(), reply.size());
            std::copy_n(reply.begin(), n, data.begin());
            log_.push_back({"in", endpoint, reply});
            return static_cast<int>(n);
        }
        const bool status_request = data.size() == 1 && data[0] == mCH341_PARA_CMD_STS;
        if (!status_request) {
            step("write");
            if (writes_left_ && (*writes_left_)-- <= 0) {
                gone_ = true;
                present();
            }
        }
        int n = static_cast<int>(data.size());
        if (!status_request && short_write_)
            n = std::min(n, *short_write_);
        log_.push_back({"out", endpoint, std::vector<std::uint8_t>(data.begin(), data.begin() + n)});
        return n;
    }
    void reset(UsbHandle) override { lock(), step("reset"); }
    void close(UsbHandle h) override { lock(), handles_.erase(h); }

private:
    std::unique_lock<std::mutex> lock() const { return std::unique_lock(mutex_); }
    void step(const std::string& name) {
        auto it = failures_.find(name);
        if (it != failures_.end())
            throw UsbError(it->second, name);
    }
    void present() {
        if (gone_)
            throw UsbError(UsbStatus::NoDevice, "gone");
    }
    FakeChip& chip(UsbHandle h) { return chips_.at(static_cast<std::size_t>(handles_.at(h))); }

    mutable std::mutex mutex_;
    std::vector<FakeChip> chips_;
    bool available_ = true;
    bool gone_ = false;
    std::map<std::string, UsbStatus> failures_;
    int version_size_ = 2;
    std::optional<int> short_write_;
    std::optional<int> writes_left_;
    std::deque<std::uint8_t> statuses_;
    std::uint8_t idle_ = 206;
    std::map<UsbHandle, int> handles_;
    UsbHandle next_ = 1;
    std::vector<int> inits_;
    std::vector<FakeTransfer> log_;
};

} // namespace vantrel::laser::testing
