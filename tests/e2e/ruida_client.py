#!/usr/bin/env python3
"""Sends datagrams to a Ruida emulator on 127.0.0.1 and prints each reply in hex, one a line.

Usage: ruida_client.py PORT HEX:REPLIES...  (REPLIES is how many replies the datagram earns)
"""
import socket
import sys


def main():
    port = int(sys.argv[1])
    sock = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    sock.bind(("127.0.0.1", 0))
    sock.settimeout(5.0)
    for item in sys.argv[2:]:
        data, replies = item.split(":")
        sock.sendto(bytes.fromhex(data), ("127.0.0.1", port))
        for _ in range(int(replies)):
            answer, _ = sock.recvfrom(2048)
            print(answer.hex(), flush=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
