#!/usr/bin/env bash
# The laser test program against real peers on 127.0.0.1. Usage: laser.sh <vantrel-lasertest>
# <case>.
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
source "$(dirname "${BASH_SOURCE[0]}")/console_fifo.sh"
here=$(dirname "${BASH_SOURCE[0]}")

free_port() {
    python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])'
}

case "$case_name" in
grbl_square)
    # A character-counting sender streams a square; every line is answered "ok" and the
    # status and the settings table come back as a sender expects.
    port=$(free_port)
    start_console --with grbl
    printf 'grblserver %s\n' "$port" >&3
    printf 'G21 G90\nG0 X0 Y0\nM3 S0.5\nG1 X10 F600\nG1 Y10\nG1 X0\nG1 Y0\nM5\n?\n$$\n' >square.nc
    timeout 20 /usr/bin/python3 "$here/grbl_sender.py" "$port" square.nc >answers.txt 2>sender.txt ||
        fail "sender: $(tail -n 3 sender.txt)"
    printf 'module\n' >&3
    stop_console
    expect_in_order answers.txt "Grbl 1.1e ['\$' for help]" ok ok ok ok ok ok ok ok
    # The status comes back Idle or Busy, depending on whether the spooled motion has been
    # worked off when the '?' arrives.
    grep -Eq '^<(Idle|Busy)\|MPos:[-0-9.]*,[-0-9.]*,0.000000\|FS:' answers.txt ||
        fail "no status: $(cat answers.txt)"
    expect_in_order answers.txt '$0=10' '$11=0.010' '$132=200.000' ok
    [ "$(grep -c '^ok$' answers.txt)" -eq 10 ] || fail "answers: $(cat answers.txt)"
    ! grep -q '^error' answers.txt || fail "errors: $(cat answers.txt)"
    grep -q 'GRBLEmulator as type of GRBLEmulator()' out.txt || fail "no emulator in the module list"
    ;;
grbl_nc_line)
    # One line from netcat answers ok and spools its commands in order; "$$" answers the
    # settings table in table order, then ok.
    port=$(free_port)
    start_console --with grbl --print-spool
    printf 'grblserver %s\n' "$port" >&3
    wait_for 10 grep -q "^Listening grblserver on port $port" out.txt
    printf 'G21 G1 X10 Y5 F600 S0.5\n' | timeout 10 nc -q1 127.0.0.1 "$port" | tr -d '\r' >line.txt
    printf '$$\n' | timeout 10 nc -q1 127.0.0.1 "$port" | tr -d '\r' >table.txt
    stop_console
    [ "$(tail -n +2 line.txt)" = ok ] || fail "answer: $(cat line.txt)"
    [ "$(grep '^spool: ' out.txt)" = "spool: COMMAND_SET_POWER(500.0)
spool: COMMAND_MODE_PROGRAM
spool: COMMAND_SET_SPEED(10.0)
spool: COMMAND_CUT(393.701, 196.8505)" ] || fail "spool: $(grep '^spool: ' out.txt)"
    table=$(tail -n +2 table.txt | sed 's/=.*//' | tr '\n' ' ')
    [ "$table" = '$0 $1 $2 $3 $4 $5 $6 $10 $11 $12 $13 $20 $21 $22 $23 $24 $25 $26 $27 $30 $31 $32 $100 $101 $102 $110 $111 $112 $120 $121 $122 $130 $131 $132 ok ' ] ||
        fail "table: $(cat table.txt)"
    ;;
grbl_serial_square)
    # A sender on pyserial's socket:// port streams a square in mm; the device's spool gets
    # the four corners in scene units (39.3701 per mm).
    port=$(free_port)
    start_console --with grbl --print-spool
    printf 'grblserver %s\n' "$port" >&3
    printf 'G21 G90\nG0 X0 Y0\nM3 S0.5\nG1 X10 F600\nG1 Y10\nG1 X0\nG1 Y0\nM5\n' >square.nc
    timeout 20 /usr/bin/python3 "$here/grbl_sender.py" "$port" square.nc >answers.txt 2>sender.txt ||
        fail "sender: $(tail -n 3 sender.txt)"
    stop_console
    [ "$(grep -c '^ok$' answers.txt)" -eq 8 ] || fail "answers: $(cat answers.txt)"
    expect_in_order out.txt "spool: COMMAND_MOVE(0.0, 0.0)" "spool: COMMAND_CUT(393.701, 0.0)" \
        "spool: COMMAND_CUT(393.701, 393.701)" "spool: COMMAND_CUT(0.0, 393.701)" \
        "spool: COMMAND_CUT(0.0, 0.0)"
    [ "$(grep -c '^spool: COMMAND_CUT' out.txt)" -eq 4 ] || fail "cuts: $(grep '^spool' out.txt)"
    ;;
grbl_bcnc_square)
    # A real G-code sender, started unattended under its own display with --run, streams the
    # square over a socket:// port; the device's spool gets the four corners in scene units.
    command -v bCNC >/dev/null || { echo "SKIP: bCNC is not installed (package bcnc)"; exit 0; }
    command -v xvfb-run >/dev/null || { echo "SKIP: xvfb-run is not installed (package xvfb)"; exit 0; }
    port=$(free_port)
    start_console --with grbl --print-spool
    printf 'grblserver %s\n' "$port" >&3
    printf 'G21 G90\nG0 X0 Y0\nM3 S0.5\nG1 X10 F600\nG1 Y10\nG1 X0\nG1 Y0\nM5\n' >square.nc
    # The sender takes its port from its settings file; its own command-line port is ignored.
    printf '[Connection]\ncontroller = GRBL1\npendant = 0\nopenserial = 1\nport = socket://127.0.0.1:%s\n' \
        "$port" >sender.ini
    # Debian's python with its packages, not whichever python3 comes first on the PATH.
    HOME="$PWD" PATH="/usr/bin:/bin:$PATH" timeout 45 xvfb-run -a bCNC -i "$PWD/sender.ini" \
        --run "$PWD/square.nc" >sender.txt 2>&1 &
    sender=$!
    for _ in $(seq 1 40); do
        [ "$(grep -c '^spool: COMMAND_CUT' out.txt)" -ge 4 ] && break
        sleep 1
    done
    kill "$sender" 2>/dev/null || true
    pkill -f "bCNC/__main__.py -i $PWD/sender.ini" 2>/dev/null || true
    wait "$sender" 2>/dev/null || true
    stop_console
    expect_in_order out.txt "spool: COMMAND_MOVE(0.0, 0.0)" "spool: COMMAND_CUT(393.701, 0.0)" \
        "spool: COMMAND_CUT(393.701, 393.701)" "spool: COMMAND_CUT(0.0, 393.701)" \
        "spool: COMMAND_CUT(0.0, 0.0)"
    [ "$(grep -c '^spool: COMMAND_CUT' out.txt)" -eq 4 ] ||
        fail "cuts: $(grep '^spool' out.txt); sender: $(tail -n 5 sender.txt)"
    ;;
without_grbl)
    # Without the device type the emulator is not there and the server says so.
    port=$(free_port)
    start_console
    printf 'grblserver %s\n' "$port" >&3
    stop_console
    expect_in_order out.txt "GRBL Mode." "The GRBL emulator is not available; received data is dropped."
    ;;
moshiboard_modules)
    # The device type's registration lists its interpreter and controller.
    start_console --with moshiboard
    printf 'module\n' >&3
    stop_console
    grep -q '^[0-9]*: MoshiInterpreter$' out.txt || fail "no MoshiInterpreter: $(cat out.txt)"
    grep -q '^[0-9]*: MoshiboardController$' out.txt || fail "no MoshiboardController"
    ;;
lhystudios_mock_square)
    # A square cut on a board in mock mode: the letter stream, one packet per line, framed
    # with CRCs that a reference written from the CRC's definition accepts.
    printf '[1]\nmock=True\n' >"$HOME/.Vantrel3"
    timeout 60 "$program" --with lhystudios --watch send -z \
        -p "M1000,1000 L3000,1000 L3000,3000 L1000,3000 Z" -a >out.txt 2>err.txt ||
        fail "exit status $?: $(tail -n 3 err.txt)"
    stream=$(python3 "$here/lhymicro_frames.py" out.txt) || fail "frames: $stream"
    # Rapid to the corner (1000 = zzz235 right and down), program mode at the operation's
    # speed with right and bottom declared, laser on, the four sides of 2000 steps
    # (zzzzzzz215), back to rapid.
    side=zzzzzzz215
    [[ "$stream" =~ ^IBzzz235Rzzz235S1PICV[0-9]+NBRS1EDB${side}R${side}T${side}L${side}FNSE$ ]] ||
        fail "stream: $stream"
    ;;
no_board)
    # No CH341 chip here: the libusb attempt is logged and the job fails after five tries;
    # the run ends non-zero, without hanging.
    timeout 60 "$program" --with lhystudios --watch usb -z -p "M0,0 L100,0" -a >out.txt 2>err.txt
    status=$?
    [ "$status" -ne 0 ] && [ "$status" -ne 124 ] || fail "exit status $status"
    expect_in_order out.txt "usb: Using LibUSB to connect." "usb: Attempting connection to USB."
    grep -Eq "usb: (Devices Not Found.|.*backend.*)" out.txt || fail "usb: $(cat out.txt)"
    grep -q "Job failed: no LHYMICRO-GL board could be opened" err.txt || fail "err: $(cat err.txt)"
    ;;
bad_with)
    "$program" --with nothing >out.txt 2>err.txt && fail "accepted --with nothing"
    grep -q -- '--with takes one of' err.txt || fail "message: $(cat err.txt)"
    ;;
*)
    fail "no case $case_name"
    ;;
esac
[ "$failures" -eq 0 ]
