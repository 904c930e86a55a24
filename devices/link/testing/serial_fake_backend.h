#pragma once
// Test backend: a scripted port list and ports that record what they are asked, so adapter
// logic runs without hardware. Bytes pushed with receive() come out of read_some.
#include "devices/link/serial_port.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace vantrel::link::testing {

struct FakePortRecord {
    std::mutex mutex;
    std::condition_variable changed;
    int opens = 0;
    int closes = 0;
    int readers_started = 0;     // distinct threads that have called read_some
    int readers_waiting = 0;     // threads inside read_some right now
    int max_readers_waiting = 0; // more than one means two readers shared the port
    bool open = false;
    bool interrupted = false;
    bool refuse_open = false; // open() throws "Device or resource busy"
    WriteResult::Status write_status = WriteResult::Status::Written;
    std::string written;
    std::deque<std::string> incoming;
    bool fail_reads = false;
    int reads_failed = 0;           // reads that ended in the scripted failure
    bool hung_up = false;           // the far end has hung up (hung_up() says so)
    std::size_t output_waiting = 0; // what output_waiting() reports
};

class FakeSerialPort final : public SerialPort {
public:
    FakeSerialPort(std::string name, std::shared_ptr<FakePortRecord> record)
        : name_(std::move(name))
        , record_(std::move(record)) {}

    const std::string& name() const override { return name_; }

    void open() override {
        std::lock_guard lock(record_->mutex);
        if (record_->refuse_open)
            throw SerialError("cannot open " + name_ + ": Device or resource busy");
        ++record_->opens;
        record_->open = true;
        record_->interrupted = false;
    }
    void close() override {
        std::lock_guard lock(record_->mutex);
        if (record_->open)
            ++record_->closes;
        record_->open = false;
    }
    bool is_open() const override {
        std::lock_guard lock(record_->mutex);
        return record_->open;
    }
    std::string describe() const override { return name_ + ": fake"; }

    WriteResult write(std::string_view data, const WriteLimits&) override {
        std::lock_guard lock(record_->mutex);
        if (record_->write_status != WriteResult::Status::Written)
            return {record_->write_status, 0, "scripted failure"};
        record_->written.append(data);
        return {WriteResult::Status::Written, data.size(), {}};
    }

    ReadResult read_some(std::span<char> buffer) override {
        std::unique_lock lock(record_->mutex);
        // A new thread starts with its own copy, so each reader thread counts once.
        thread_local const FakePortRecord* counted_for = nullptr;
        if (counted_for != record_.get()) {
            counted_for = record_.get();
            ++record_->readers_started;
        }
        ++record_->readers_waiting;
        record_->max_readers_waiting =
            std::max(record_->max_readers_waiting, record_->readers_waiting);
        record_->changed.notify_all();
        record_->changed.wait(lock, [&] {
            return record_->interrupted || record_->fail_reads || !record_->incoming.empty();
        });
        --record_->readers_waiting;
        record_->changed.notify_all();
        if (record_->interrupted)
            return {ReadResult::Status::Interrupted, 0, {}};
        if (record_->fail_reads) {
            ++record_->reads_failed;
            return {ReadResult::Status::Failed, 0, "scripted read failure"};
        }
        std::string& chunk = record_->incoming.front();
        const std::size_t count = std::min(buffer.size(), chunk.size());
        std::copy_n(chunk.begin(), count, buffer.begin());
        chunk.erase(0, count);
        if (chunk.empty())
            record_->incoming.pop_front();
        return {ReadResult::Status::Data, count, {}};
    }

    std::size_t output_waiting() const override {
        std::lock_guard lock(record_->mutex);
        return record_->output_waiting;
    }
    bool hung_up() const override {
        std::lock_guard lock(record_->mutex);
        return record_->hung_up;
    }

    void interrupt() override {
        std::lock_guard lock(record_->mutex);
        record_->interrupted = true;
        record_->changed.notify_all();
    }

private:
    std::string name_;
    std::shared_ptr<FakePortRecord> record_;
};

class FakeSerialBackend final : public SerialBackend {
public:
    std::vector<SerialPortInfo> ports;
    std::vector<std::string> created; // names passed to create_port, in order

    std::vector<SerialPortInfo> list_ports() override { return ports; }

    std::unique_ptr<SerialPort> create_port(const std::string& name, const LineSettings&) override {
        created.push_back(name);
        return std::make_unique<FakeSerialPort>(name, record(name));
    }

    // The record shared by every port object made for that name.
    std::shared_ptr<FakePortRecord> record(const std::string& name) {
        auto& slot = records_[name];
        if (!slot)
            slot = std::make_shared<FakePortRecord>();
        return slot;
    }

private:
    std::map<std::string, std::shared_ptr<FakePortRecord>> records_;
};

} // namespace vantrel::link::testing
