#pragma once
// The host's binary interface as the plug-ins see it: plain C types only, since every call
// crosses a DLL boundary into a host built by another compiler. Names, layouts and
// signatures are this project's own; only the caller, selector and suite names and versions
// are the ones the host publishes.
#include <cstdint>

namespace vantrel::host {

// An answer of 0 is success; anything else is an error code the host reports.
using Err = std::int32_t;

// A four-character error code, without multi-character literals.
constexpr Err fourcc(const char (&s)[5]) {
    return static_cast<Err>((static_cast<std::uint32_t>(static_cast<unsigned char>(s[0])) << 24) |
                            (static_cast<std::uint32_t>(static_cast<unsigned char>(s[1])) << 16) |
                            (static_cast<std::uint32_t>(static_cast<unsigned char>(s[2])) << 8) |
                            static_cast<std::uint32_t>(static_cast<unsigned char>(s[3])));
}

inline constexpr Err no_error = 0;
inline constexpr Err cant_error = fourcc("CANT");     // a value could not be read
inline constexpr Err bad_parameter = fourcc("PARM");  // a null or malformed argument
inline constexpr Err internal_error = fourcc("!INT"); // an exception stopped at the boundary
inline constexpr Err out_of_memory = fourcc("!MEM");

// Opaque handles; the host owns what they point at.
#define VANTREL_HOST_HANDLE(Name)                                                                  \
    struct Name##_;                                                                                \
    using Name = Name##_*
VANTREL_HOST_HANDLE(PluginRef);
VANTREL_HOST_HANDLE(AccessRef);
VANTREL_HOST_HANDLE(MenuItem);
VANTREL_HOST_HANDLE(MenuGroup);
VANTREL_HOST_HANDLE(Notifier);
VANTREL_HOST_HANDLE(Dialog);
VANTREL_HOST_HANDLE(DialogItem);
VANTREL_HOST_HANDLE(DialogNotifier);
VANTREL_HOST_HANDLE(DialogTracker);
VANTREL_HOST_HANDLE(DialogList);
VANTREL_HOST_HANDLE(DialogEntry);
VANTREL_HOST_HANDLE(HostString);
VANTREL_HOST_HANDLE(HostPath);
VANTREL_HOST_HANDLE(AppContext);
#undef VANTREL_HOST_HANDLE

struct BasicSuite;

struct MessageHeader {
    PluginRef self;
    void* globals; // the plug-in's own block, kept by the host across unload and reload
    const BasicSuite* basic;
};

struct MenuMessage {
    MessageHeader d;
    MenuItem item;
};

struct NotifyMessage {
    MessageHeader d;
    Notifier notifier;
    const char* type;
};

struct HostPoint {
    std::int32_t h, v;
};
struct HostRect {
    std::int32_t left, top, right, bottom;
};

using PluginMainFn = Err (*)(const char* caller, const char* selector, void* message);

namespace caller {
inline constexpr const char* interface = "SP Interface";
inline constexpr const char* access = "SP Access";
inline constexpr const char* menu = "AI Menu";
inline constexpr const char* notifier = "AI Notifier";
} // namespace caller

namespace selector {
inline constexpr const char* startup = "Startup";
inline constexpr const char* shutdown = "Shutdown";
inline constexpr const char* about = "About";
inline constexpr const char* unload = "Unload";
inline constexpr const char* reload = "Reload";
inline constexpr const char* go = "AI Go";
inline constexpr const char* update = "AI Update";
inline constexpr const char* notify = "AI Notify";
} // namespace selector

} // namespace vantrel::host
