// The real registry, shell and current folder.
#include "plugins/host/services.h"

#include <windows.h>
// shellapi.h stands on the types windows.h declares.
#include <shellapi.h>

namespace vantrel::host {

namespace {

// w reinterprets char16_t text as wchar_t, which is valid only while both are two-byte units, as
// on Windows.
static_assert(sizeof(wchar_t) == sizeof(char16_t));

const wchar_t* w(const std::u16string& s) {
    return reinterpret_cast<const wchar_t*>(s.c_str());
}

// One registry read for both character forms: the A or W calls and the name type.
template <class Open, class Query, class Name>
std::optional<RawValue> read_value(Open open, Query query, Name key, Name value,
                                   std::size_t max_bytes) {
    HKEY handle = nullptr;
    if (open(HKEY_LOCAL_MACHINE, key, 0, KEY_READ, &handle) != ERROR_SUCCESS)
        return std::nullopt;
    RawValue raw;
    raw.bytes.resize(max_bytes);
    // size goes in as the buffer's room and comes back as the number of bytes stored. A value
    // larger than the room makes the query fail, so nothing is answered.
    DWORD type = 0, size = static_cast<DWORD>(max_bytes);
    const LONG status = query(handle, value, nullptr, &type, raw.bytes.data(), &size);
    // The key is closed before the status is checked, so the handle is given back on both
    // outcomes.
    RegCloseKey(handle);
    if (status != ERROR_SUCCESS)
        return std::nullopt;
    raw.type = type;
    // Registry text may lack its terminating zero, so the bytes are kept exactly as stored.
    raw.bytes.resize(size);
    return raw;
}

class Win32Services final : public Services {
public:
    std::optional<RawValue> read_machine_value_bytes(const std::string& key,
                                                     const std::string& value,
                                                     std::size_t max_bytes) override {
        // The A calls pass names and text values through the system code page.
        return read_value(RegOpenKeyExA, RegQueryValueExA, key.c_str(), value.c_str(), max_bytes);
    }
    std::optional<RawValue> read_machine_value_wide(const std::u16string& key,
                                                    const std::u16string& value,
                                                    std::size_t max_bytes) override {
        return read_value(RegOpenKeyExW, RegQueryValueExW, w(key), w(value), max_bytes);
    }
    bool shell_open(const std::string& verb, const std::string& file, const std::string& params,
                    const std::string& folder) override {
        // ShellExecute returns a handle-typed value that holds the result. Values of 32 or below
        // are error codes.
        const auto result = reinterpret_cast<INT_PTR>(ShellExecuteA(
            nullptr, verb.c_str(), file.c_str(), params.c_str(), folder.c_str(), SW_MAXIMIZE));
        return result > 32;
    }
    bool shell_open(const std::u16string& verb, const std::u16string& file,
                    const std::u16string& params, const std::u16string& folder) override {
        const auto result = reinterpret_cast<INT_PTR>(
            ShellExecuteW(nullptr, w(verb), w(file), w(params), w(folder), SW_MAXIMIZE));
        return result > 32;
    }
    bool set_current_directory(const std::string& folder) override {
        return SetCurrentDirectoryA(folder.c_str()) != 0;
    }
};

} // namespace

// The test platform pointer is ignored, so Windows builds always use the real calls.
std::unique_ptr<Services> system_services(const TestPlatformSuite*) {
    return std::make_unique<Win32Services>();
}

} // namespace vantrel::host
