#pragma once
// A canvas over an RGB picture in memory, drawn with OpenCV: it needs no display and no
// toolkit state, so the job's preparation renders raster operations with it on any thread.
// Paths are flattened to a quarter pixel and filled with anti-aliased edges; texts are not
// drawn (no font engine here).
#include "gui/render/canvas.h"
#include "gui/render/transform_stack.h"

#include <opencv2/core.hpp>
#include <vector>

namespace vantrel::gui {

class RasterCanvas final : public Canvas {
public:
    // A white picture of width x height pixels.
    RasterCanvas(int width, int height);

    void push() override { transforms_.push(); }
    void pop() override { transforms_.pop(); }
    void concat(const geom::Matrix& m) override { transforms_.concat(m); }
    geom::Matrix transform() const override { return transforms_.current(); }
    void set_pen(std::optional<geom::Color> colour, double width) override;
    void set_brush(std::optional<geom::Color> colour) override;
    void fill_path(const geom::Path& path) override;
    void stroke_path(const geom::Path& path) override;
    // Without a font engine a text has no advance and its font size for a height.
    TextExtent measure_text(const std::string&, const Font& font) override {
        return {0.0, font.size};
    }
    void draw_text(const std::string&, double, double, const Font&) override {}
    void draw_image(const image::Image& picture, double width, double height) override;

    // The picture drawn so far (mode rgb); shares nothing with the canvas.
    image::Image picture() const;

private:
    // The path's subpaths in pixel coordinates, fixed point with shift_bits fraction bits.
    std::vector<std::vector<cv::Point>> pixel_polygons(const geom::Path& path) const;

    cv::Mat pixels_; // RGB, 8 bits per band
    TransformStack transforms_;
    std::optional<geom::Color> pen_, brush_;
    double pen_width_ = 1.0;
};

} // namespace vantrel::gui
