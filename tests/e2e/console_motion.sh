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
    { printf 'grblserver %s\n' "$port"; sleep 3; printf 'shutdown\n'; } |
        timeout 30 "$program" -z -c >out.txt 2>err.txt &
    sleep 1.5
    greeting=$(timeout 5 python3 -c "import socket; s=socket.create_connection(('127.0.0.1', $port)); s.settimeout(3); print(repr(s.recv(64).decode()))")
    wait
    [ "$greeting" = "'Grbl 1.1e [\\'\$\\' for help]\\r\\n'" ] || fail "greeting: $greeting"
    expect_in_order out.txt "GRBL Mode." "Watching Channel: grbl" "Watching Channel: server"
    ;;
headless_job)
    # load, plan default, plan fulfill: the design goes to a pretend plotter on a pty pair and
    # the program ends by itself once the spool is empty.
    command -v socat >/dev/null || { echo "SKIP: socat is not installed"; exit 0; }
    socat pty,raw,echo=0,link="$scratch/plotter" pty,raw,echo=0,link="$scratch/host" 2>socat.log &
    socat_pid=$!
    for _ in $(seq 50); do [ -e "$scratch/plotter" ] && [ -e "$scratch/host" ] && break; sleep 0.1; done
    printf '[1]\ncom=%s\ntype=HPGL\n' "$scratch/host" >"$HOME/.Vantrel3"
    printf '<svg xmlns="http://www.w3.org/2000/svg" width="4000" height="4000"><path d="M1000,1000 L3000,1000 L3000,3000 L1000,3000 Z" stroke="red" fill="none"/></svg>\n' >square.svg
    printf 'load square.svg\nplan default\nplan fulfill\n' >job.txt
    (timeout 20 cat "$scratch/plotter" >received.bin 2>/dev/null) &
    reader=$!
    sleep 0.2
    timeout 30 "$program" -z -b job.txt >out.txt 2>err.txt
    status=$?
    sleep 0.5
    kill "$socat_pid" 2>/dev/null
    wait "$reader" 2>/dev/null
    [ "$status" -eq 0 ] || fail "exit status $status: $(tail -n 3 err.txt)"
    grep -q 'IN;' received.bin || fail "the plotter received '$(cat received.bin)'"
    grep -q 'PD' received.bin || fail "no cut reached the plotter: '$(cat received.bin)'"
    ;;
*) fail "no case $case_name" ;;
esac
