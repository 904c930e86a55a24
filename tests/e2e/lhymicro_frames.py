"""Checks the LHYMICRO-GL frames a laser test run printed: each "frame:" line is 0x00, the
30-byte packet of the "send:" line before it, and a CRC-8/MAXIM computed here bit by bit
from its definition (polynomial x^8 + x^5 + x^4 + 1, reflected 0x8C, initial 0, no final
exclusive-or). Prints the letter stream, each packet without its "F" padding. A board in mock
mode rejects about one packet in 500 at random, as a board does one it doubts, and the
controller sends it again at once: a packet printed twice in a row is that one resend.
Usage: lhymicro_frames.py OUTPUT"""
import sys


def crc8_maxim(data):
    crc = 0
    for byte in data:
        crc ^= byte
        for _ in range(8):
            crc = (crc >> 1) ^ 0x8C if crc & 1 else crc >> 1
    return crc


def main(path):
    assert crc8_maxim(b"123456789") == 0xA1
    packets = []
    last_send = None
    for line in open(path, encoding="ascii"):
        line = line.rstrip("\n")
        if line.startswith("send: "):
            last_send = line[len("send: "):]
        elif line.startswith("frame: "):
            frame = bytes.fromhex(line[len("frame: "):])
            if len(frame) != 32 or frame[0] != 0:
                sys.exit("bad frame " + line)
            if frame[1:31].decode("ascii") != last_send:
                sys.exit("frame does not hold its packet: " + line)
            if crc8_maxim(frame[1:31]) != frame[31]:
                sys.exit("CRC rejected: " + line)
            if not (packets and packets[-1] == last_send):
                packets.append(last_send)
    if not packets:
        sys.exit("no frames")
    print("".join(p.rstrip("F") for p in packets))


main(sys.argv[1])
