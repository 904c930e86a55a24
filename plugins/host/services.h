#pragma once
// The operating system as the plug-ins use it: the registry, the shell's start-a-file service
// and the current folder. Windows builds use the real calls; a plug-in built for Linux talks
// to the test host's stand-in suite, so both run the same checking code above this line.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vantrel::host {

struct TestPlatformSuite;

// A registry value as stored: its type code and its bytes, with no terminator promised.
struct RawValue {
    std::uint32_t type = 0;
    std::vector<std::uint8_t> bytes;
};
inline constexpr std::uint32_t registry_text = 1;            // REG_SZ
inline constexpr std::uint32_t registry_expandable_text = 2; // REG_EXPAND_SZ

class Services {
public:
    virtual ~Services() = default;
    // A value under HKEY_LOCAL_MACHINE\key, read in the system code page (the byte form) or
    // in UTF-16; nothing when the key or value is missing or holds more than max_bytes.
    virtual std::optional<RawValue> read_machine_value_bytes(const std::string& key,
                                                             const std::string& value,
                                                             std::size_t max_bytes) = 0;
    virtual std::optional<RawValue> read_machine_value_wide(const std::u16string& key,
                                                            const std::u16string& value,
                                                            std::size_t max_bytes) = 0;
    // The shell's start of `file` with `params` in `folder`, maximised; false when refused.
    virtual bool shell_open(const std::string& verb, const std::string& file,
                            const std::string& params, const std::string& folder) = 0;
    virtual bool shell_open(const std::u16string& verb, const std::u16string& file,
                            const std::u16string& params, const std::u16string& folder) = 0;
    virtual bool set_current_directory(const std::string& folder) = 0;
};

// The services of this build: the real ones on Windows; on other systems the ones behind
// the test host's platform suite, or none when the host offers none.
std::unique_ptr<Services> system_services(const TestPlatformSuite* test_platform);

} // namespace vantrel::host
