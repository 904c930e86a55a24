#pragma once
// A plug-in module loaded into FakeHost with the program installed in the registry, and the
// helpers every plug-in's life tests use.
#include "plugins/host/testing/fake_host.h"

#include <gtest/gtest.h>
#include <string>

namespace vantrel::host::testing {

class PluginLife : public ::testing::Test {
protected:
    void open(const char* module) {
        ASSERT_TRUE(host.load(module)) << host.log.back();
        host.set_registry_text("Install", u"C:\\P\\Vantrel.exe");
        host.set_registry_text("Temp", u"C:\\X\\");
    }
    Err start() { return host.send(caller::interface, selector::startup); }
    MenuItem item(const std::string& name) {
        for (auto& m : host.menu_items)
            if (m->name == name)
                return reinterpret_cast<MenuItem>(m.get());
        return nullptr;
    }
    const FakeMenuItem* entry(const std::string& name) {
        return reinterpret_cast<const FakeMenuItem*>(item(name));
    }
    FakeHost host;
};

} // namespace vantrel::host::testing
