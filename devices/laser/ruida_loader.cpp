#include "devices/laser/ruida_loader.h"

#include "devices/laser/loader_support.h"
#include "devices/laser/ruida_codec.h"
#include "devices/laser/ruida_emulator.h"
#include "kernel/channels.h"
#include "kernel/device.h"

#include <fmt/format.h>

namespace vantrel::laser {
namespace {

// How unlike a command stream the bytes read: every command byte the decoder does not know
// counts one; a stream that does not start with a command byte, or whose unknown commands
// outnumber the known ones, is no command stream at all.
constexpr std::size_t unreadable = SIZE_MAX;

std::size_t strangeness(const ruida::Bytes& stream) {
    if (stream.empty() || stream[0] < 0x80)
        return unreadable;
    std::size_t unknown = 0, known = 0;
    for (std::uint8_t b : stream)
        if (b >= 0x80)
            ++(ruida::Decoder::known_command(b) ? known : unknown);
    return unknown > known ? unreadable : unknown;
}

std::span<const std::uint8_t> as_bytes(const std::string& data) {
    return {reinterpret_cast<const std::uint8_t*>(data.data()), data.size()};
}

} // namespace

std::vector<std::uint8_t> rd_command_stream(std::span<const std::uint8_t> file) {
    ruida::Bytes best(file.begin(), file.end());
    std::size_t best_score = strangeness(best);
    for (std::uint8_t key : {ruida::first_key, ruida::second_key}) {
        if (best_score == 0)
            break;
        ruida::Bytes plain = ruida::Scramble(key).unswizzle(file);
        if (std::size_t score = strangeness(plain); score < best_score) {
            best = std::move(plain);
            best_score = score;
        }
    }
    return best;
}

std::vector<elements::FileType> RDLoader::load_types() const {
    return {{"RDWorks File", {"rd"}, "application/x-rd"}};
}

elements::LoadOutcome RDLoader::load(Device& kernel, const std::filesystem::path& path,
                                     const elements::LoadOptions& options) const {
    std::error_code ec;
    if (!std::filesystem::exists(path, ec))
        return elements::FileNotFound{};
    options.report(0.0);
    const ruida::Bytes stream = rd_command_stream(as_bytes(read_file(path)));
    if (strangeness(stream) == unreadable)
        throw elements::FileError(path.string(), "not an RD job: it does not start with a command");

    elements::LoadResult result;
    RuidaEmulator emulator;
    // Every decoded command goes to the debug channel only (a large job decodes to many times
    // its size in text); the load's channel gets one line for the file.
    std::size_t commands = 0;
    const Channel& debug = kernel.channel("debug");
    const ruida::TraceSink trace = [&](std::string_view line) {
        ++commands;
        debug(line);
    };
    emulator.parse(stream, {}, trace,
                   [&result](const elements::ElementPtr& e) { result.elements.push_back(e); });
    options.poll_cancel();
    if (options.channel)
        (*options.channel)(fmt::format("{}: {} commands decoded, {} elements", path.string(),
                                       commands, result.elements.size()));
    result.pathname = path.string();
    result.basename = path.filename().string();
    result.extent = y_extent(result.elements);
    options.report(1.0);
    return result;
}

void register_rd_loader(Device& kernel) {
    kernel.register_class("load", RDLoader::registry_name,
                          elements::loader_entry(RDLoader::registry_name,
                                                 std::make_shared<RDLoader>()));
}

} // namespace vantrel::laser
