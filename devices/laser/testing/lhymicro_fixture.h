/*
 * SetUp builds a kernel with a Spooler module and an idle device type, then opens device "1" on
 * it. A single RecordingPipe is wired in twice: as the device's "pipe" module and as the "pipe"
 * keyword the interpreter is opened with. The spooler is opened last, after the interpreter.
 */
#pragma once
// An LHYMICRO-GL interpreter on a device of its own, writing into a recording pipe, for the
// interpreter tests and the round trip through the engrave-file reader.
#include "devices/laser/lhymicro_interpreter.h"
#include "devices/laser/testing/device_teardown.h"
#include "kernel/registry.h"
#include "kernel/spooler.h"
#include "kernel/testing/idle_device.h"
#include "kernel/testing/recording_pipe.h"

#include <any>
#include <gtest/gtest.h>
#include <memory>

namespace vantrel::laser::testing {

class LhymicroTest : public ::testing::Test {
protected:
    void SetUp() override {
        kernel = std::make_shared<Device>();
        kernel->register_module("Spooler", class_entry<Spooler>("Spooler"));
        kernel->register_device("idle", class_entry<vantrel::testing::IdleDevice>("IdleDevice"));
        OpenArgs device_args;
        device_args.keywords.set("uid", 1);
        device = kernel->device_instance_open("idle", "1", std::move(device_args));
        device->setting<bool>("autolock", false);
        pipe = std::make_shared<vantrel::testing::RecordingPipe>();
        ClassEntry recording;
        recording.class_name = "RecordingPipe";
        // The factory hands back the fixture's own pipe, so the device's module is the same object
        // the test reads.
        recording.factory = [this](Device&, const OpenArgs&) {
            return std::static_pointer_cast<Object>(pipe);
        };
        device->open_class("module", "RecordingPipe", recording, {}, OpenOptions{"pipe", {}});
        OpenArgs args;
        // The keyword is a std::any holding the pipe upcast to shared_ptr<Pipe>.
        args.keywords.set("pipe", std::any(std::static_pointer_cast<Pipe>(pipe)));
        interp = std::dynamic_pointer_cast<LhymicroInterpreter>(device->open_class(
            "module", LhymicroInterpreter::registry_name,
            class_entry<LhymicroInterpreter>(LhymicroInterpreter::registry_name), std::move(args),
            OpenOptions{"interpreter", {}}));
        // A fatal failure here ends SetUp, so gtest skips the test body; TearDown still runs.
        ASSERT_NE(interp, nullptr);
        device->open("module", "Spooler", {}, OpenOptions{"spooler", {}});
    }
    void TearDown() override { close_device(*kernel, *device); }

    std::shared_ptr<Device> kernel;
    std::shared_ptr<Device> device;
    std::shared_ptr<vantrel::testing::RecordingPipe> pipe;
    std::shared_ptr<LhymicroInterpreter> interp;
};

} // namespace vantrel::laser::testing
