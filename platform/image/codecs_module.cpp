/*
 * Finds the picture codecs module's entry, opening the shared module once on the first call.
 * std::call_once runs the loading and checks a single time, even with several callers at once. A
 * failure is kept in error, so every later call throws ImageError with the same reason instead of
 * trying again.
 */
#include "platform/image/codecs_module.h"

#include "platform/image/codec.h"
#include "platform/image/own_module.h"

#include <mutex>
#include <string>

#ifndef VANTREL_IMAGE_CODECS_MODULE
#define VANTREL_IMAGE_CODECS_MODULE ""
#endif

namespace vantrel::image {

const CodecsEntry& codecs() {
    static std::once_flag once;
    static const CodecsEntry* entry = nullptr;
    static std::string error;
    std::call_once(once, [] {
        const OwnModule module =
            open_own_module("libvantrel_image_codecs.so", VANTREL_IMAGE_CODECS_MODULE);
        using Entry = const CodecsEntry* (*)();
        const auto find = reinterpret_cast<Entry>(own_module_symbol(module, codecs_entry_name));
        const CodecsEntry* found = find ? find() : nullptr;
        // An entry is accepted only when its version matches and both function pointers are set.
        if (found && found->version == codecs_entry_version && found->decode && found->encode)
            entry = found;
        else if (!module.handle)
            error = module.error;
        else
            error = "libvantrel_image_codecs.so is not this program's picture codecs module";
    });
    if (!entry)
        throw ImageError("The picture codecs cannot be loaded: " + error);
    return *entry;
}

} // namespace vantrel::image
