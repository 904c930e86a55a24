#pragma once
// The raster wizard's quick pass: the script run at the preview's pixel size rather than the
// print's. A picture printed large (a photograph 250 mm wide is some 4900 x 3300 pixels at
// raster step 2) is made at a coarser raster step, every length the steps give in pixels
// scaled with it, so the quick picture looks at the preview's size as the full one does; Apply
// takes the full one, made after it.
#include "planning/raster_scripts.h"
#include "platform/geom/matrix.h"

namespace vantrel::gui {

// How many full-size pixels a quick-pass pixel stands for along each side: the largest whole
// number that leaves the quick picture at least as large as the preview (`preview_width` x
// `preview_height` window pixels). 1 when the script has no enabled resample step (its pixels
// are the picture's own) or the preview has no size.
int preview_reduction(const planning::RasterScript& steps, int picture_width, int picture_height,
                      const geom::Matrix& matrix, int preview_width, int preview_height);

// The steps of the quick pass: each resample step `reduction` times coarser, the unsharp
// mask's radius and the halftone's sample and oversample that many times smaller (a sample
// stays at least 2 pixels unless it was less), and a crop after a resample in the coarser
// pixels.
planning::RasterScript reduced_script(const planning::RasterScript& steps, int reduction);

} // namespace vantrel::gui
