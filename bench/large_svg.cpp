#include "bench/large_svg.h"

#include <fmt/format.h>
#include <fstream>
#include <random>
#include <string>

namespace vantrel::bench {

std::filesystem::path generate_large_svg(std::string_view file_name, int path_count) {
    const auto file = std::filesystem::temp_directory_path() / file_name;
    std::mt19937 rng(5);
    std::uniform_real_distribution<double> coordinate(0.0, 800.0);
    const auto c = [&] { return fmt::format("{:.2f}", coordinate(rng)); };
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
    text += "</svg>\n";
    std::ofstream(file, std::ios::binary)
        .write(text.data(), static_cast<std::streamsize>(text.size()));
    return file;
}

} // namespace vantrel::bench
