#pragma once
// The program's own SVG format. SVGWriter saves the element store (cut operations, the note,
// the elements) as one line of US-ASCII SVG; SVGLoader reads any SVG document into elements
// in scene units (1/1000 inch), and with them the operations and note of the program's own
// files. Both are registered on the kernel ("save" and "load") and keep no state.
//
// The saved root: the user unit is 1/96 inch and the width and height are the viewBox's own
// numbers in pixels (1172 x 794 for the default bed), so the document maps user units 1:1
// and a file read back at 96 px/in lands exactly where it was.
#include "kernel/device_setting.h"
#include "kernel/elements/file_types.h"

#include <memory>
#include <string>

namespace vantrel {
class Device;
}

namespace vantrel::io {

// Pixels per inch the saver writes at; scene units are 1/1000 inch.
inline constexpr double saved_ppi = 96.0;
inline constexpr const char* default_namespace_uri = "urn:vantrel:project";
// Kernel setting holding the URI of the xmlns:vantrel declaration that marks our files.
inline const DeviceSetting<std::string> svg_namespace{"svg_namespace", default_namespace_uri};

class SvgWriter final : public elements::Saver {
public:
    std::vector<elements::FileType> save_types() const override;
    using elements::Saver::save;
    void save(Device& kernel, std::ostream& out, std::string_view version) const override;
    // The whole document as text.
    static std::string document(Device& kernel);
};

class SvgLoader final : public elements::Loader {
public:
    std::vector<elements::FileType> load_types() const override;
    // Option svg_ppi: user units per inch (missing, 0 or not positive: 96). A missing file is
    // FileNotFound; a document that cannot be read throws FileError with line and column.
    elements::LoadOutcome load(Device& kernel, const std::filesystem::path& path,
                               const elements::LoadOptions& options) const override;
};

// Registry entries "SVGLoader" under "load" and "SVGWriter" under "save".
void register_svg_loader(Device& kernel);
void register_svg_writer(Device& kernel);

} // namespace vantrel::io
