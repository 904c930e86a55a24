/*
 * Carries each datagram from the socket server to the Ruida decoder under one mutex, so calls from
 * the data and jog ports never overlap and they share one scramble key and one decoder state. The
 * data port checks the frame, may switch the key, acknowledges scrambled and decodes the
 * unscrambled payload. The jog port acknowledges plain and decodes the bytes as they are, and
 * parse decodes with no acknowledge. Each call builds its sinks from the caller's, falling back to
 * the channel opened in initialize.
 */
#include "devices/laser/ruida_emulator.h"

#include "kernel/base/output.h"
#include "kernel/device.h"
#include "kernel/registry.h"

#include <fmt/format.h>

namespace vantrel::laser {
namespace {

ruida::ByteSpan bytes_of(std::string_view text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

} // namespace

RuidaEmulator::RuidaEmulator() = default;

void RuidaEmulator::initialize(Channel&) {
    // Without a device, channel_ stays empty and traces go only to sinks the caller passes.
    if (auto* dev = device()) {
        std::lock_guard lock(mutex_);
        channel_ = dev->channel_open(channel_name);
    }
}

ruida::DecoderSinks RuidaEmulator::sinks(const ServerReply& reply,
                                         const ruida::TraceSink& channel,
                                         const ServerElements& elements) const {
    ruida::DecoderSinks out{reply, channel, elements};
    // The caller's channel wins; the fallback copies channel_ into the lambda instead of reading
    // the member when a line is traced.
    if (!out.channel && channel_)
        out.channel = [c = channel_](std::string_view line) { (*c)(line); };
    return out;
}

void RuidaEmulator::send(const ServerReply& reply, std::uint8_t byte) {
    // An empty reply sink drops the byte; every reply sent here is a single byte.
    if (reply)
        reply(std::string_view(reinterpret_cast<const char*>(&byte), 1));
}

void RuidaEmulator::checksum_parse(ruida::ByteSpan datagram, const ServerReply& reply,
                                   const ruida::TraceSink& channel,
                                   const ServerElements& elements) {
    std::lock_guard lock(mutex_);
    const auto out = sinks(reply, channel, elements);
    auto frame = ruida::read_frame(datagram);
    // read_frame gives nothing for a datagram shorter than its checksum, which gets no reply and
    // no trace.
    if (!frame)
        return;
    // A damaged frame changes nothing, not even the key: it is rejected under the key in use.
    if (!frame->sound()) {
        send(reply, scramble_.swizzle(reject));
        if (out.channel) {
            out.channel("--> " + ruida::hex(frame->payload));
            out.channel(fmt::format("<-- {:02x}     (Checksum Fail ({} != {}))", reject,
                                    frame->sum, frame->checksum));
        }
        return;
    }
    // set_key reports a change only when the key differs, so asking for the key in use traces
    // nothing. The switch comes before the acknowledge, which is therefore scrambled under the new
    // key.
    if (auto key = ruida::requested_key(datagram); key && scramble_.set_key(*key) && out.channel)
        out.channel(fmt::format("Setting magic to 0x{:02x}", *key));
    send(reply, scramble_.swizzle(acknowledge));
    if (out.channel)
        out.channel(fmt::format("<-- {:02x}     (checksum match)", acknowledge));
    // The decoder is built on scramble_ too, so any replies it sends during decoding use the same
    // key.
    const ruida::Bytes plain = scramble_.unswizzle(frame->payload);
    decoder_.parse(plain, out);
}

void RuidaEmulator::jog_parse(ruida::ByteSpan datagram, const ServerReply& reply,
                              const ruida::TraceSink& channel, const ServerElements& elements) {
    std::lock_guard lock(mutex_);
    const auto out = sinks(reply, channel, elements);
    // The acknowledge is sent before decoding but traced after the decoded lines, so the trace
    // reads command, then ACK.
    send(reply, acknowledge);
    decoder_.parse(datagram, out);
    if (out.channel)
        out.channel(fmt::format("<-- {:02x}\t(ACK)", acknowledge));
}

void RuidaEmulator::parse(ruida::ByteSpan stream, const ServerReply& reply,
                          const ruida::TraceSink& channel, const ServerElements& elements) {
    std::lock_guard lock(mutex_);
    decoder_.parse(stream, sinks(reply, channel, elements));
}

void RuidaEmulator::realtime_write(ruida::ByteSpan bytes) {
    print_text(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

void RuidaEmulator::checksum_parse(std::string_view datagram, const ServerReply& reply,
                                   const ServerElements& elements) {
    checksum_parse(bytes_of(datagram), reply, {}, elements);
}

void RuidaEmulator::jog_parse(std::string_view datagram, const ServerReply& reply,
                              const ServerElements& elements) {
    jog_parse(bytes_of(datagram), reply, {}, elements);
}

ruida::DecoderState RuidaEmulator::state() const {
    std::lock_guard lock(mutex_);
    return decoder_.state();
}

std::uint8_t RuidaEmulator::magic() const {
    std::lock_guard lock(mutex_);
    return scramble_.key();
}

void register_ruida_emulator(Device& device) {
    device.register_module(RuidaEmulator::registry_name,
                           class_entry<RuidaEmulator>(RuidaEmulator::registry_name));
}

} // namespace vantrel::laser
