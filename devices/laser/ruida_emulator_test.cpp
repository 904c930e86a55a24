/*
 * Drives a RuidaEmulator as the socket server would, through the exchange helper that collects the
 * raw replies, trace lines and finished elements of one call. Table cases pin the reply bytes and
 * trace for single datagrams on each port; the named tests cover a move and cut becoming a path, a
 * path spread over datagrams, key switching, mutated input and a real loopback UDP exchange.
 * Replies are kept as sent, still scrambled on the data port, so the 0xCC acknowledge appears as
 * c6 under the first key.
 */
#include "devices/laser/laser_server.h"
#include "devices/laser/ruida_device.h"
#include "devices/laser/ruida_emulator.h"
#include "devices/laser/testing/device_teardown.h"
#include "devices/laser/testing/loopback_client.h"
#include "devices/laser/testing/ruida_encoder.h"
#include "kernel/elements/elemental.h"
#include "kernel/registry.h"
#include "kernel/testing/eventually.h"
#include "kernel/testing/idle_device.h"
#include "platform/geom/path_data.h"

#include <arpa/inet.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <random>
#include <sys/socket.h>
#include <unistd.h>

namespace vantrel::laser {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using Lines = std::vector<std::string>;
using namespace testing;

// What one call of the emulator sent back, traced and made.
struct Exchange {
    Lines replies; // each reply in hex
    Lines trace;
    std::vector<elements::ElementPtr> made;
};

enum class Port { Data, Jog };

// Sends one datagram on the chosen port with sinks that fill a fresh Exchange; the emulator's
// state carries over between calls on the same instance.
Exchange exchange(RuidaEmulator& emulator, Port port, const Bytes& datagram) {
    Exchange out;
    auto reply = [&](std::string_view bytes) {
        out.replies.push_back(
            ruida::hex({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()}));
    };
    auto trace = [&](std::string_view line) { out.trace.emplace_back(line); };
    auto keep = [&](const elements::ElementPtr& e) { out.made.push_back(e); };
    if (port == Port::Data)
        emulator.checksum_parse(datagram, reply, trace, keep);
    else
        emulator.jog_parse(datagram, reply, trace, keep);
    return out;
}

// The ready-made datagram a driving program sends for a move to (25.4, 50.8) mm, a cut to
// (50.8, 50.8) mm and the end of the file.
const Bytes move_cut_datagram =
    from_hex("0bf0 82 8989 09cf b1 8989 0b85 f9 a2 8989 0b85 f9 8989 0b85 f9 60");

struct ExchangeCase {
    const char* name;
    Port port;
    Bytes datagram;
    Lines replies;
    Lines trace;
};

class RuidaExchange : public ::testing::TestWithParam<ExchangeCase> {};

// A fresh emulator per case, so each one starts under the first key with empty state.
TEST_P(RuidaExchange, RepliesAndTraces) {
    const auto& c = GetParam();
    RuidaEmulator emulator;
    auto got = exchange(emulator, c.port, c.datagram);
    EXPECT_EQ(got.replies, c.replies);
    EXPECT_EQ(got.trace, c.trace);
}

// In 000501 the first two bytes carry the checksum 5 while the one-byte payload sums to 1, hence
// the rejection. A single byte 00 is shorter than a checksum and gets nothing back. The memory
// read's two replies are the acknowledge and the answer, both scrambled.
INSTANTIATE_TEST_SUITE_P(
    Datagrams, RuidaExchange,
    ::testing::Values(
        ExchangeCase{"EmptyPayloadIsAcknowledged", Port::Data, from_hex("0000"), {"c6"},
                     {"<-- cc     (checksum match)"}},
        ExchangeCase{"BadChecksumIsRejectedUndecoded", Port::Data, from_hex("000501"), {"48"},
                     {"--> 01", "<-- cf     (Checksum Fail (1 != 5))"}},
        ExchangeCase{"ShorterThanItsChecksumIsIgnored", Port::Data, from_hex("00"), {}, {}},
        ExchangeCase{"JogKeyIsAcknowledgedPlain", Port::Jog, from_hex("a55002"), {"cc"},
                     {"--> a55002\t(Interface +X Down)", "<-- cc\t(ACK)"}},
        ExchangeCase{"MemoryReadIsAnsweredScrambled",
                     Port::Data,
                     from_hex("01f3 d4 8989 0d"),
                     {"c6", "d409890d89898593c9"},
                     {"<-- cc     (checksum match)", "--> da000005\t(Get 00 05 (G0 Velocity))",
                      "<-- da01000500000c1a40     (Respond 00 05 (G0 Velocity) = 200000 "
                      "(0x00030d40))"}}),
    [](const auto& info) { return std::string(info.param.name); });

// With nothing set before the move, the element takes the defaults: a black stroke, speed 20.0 and
// all four powers at 0.0.
TEST(RuidaEmulatorTest, MoveAndCutBecomeABlackPath) {
    RuidaEmulator emulator;
    auto got = exchange(emulator, Port::Data, move_cut_datagram);
    EXPECT_EQ(got.replies, Lines{"c6"});
    EXPECT_THAT(got.trace, Contains("--> 8800000146380000030c70\t(Move Absolute (25400.000000, "
                                    "50800.000000))"));
    ASSERT_EQ(got.made.size(), 1u);
    const auto& e = *got.made[0];
    // 25400 and 50800 µm are 1000 and 2000 units of 25.4 µm, and the cut ends 1000 units further
    // along x.
    EXPECT_EQ(geom::write_path_data(*e.path()), "M 1000,2000 L 2000,2000");
    EXPECT_EQ(e.stroke, geom::Color::from_rgb(0, 0, 0));
    EXPECT_EQ(e.values.at("speed"), "20.0");
    EXPECT_EQ(e.values.at("power_range"), "(0.0, 0.0, 0.0, 0.0)");
}

// Unfinished path data waits for the next datagram, on either port.
TEST(RuidaEmulatorTest, APathSpansDatagrams) {
    RuidaEmulator emulator;
    // A move alone makes no element; it only opens path_d in absolute form.
    EXPECT_TRUE(exchange(emulator, Port::Data, datagram(move_absolute(25400, 50800))).made.empty());
    EXPECT_EQ(emulator.state().path_d, Lines{"M1000.000000,2000.000000"});
    exchange(emulator, Port::Data, datagram(cut_absolute(50800, 50800)));
    EXPECT_EQ(emulator.state().path_d,
              (Lines{"M1000.000000,2000.000000", "L2000.0000,2000.0000"}));
    // The end of file arrives on the jog port and finishes the path begun on the data port,
    // leaving path_d empty.
    auto got = exchange(emulator, Port::Jog, end_of_file());
    ASSERT_EQ(got.made.size(), 1u);
    EXPECT_TRUE(emulator.state().path_d.empty());
}

TEST(RuidaEmulatorTest, FirstPayloadByteSwitchesTheKey) {
    RuidaEmulator emulator;
    // A memory read scrambled with the second key starts with 0x4B.
    const Bytes d = datagram(read_memory(0x00, 0x05), ruida::second_key);
    // Index 2 is the first payload byte after the two checksum bytes, and it is the byte that asks
    // for a key.
    ASSERT_EQ(d[2], 0x4B);
    auto got = exchange(emulator, Port::Data, d);
    EXPECT_EQ(emulator.magic(), ruida::second_key);
    EXPECT_EQ(got.trace.front(), "Setting magic to 0x11");
    const ruida::Scramble second(ruida::second_key);
    // Both the acknowledge and the memory-read answer come back scrambled with the new key.
    EXPECT_EQ(got.replies,
              (Lines{ruida::hex(second.swizzle(from_hex("cc"))),
                     ruida::hex(second.swizzle(from_hex("da01 0005 00000c1a40")))}));
    // Asking for the key in use again says nothing.
    got = exchange(emulator, Port::Data, d);
    EXPECT_EQ(got.trace.front(), "<-- cc     (checksum match)");
    // A damaged frame asking for the first key keeps the second and is rejected under it.
    Bytes damaged = datagram(read_memory(0x00, 0x05), ruida::first_key);
    // Flipping a checksum bit breaks the sum, so the frame is rejected before its key request is
    // acted on.
    damaged[1] ^= 1;
    got = exchange(emulator, Port::Data, damaged);
    EXPECT_EQ(emulator.magic(), ruida::second_key);
    EXPECT_EQ(got.replies, Lines{ruida::hex(second.swizzle(from_hex("cf")))});
}

// Mutated and truncated datagrams on both ports: answered or ignored, never a crash, and the
// emulator goes on decoding sound ones afterwards.
TEST(RuidaEmulatorTest, MutatedDatagramsNeverCrash) {
    RuidaEmulator emulator;
    const Bytes job = file_name("F") + layer_color(0, 1, 2, 3) + part_power(0x31, 0, 10) +
                      laser_speed(30) + move_absolute(1000, 2000) + cut_relative(-40, 50) +
                      read_memory(0x05, 0x7F) + read_memory(0x04, 0x21) + end_of_file();
    // Seed 34 repeats the same 3000 datagrams on every run; rounds alternate the scramble key, and
    // one round in three goes to the jog port.
    std::mt19937 random(34);
    for (int round = 0; round < 3000; ++round) {
        Bytes d = datagram(job, round % 2 ? ruida::first_key : ruida::second_key);
        const int changes = 1 + int(random() % 6);
        for (int i = 0; i < changes; ++i)
            d[random() % d.size()] = std::uint8_t(random());
        // Truncation can leave anything from an empty datagram to the whole one.
        d.resize(random() % (d.size() + 1));
        exchange(emulator, round % 3 ? Port::Data : Port::Jog, d);
    }
    // The emulator is not reset, so after the fuzzed rounds this sound datagram must still decode
    // to one element.
    auto got = exchange(emulator, Port::Data, move_cut_datagram);
    ASSERT_EQ(got.made.size(), 1u);
    EXPECT_EQ(geom::write_path_data(*got.made[0]->path()), "M 1000,2000 L 2000,2000");
}

// The device type registers the emulator; behind the socket server on loopback UDP a sender's
// datagram is acknowledged and its path reaches the element store of the server's kernel.
TEST(RuidaEmulatorTest, ServesDatagramsOverUdp) {
    auto kernel = std::make_shared<Device>();
    elements::register_elemental(*kernel);
    register_laser_server(*kernel);
    kernel->register_device("ruida", class_entry<RuidaDevice>("RuidaDevice"));
    kernel->register_device("idle", class_entry<vantrel::testing::IdleDevice>("Idle"));
    auto store = kernel->using_as<elements::Elemental>("module", elements::Elemental::instance_name);
    OpenArgs device_args;
    device_args.keywords.set("uid", 1);
    auto device = kernel->device_instance_open("idle", "1", std::move(device_args));
    auto emulator = device->open("module", RuidaEmulator::registry_name);
    OpenArgs args;
    args.keywords.set("tcp", false);
    // Port 0 lets the system choose one; bound_port stays 0 until the server has bound, hence the
    // wait below.
    args.keywords.set("port", 0);
    args.keywords.set("jog", false);
    // The server hands every datagram it receives to this emulator.
    args.keywords.set("pipe", emulator);
    auto server = device->using_as<LaserServer>("module", LaserServer::registry_name,
                                                std::move(args), OpenOptions{"ruidaserver", {}});
    ASSERT_TRUE(vantrel::testing::eventually([&] { return server->bound_port() != 0; }));

    testing::LoopbackClient client(SOCK_DGRAM, server->bound_port());
    ASSERT_TRUE(client.connected());
    client.send(std::string_view(reinterpret_cast<const char*>(move_cut_datagram.data()),
                                 move_cut_datagram.size()));
    const std::string answer = client.read_datagram();
    EXPECT_EQ(answer.size(), 1u);
    // A one-byte acknowledge, scrambled under the first key as in the table cases.
    EXPECT_EQ(static_cast<std::uint8_t>(answer.front()), 0xC6);
    client.close();
    // The element reaches the store on the server's side after the reply has been sent, so the
    // test polls for it.
    EXPECT_TRUE(vantrel::testing::eventually([&] { return store->count_elems() == 1; }));
    close_device(*kernel, *device);
}

} // namespace
} // namespace vantrel::laser
