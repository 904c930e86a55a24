"""A G-code sender speaking GRBL's character-counting protocol over TCP: it keeps at most
127 bytes of lines unanswered, reads the greeting first and prints every answer it gets.
Usage: grbl_sender.py PORT FILE"""
import socket
import sys
import time

port, path = int(sys.argv[1]), sys.argv[2]
for _ in range(200):
    try:
        sock = socket.create_connection(("127.0.0.1", port))
        break
    except OSError:
        time.sleep(0.05)
sock.settimeout(10)
reader = sock.makefile("rb")
print(reader.readline().decode().rstrip("\r\n"))
lines = [line.rstrip("\n") + "\n" for line in open(path)]
pending = []
answers = []


def read_answer():
    answer = reader.readline().decode().rstrip("\r\n")
    answers.append(answer)
    if answer.startswith("ok") or answer.startswith("error"):
        pending.pop(0)


for line in lines:
    while pending and sum(pending) + len(line) > 127:
        read_answer()
    sock.sendall(line.encode())
    pending.append(len(line))
while pending:
    read_answer()
for answer in answers:
    print(answer)
