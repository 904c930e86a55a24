#!/usr/bin/env bash
# The Ruida emulator of the laser test program against datagrams sent over UDP on 127.0.0.1,
# and RD files loaded from the command line. Usage: ruida.sh <vantrel-lasertest> <case>.

# The emulator's ports are the protocol's own, so another run on this machine (another build's
# tests, a second checkout) may hold them. Where a private network namespace can be made, the
# run gets a loopback of its own.
if [ -z "${VANTREL_OWN_NETWORK:-}" ] && unshare -rn sh -c 'ip link set lo up' 2>/dev/null; then
    export VANTREL_OWN_NETWORK=1
    exec unshare -rn bash -c 'ip link set lo up && exec bash "$@"' bash "${BASH_SOURCE[0]}" "$@"
fi
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
source "$(dirname "${BASH_SOURCE[0]}")/console_fifo.sh"
here=$(dirname "${BASH_SOURCE[0]}")
fixture="$here/../../devices/laser/testdata/move_cut.rd"

# A move to (25.4, 50.8) mm, a cut to (50.8, 50.8) mm and the end of the file, scrambled
# behind its checksum, as a driving program sends it.
move_cut=0bf082898909cfb189890b85f9a289890b85f989890b85f960

case "$case_name" in
datagrams)
    start_console --with ruida
    printf 'ruidaserver\n' >&3
    wait_for 10 grep -q 'Ruida Jog Server opened on port 50207.' out.txt ||
        fail "no servers: $(cat out.txt)"
    # An empty frame, a bad checksum, the move and cut, a read of the G0 velocity register on
    # the data port, then a keypad press on the jog port.
    timeout 20 python3 "$here/ruida_client.py" 50200 0000:1 000501:1 "$move_cut:1" \
        01f3d489890d:2 >data.txt 2>client.txt || fail "data port: $(cat client.txt)"
    timeout 20 python3 "$here/ruida_client.py" 50207 a55002:1 >jog.txt 2>>client.txt ||
        fail "jog port: $(cat client.txt)"
    printf 'element\n' >&3
    wait_for 10 grep -q '^Graphical Elements:$' out.txt || fail "no listing: $(cat out.txt)"
    stop_console
    expect_in_order data.txt c6 48 c6 c6 d409890d89898593c9
    expect_in_order jog.txt cc
    # The console's prompt ends no line, so what the servers' threads write after it may
    # share the prompt's line; the lines are compared without it.
    sed 's/^>//' out.txt >lines.txt
    expect_in_order lines.txt '<-- cc     (checksum match)' '--> 01' \
        '<-- cf     (Checksum Fail (1 != 5))' \
        "$(printf -- '--> 8800000146380000030c70\t(Move Absolute (25400.000000, 50800.000000))')" \
        "$(printf -- '--> d7\t(End Of File)')" \
        "$(printf -- '--> da000005\t(Get 00 05 (G0 Velocity))')" \
        '<-- da01000500000c1a40     (Respond 00 05 (G0 Velocity) = 200000 (0x00030d40))' \
        "$(printf -- '--> a55002\t(Interface +X Down)')" "$(printf -- '<-- cc\t(ACK)')"
    grep -q -x -F "0: Path(stroke='#000000', d='M 1000,2000 L 2000,2000'..." out.txt ||
        fail "no path in the store: $(cat out.txt)"
    ;;
rd_file)
    # The committed job file loads to the same path as the datagram.
    cp "$fixture" job.rd
    printf 'load job.rd\nelement\nshutdown\n' | timeout 30 "$program" --with ruida -z -c >out.txt 2>err.txt ||
        fail "exit status $?: $(tail -n 3 err.txt)"
    grep -q -F "Path(stroke='#000000', d='M 1000,2000 L 2000,2000'..." out.txt ||
        fail "no path from the file: $(cat out.txt)"
    ;;
without_ruida)
    start_console
    printf 'ruidaserver\n' >&3
    wait_for 10 grep -q 'The Ruida emulator is not available' out.txt || fail "$(cat out.txt)"
    stop_console
    ;;
*)
    fail "no case $case_name"
    ;;
esac
[ "$failures" -eq 0 ]
