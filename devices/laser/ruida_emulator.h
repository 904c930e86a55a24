#pragma once
// A Ruida controller as laser software that drives one over the network sees it. The socket
// server hands it every datagram of the data port (checksummed and scrambled) and of the jog
// port (plain); it acknowledges them, decodes the commands, traces every one on the "ruida"
// channel and turns the cut moves into path elements for the kernel's element store.
//
// Opened as ("module", "RuidaEmulator") once the Ruida device type has registered it; one
// instance serves both ports, and its positions, key, colour, powers, file name and unfinished
// path carry across datagrams and ports. Calls are handled one at a time. An emulator made
// without a device (as the RD file loader makes one) traces nowhere unless told.
#include "devices/laser/ruida_codec.h"
#include "devices/laser/ruida_decoder.h"
#include "devices/laser/server_pipe.h"
#include "kernel/channels.h"
#include "kernel/module.h"

#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace vantrel::laser {

class RuidaEmulator : public Module, public ServerPipe {
public:
    static constexpr const char* registry_name = "RuidaEmulator";
    static constexpr const char* channel_name = "ruida";
    static constexpr std::uint8_t acknowledge = 0xCC;
    static constexpr std::uint8_t reject = 0xCF;

    RuidaEmulator();

    void initialize(Channel& channel) override;

    // The data port: a sound frame may switch the key, is acknowledged scrambled and its
    // unscrambled payload decoded; a damaged one is rejected and changes nothing. A datagram
    // shorter than its checksum is ignored. An empty
    // `channel` means the emulator's own channel.
    void checksum_parse(ruida::ByteSpan datagram, const ServerReply& reply = {},
                        const ruida::TraceSink& channel = {},
                        const ServerElements& elements = {});
    // The jog port: a plain acknowledge and the datagram decoded as it is.
    void jog_parse(ruida::ByteSpan datagram, const ServerReply& reply = {},
                   const ruida::TraceSink& channel = {}, const ServerElements& elements = {});
    // A stream of unscrambled commands.
    void parse(ruida::ByteSpan stream, const ServerReply& reply = {},
               const ruida::TraceSink& channel = {}, const ServerElements& elements = {});
    static std::vector<ruida::Bytes> parse_commands(ruida::ByteSpan stream) {
        return ruida::split_commands(stream);
    }
    // Prints the bytes on the program's standard output.
    void realtime_write(ruida::ByteSpan bytes);

    // The socket server's entries.
    void checksum_parse(std::string_view datagram, const ServerReply& reply,
                        const ServerElements& elements) override;
    void jog_parse(std::string_view datagram, const ServerReply& reply,
                   const ServerElements& elements) override;

    // A copy of the decoder's state, and the current key, for listings and tests.
    ruida::DecoderState state() const;
    std::uint8_t magic() const;

    std::string repr() const override { return "RuidaEmulator()"; }

private:
    ruida::DecoderSinks sinks(const ServerReply& reply, const ruida::TraceSink& channel,
                              const ServerElements& elements) const;
    static void send(const ServerReply& reply, std::uint8_t byte);

    mutable std::mutex mutex_; // one call at a time, from either port's thread
    ChannelPtr channel_;
    ruida::Scramble scramble_;
    ruida::Decoder decoder_{scramble_};
};

// Registers ("module", "RuidaEmulator") on the device (a kernel, usually).
void register_ruida_emulator(Device& device);

} // namespace vantrel::laser
