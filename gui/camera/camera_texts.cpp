#include "gui/camera/camera_texts.h"

#include "gui/camera/nested_list_text.h"

#include <fmt/format.h>

namespace vantrel::gui {

namespace {

std::string row_text(std::initializer_list<double> numbers) {
    std::string text = "[";
    for (double n : numbers) {
        if (text.size() > 1)
            text += ", ";
        text += list_number_text(n);
    }
    return text + "]";
}

// The numbers of a list of `rows` lists of `columns` numbers each, in row order.
template <std::size_t N>
std::optional<std::array<double, N>> matrix_of(const NestedList& list, std::size_t rows,
                                               std::size_t columns) {
    if (list.is_number() || list.items().size() != rows)
        return std::nullopt;
    std::array<double, N> numbers{};
    std::size_t at = 0;
    for (const NestedList& row : list.items()) {
        if (row.is_number() || row.items().size() != columns)
            return std::nullopt;
        for (const NestedList& cell : row.items()) {
            if (!cell.is_number())
                return std::nullopt;
            numbers[at++] = cell.number();
        }
    }
    return numbers;
}

} // namespace

std::string fisheye_text(const FisheyeCalibration& calibration) {
    const auto& k = calibration.camera_matrix;
    const auto& d = calibration.distortion;
    return fmt::format("[[{}, {}, {}], [{}, {}, {}, {}]]", row_text({k[0], k[1], k[2]}),
                       row_text({k[3], k[4], k[5]}), row_text({k[6], k[7], k[8]}), row_text({d[0]}),
                       row_text({d[1]}), row_text({d[2]}), row_text({d[3]}));
}

std::optional<FisheyeCalibration> parse_fisheye_text(std::string_view text) {
    auto list = parse_nested_list(text);
    if (!list || list->items().size() != 2)
        return std::nullopt;
    auto matrix = matrix_of<9>(list->items()[0], 3, 3);
    auto distortion = matrix_of<4>(list->items()[1], 4, 1);
    if (!matrix || !distortion)
        return std::nullopt;
    return FisheyeCalibration{*matrix, *distortion};
}

std::string perspective_text(const PerspectiveCorners& corners) {
    return fmt::format("({}, {}, {}, {})", row_text({corners[0].x, corners[0].y}),
                       row_text({corners[1].x, corners[1].y}),
                       row_text({corners[2].x, corners[2].y}),
                       row_text({corners[3].x, corners[3].y}));
}

std::optional<PerspectiveCorners> parse_perspective_text(std::string_view text) {
    auto list = parse_nested_list(text);
    if (!list)
        return std::nullopt;
    auto numbers = matrix_of<8>(*list, 4, 2);
    if (!numbers)
        return std::nullopt;
    PerspectiveCorners corners;
    for (std::size_t i = 0; i < 4; ++i)
        corners[i] = {(*numbers)[2 * i], (*numbers)[2 * i + 1]};
    return corners;
}

} // namespace vantrel::gui
