#include "bench/large_svg.h"

#include <algorithm>
#include <fmt/format.h>
#include <fstream>
#include <random>
#include <string>

namespace vantrel::bench {

std::filesystem::path generate_large_svg(std::string_view file_name, int path_count,
                                         double path_span) {
    const auto file = std::filesystem::temp_directory_path() / file_name;
    std::mt19937 rng(5);
    const double span = std::clamp(path_span, 0.0, 800.0);
    std::uniform_real_distribution<double> start(0.0, 800.0 - span);
    std::uniform_real_distribution<double> offset(0.0, span);
    // A page-wide span draws from the generator exactly as before spans existed, so the files
    // other benchmarks load stay the same.
    const bool spans_page = span >= 800.0;
    double x0 = 0, y0 = 0;
    // Of the ten numbers of a path, the first two drawn pick its start.
    int pick = 0;
    const auto c = [&] {
        if (!spans_page && pick % 10 < 2)
            (pick % 10 == 0 ? x0 : y0) = start(rng);
        const double origin = pick % 2 == 0 ? x0 : y0;
        ++pick;
        return fmt::format("{:.2f}", origin + offset(rng));
    };
    std::string text =
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
        "<svg version=\"1.1\" xmlns=\"http://www.w3.org/2000/svg\" "
        "xmlns:xlink=\"http://www.w3.org/1999/xlink\" width=\"800px\" height=\"800px\" "
        "viewBox=\"0 0 800 800\">\n<style type=\"text/css\">.st0{fill:none;stroke:#000000;"
        "stroke-miterlimit:10;}.st1{fill:none;stroke:#FF0000;}</style>\n";
    for (int i = 0; i < path_count; ++i) {
        if (i % 100 == 0)
            text += "<g>\n";
        text += fmt::format("<path class=\"st{}\" d=\"M{},{}L{},{}C{},{},{},{},{},{}\"/>\n", i % 2,
                            c(), c(), c(), c(), c(), c(), c(), c(), c(), c());
        if (i % 100 == 99)
            text += "</g>\n";
    }
    if (path_count % 100 != 0)
        text += "</g>\n"; // a count that is no whole number of groups ends its last one
    text += "</svg>\n";
    std::ofstream(file, std::ios::binary)
        .write(text.data(), static_cast<std::streamsize>(text.size()));
    return file;
}

} // namespace vantrel::bench
