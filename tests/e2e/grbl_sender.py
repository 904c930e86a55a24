"""A G-code sender speaking GRBL's character-counting protocol through pyserial's socket://
port, as serial senders reach a networked controller: it keeps at most 127 bytes of lines
unanswered, reads the greeting first and prints every answer it gets.
Usage: grbl_sender.py PORT FILE"""
import sys
import time

import serial

port, path = int(sys.argv[1]), sys.argv[2]
link = serial.serial_for_url(f"socket://127.0.0.1:{port}", timeout=10, do_not_open=True)
# Opening a socket:// port throws away whatever has already arrived, and the greeting comes
# as soon as the connection is taken: kept, it is read like any answer.
link.reset_input_buffer = lambda: None
for attempt in range(200):
    try:
        link.open()
        break
    except serial.SerialException:
        if attempt == 199:
            raise
        time.sleep(0.05)


def read_line():
    line = link.readline()
    if not line.endswith(b"\n"):
        sys.exit(f"no answer in time, got {line!r}")
    return line.decode().rstrip("\r\n")


print(read_line())
lines = [line.rstrip("\n") + "\n" for line in open(path)]
pending = []
answers = []


def read_answer():
    answer = read_line()
    answers.append(answer)
    if answer.startswith("ok") or answer.startswith("error"):
        pending.pop(0)


for line in lines:
    while pending and sum(pending) + len(line) > 127:
        read_answer()
    link.write(line.encode())
    pending.append(len(line))
while pending:
    read_answer()
link.close()
for answer in answers:
    print(answer)
