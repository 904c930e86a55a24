#pragma once
// Raster scripts: named recipes that turn a photograph or drawing into a one-bit picture ready
// for engraving (resample to the raster step, grey, tones and sharpness, dither). Scripts are
// immutable values; the registry holds the six built-in ones under the kind "raster_script"
// as std::shared_ptr<const RasterScript> payloads.
#include "kernel/base/ordered_map.h"
#include "kernel/base/value.h"
#include "kernel/elements/element.h"
#include "kernel/elements/elemental.h"
#include "planning/actualize.h"
#include "planning/halftone.h"
#include "planning/tone_curves.h"
#include "platform/geom/matrix.h"
#include "platform/image/image.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vantrel {
class Device;
class Kernel;
} // namespace vantrel

namespace vantrel::planning {

// One step: its kind ("resample", "grayscale", "dither", ...), whether it runs, and the fields
// of its kind by name. A field the pipeline needs that is missing, or of the wrong type, makes
// the pipeline pass over the step.
struct ScriptStep {
    std::string name;
    bool enable = true;
    OrderedMap<std::string, Value> fields;

    const Value* field(std::string_view key) const { return fields.find(std::string(key)); }
};

using RasterScript = std::vector<ScriptStep>;

struct WizardResult {
    image::Image picture;
    geom::Matrix matrix;
    // The step of the last resample step that ran; nothing when none did.
    std::optional<std::int64_t> step;
};

class RasterScripts {
public:
    RasterScripts() = delete;

    // The built-in scripts in menu order: "Gold", "Stipo", "Gravy", "Xin", "Newsy", "Simple".
    static const std::vector<std::pair<std::string, RasterScript>>& built_in();
    // Registers each built-in script on device under the kind "raster_script".
    static void sub_register(Device& device);
    // The registered script of that name, or nothing.
    static std::shared_ptr<const RasterScript> find(const Device& device, std::string_view name);

    // Runs the script over the picture of an image element (which is not changed). Throws
    // ValueError when the element holds no picture, and for a parameter no step can work with
    // (a resample step below 1, a halftone sample below 1, a raster too large); a step whose
    // fields are missing, or that the picture's mode does not allow, is passed over.
    static WizardResult wizard_image(const elements::Element& svg_image,
                                     const RasterScript& operations);
    static WizardResult wizard_image(const image::Image& picture, const geom::Matrix& matrix,
                                     const RasterScript& operations);
    // The same, asking `keep_going` before each step: nothing once it says no (a newer pass
    // has made this one's picture useless).
    static std::optional<WizardResult> wizard_image(const image::Image& picture,
                                                    const geom::Matrix& matrix,
                                                    const RasterScript& operations,
                                                    const std::function<bool()>& keep_going);
};

// Puts a script's result on the image element: its picture is replaced as a whole (a renderer
// or a job that holds the old one keeps it), its matrix becomes the result's, its raster step
// (the value "raster_step" and the picture's own) the result's step when there is one, and it
// is locked against the scene's and the console's transforms; the store hears it altered.
// Call it under the model lock.
void apply_wizard_result(elements::Elemental& store, const elements::ElementPtr& element,
                         WizardResult result);

// Registers RasterScripts under ("static", "RasterScripts"), which registers the scripts.
void register_raster_scripts(Kernel& kernel);

} // namespace vantrel::planning
