#!/usr/bin/env bash
# Motion, job and server lines through the built program; each case gets its own HOME and
# scratch folder. Usage: console_motion.sh <vantrel> <case>.
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"

console() {
    printf '%s' "$1" | timeout 30 "$program" -z -c >out.txt 2>err.txt
    local status=$?
    [ "$status" -eq 0 ] || fail "exit status $status"
    sed -i 's/^>//' out.txt
}

# Loads a 4000 x 4000 SVG of the given content, plans it and sends it to a pretend HPGL
# plotter; the bytes it got are in received.bin. Fails when the run does not end cleanly.
plot_design() {
    plot_document "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"4000\" height=\"4000\">$1</svg>"
}

# The same for a whole document.
plot_document() {
    start_plotter
    printf '[1]\ncom=%s\ntype=HPGL\n%s' "$scratch/host" "${2:-}" >"$HOME/.Vantrel3"
    printf '%s\n' "$1" >design.svg
    printf 'load design.svg\nplan default\nplan fulfill\n' >job.txt
    timeout 30 "$program" -z -b job.txt >out.txt 2>err.txt
    local status=$?
    stop_plotter '!PG;'
    [ "$status" -eq 0 ] || fail "exit status $status: $(tail -n 3 err.txt)"
}

case "$case_name" in
answers)
    console $'laser on\nspeed 20\nspeed inc 10%\nacceleration 5\npulse 1000.1 x\nmove 1\nplan\nshutdown\n'
    expect_in_order out.txt "Laser is on." "Speed set at: 20.000000 mm/s" \
        "Speed set at: 22.000000 mm/s" "Acceleration is set to default." \
        "Exceeds 1 second limit to fire a standing laser." "Syntax Error" \
        "plan <start|fulfill|default>"
    ;;
grbl_greeting)
    port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
    mkfifo in.fifo
    timeout 30 "$program" -z -c <in.fifo >out.txt 2>err.txt &
    pid=$!
    exec 3>in.fifo
    printf 'grblserver %s\n' "$port" >&3
    # The client tries until the server listens, then reads the greeting.
    greeting=$(timeout 10 python3 -c "
import socket, time
for _ in range(200):
    try:
        s = socket.create_connection(('127.0.0.1', $port))
        break
    except OSError:
        time.sleep(0.05)
s.settimeout(5)
print(repr(s.recv(64).decode()))")
    printf 'shutdown\n' >&3
    exec 3>&-
    wait "$pid" || fail "exit status $?"
    # Python's form of the text: in double quotes, since it holds single ones.
    [ "$greeting" = "\"Grbl 1.1e ['\$' for help]\\r\\n\"" ] || fail "greeting: $greeting"
    expect_in_order out.txt "GRBL Mode." "Watching Channel: grbl" "Watching Channel: server"
    ;;
headless_job)
    # load, plan default, plan fulfill: the design goes to a pretend plotter on a pty pair and
    # the program ends by itself once the spool is empty.
    plot_design '<path d="M1000,1000 L3000,1000 L3000,3000 L1000,3000 Z" stroke="red" fill="none"/>'
    grep -q 'IN;' received.bin || fail "the plotter received '$(cat received.bin)'"
    grep -q 'PD' received.bin || fail "no cut reached the plotter: '$(cat received.bin)'"
    ;;
nested_inner_first)
    # An outline listed before the square inside it: the inner square is cut first.
    plot_design '<path d="M1000,1000 L3000,1000 L3000,3000 L1000,3000 Z" stroke="red" fill="none"/><path d="M1500,1500 L2500,1500 L2500,2500 L1500,2500 Z" stroke="red" fill="none"/>'
    # Each cut is one PD run; the smaller square's run must come first.
    widest() { tr -d 'PD' | tr ',' '\n' | sort -n | tail -n 1; }
    first=$(grep -ao 'PD[^;]*' received.bin | sed -n 1p | widest)
    second=$(grep -ao 'PD[^;]*' received.bin | sed -n 2p | widest)
    [ -n "$first" ] && [ -n "$second" ] || fail "two cuts expected: '$(cat received.bin)'"
    [ "$first" -lt "$second" ] || fail "the outer square was cut first: '$(cat received.bin)'"
    ;;
moveto_alone_cuts_nothing)
    # A moveto alone before a square: no cut runs from its point, and it does not place the
    # origin. With the knife's corner and closing compensations off the wire is the bare
    # square's; with them on, it is byte for byte what the square alone gives.
    document='<svg xmlns="http://www.w3.org/2000/svg" width="4in" height="3in" viewBox="0 0 4 3"><path d="%s" fill="none" stroke="black" stroke-width="0.01"/></svg>'
    # shellcheck disable=SC2059 # the document is the format
    plot_document "$(printf "$document" "M0.5 0.5 m1 0 h2 v2 h-2 z")" $'angle_value=0\nclose_value=0\n'
    expected='IN;PA;PU0,0;PD0,0,0,0,0,2000,2000,2000,2000,0,0,0,0,0;PU0,0;PU0,0;!PG;'
    [ "$(cat received.bin)" = "$expected" ] || fail "the plotter received '$(cat received.bin)'"
    # shellcheck disable=SC2059
    plot_document "$(printf "$document" "M1.5 0.5 h2 v2 h-2 z")"
    cp received.bin square.bin
    # shellcheck disable=SC2059
    plot_document "$(printf "$document" "M0.5 0.5 m1 0 h2 v2 h-2 z")"
    cmp -s received.bin square.bin ||
        fail "with the lone moveto '$(cat received.bin)', the square alone '$(cat square.bin)'"
    ;;
*) fail "no case $case_name" ;;
esac
exit $((failures > 0))
