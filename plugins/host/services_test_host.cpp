// Services over the test host's platform suite. The byte form stands for the system code
// page with Latin-1: every UTF-16 unit below 256 is one byte.
#include "plugins/host/services.h"
#include "plugins/host/suites.h"

namespace vantrel::host {

namespace {

// Maps each byte to the UTF-16 unit of the same value, which is the Latin-1 reading. Multi-byte
// UTF-8 text would come out as several units.
std::u16string widen(const std::string& text) {
    std::u16string out;
    for (unsigned char c : text)
        out.push_back(static_cast<char16_t>(c));
    return out;
}

class TestHostServices final : public Services {
public:
    explicit TestHostServices(const TestPlatformSuite* suite)
        : suite_(suite) {}

    std::optional<RawValue> read_machine_value_bytes(const std::string& key,
                                                     const std::string& value,
                                                     std::size_t max_bytes) override {
        // Asks for twice the room because each character takes two bytes in UTF-16. The caller's
        // limit is applied to the narrowed result afterwards.
        auto wide = read_machine_value_wide(widen(key), widen(value), 2 * max_bytes);
        if (!wide)
            return std::nullopt;
        if (wide->type != registry_text && wide->type != registry_expandable_text)
            return wide; // binary data is handed over as it is
        RawValue narrow{wide->type, {}};
        // Reads the bytes as little-endian pairs and drops a trailing odd byte. A unit of 256 or
        // above becomes a question mark, so 0x20AC narrows to '?'.
        for (std::size_t i = 0; i + 1 < wide->bytes.size(); i += 2) {
            const unsigned unit = wide->bytes[i] | (wide->bytes[i + 1] << 8);
            narrow.bytes.push_back(static_cast<std::uint8_t>(unit < 256 ? unit : '?'));
        }
        // Narrowing leaves one byte per unit, so a value of 256 units is refused against a limit
        // of 255.
        if (narrow.bytes.size() > max_bytes)
            return std::nullopt;
        return narrow;
    }

    std::optional<RawValue> read_machine_value_wide(const std::u16string& key,
                                                    const std::u16string& value,
                                                    std::size_t max_bytes) override {
        RawValue raw;
        // The vector's size tells the suite how much room it has. The suite writes back the size
        // it used, and the vector is cut to that size.
        raw.bytes.resize(max_bytes);
        std::uint32_t size = static_cast<std::uint32_t>(max_bytes);
        if (suite_->read_value(key.c_str(), value.c_str(), &raw.type, raw.bytes.data(), &size) != 0)
            return std::nullopt;
        raw.bytes.resize(size);
        return raw;
    }

    bool shell_open(const std::string& verb, const std::string& file, const std::string& params,
                    const std::string& folder) override {
        return shell_open(widen(verb), widen(file), widen(params), widen(folder));
    }
    bool shell_open(const std::u16string& verb, const std::u16string& file,
                    const std::u16string& params, const std::u16string& folder) override {
        // As with the real shell call, only results above 32 count as a successful start.
        return suite_->shell_open(verb.c_str(), file.c_str(), params.c_str(), folder.c_str(),
                                  3 /* maximised */) > 32;
    }
    bool set_current_directory(const std::string& folder) override {
        // The folder is widened because the suite takes UTF-16 only. A nonzero answer means the
        // folder was entered.
        return suite_->set_current_directory(widen(folder).c_str()) != 0;
    }

private:
    const TestPlatformSuite* suite_;
};

} // namespace

std::unique_ptr<Services> system_services(const TestPlatformSuite* test_platform) {
    // Without the platform suite there are no services, so callers must check for null.
    if (!test_platform)
        return nullptr;
    return std::make_unique<TestHostServices>(test_platform);
}

} // namespace vantrel::host
