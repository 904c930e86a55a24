// vantrel-convert: the DXF-to-SVG and PLT-to-SVG converters on the command line.
#include "io/converters.h"

#include <charconv>
#include <iostream>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr const char* usage =
    "usage: vantrel-convert dxf2svg IN [OUT] [--frame NAME] [--size PIXELS]\n"
    "       vantrel-convert plt2svg IN [OUT]\n"
    "\n"
    "Writes an SVG of a DXF drawing or an HPGL file. OUT defaults to IN with the extension\n"
    "\".svg\", in the same folder.\n"
    "\n"
    "  --frame NAME   only what lies inside the frame named NAME on the layer \"svgframe\"\n"
    "  --size PIXELS  width and height of the SVG (default 300)\n"
    "  -h, --help     show this help and exit\n";

// Prints the message and then the whole usage text to standard error; its status 2 marks a
// command-line mistake, apart from the status 1 of a failed conversion.
int usage_error(const std::string& message) {
    std::cerr << "vantrel-convert: " << message << "\n" << usage;
    return 2;
}

} // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    // Help is looked for in every word before anything else is checked, so "dxf2svg --bogus -h"
    // still prints the usage and exits 0.
    for (const auto& a : args)
        if (a == "-h" || a == "--help") {
            std::cout << usage;
            return 0;
        }
    if (args.empty())
        return usage_error("a command is needed: dxf2svg or plt2svg");
    const std::string command = args[0];
    if (command != "dxf2svg" && command != "plt2svg")
        return usage_error("unknown command \"" + command + "\"");
    std::vector<std::string> files;
    std::string frame;
    int size = 300;
    // Options and file names may be mixed in any order; the names are kept in the order given, the
    // first taken as input and the second as output.
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string& a = args[i];
        // This check comes before the value is read, so "plt2svg --size 300" fails even though 300
        // is a valid size.
        if ((a == "--frame" || a == "--size") && command != "dxf2svg")
            return usage_error(a + " is an option of dxf2svg only");
        if (a == "--frame") {
            if (++i == args.size())
                return usage_error("--frame needs a name");
            frame = args[i];
        } else if (a == "--size") {
            if (++i == args.size())
                return usage_error("--size needs a number");
            const std::string& s = args[i];
            const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), size);
            // from_chars must use the whole word: "12px" stops at 'p' and fails the end check, "0"
            // and "-3" parse but fail the sign check, and a number too large for int gives
            // result_out_of_range.
            if (ec != std::errc() || end != s.data() + s.size() || size <= 0)
                return usage_error("--size needs a positive whole number, not \"" + s + "\"");
        } else if (a.starts_with("--")) {
            return usage_error("unknown option \"" + a + "\"");
        } else {
            files.push_back(a);
        }
    }
    if (files.empty() || files.size() > 2)
        return usage_error("one input file and at most one output file are needed");
    std::optional<std::filesystem::path> output;
    if (files.size() == 2)
        output = files[1];
    try {
        if (command == "dxf2svg") {
            vantrel::io::dxf2svg(files[0], frame, size, std::cout, output);
        } else {
            // Pens 2 to 8 get their colours once per run.
            const vantrel::io::PenColours pens(std::random_device{}());
            vantrel::io::plt2svg(files[0], pens, std::cout, output);
        }
    } catch (const vantrel::io::UnknownFrame& error) {
        std::string names;
        for (const auto& name : error.names())
            names += (names.empty() ? "" : ", ") + ("\"" + name + "\"");
        return usage_error(std::string(error.what()) +
                           "; the frames are: " + (names.empty() ? std::string("none") : names));
    } catch (const std::exception& error) {
        // Any other failure gets status 1, without the usage text.
        std::cerr << "vantrel-convert: " << error.what() << "\n";
        return 1;
    }
    return 0;
}
