# Sourced by the end-to-end scripts that drive the program's console while it runs (after
# common.sh): the program reads its console from a fifo held open on fd 3, and writes out.txt
# and err.txt in the scratch folder.

# start_console <program arguments>: starts the program in the background, its pid in $pid.
start_console() {
    mkfifo in.fifo
    timeout 30 "$program" "$@" -z -c <in.fifo >out.txt 2>err.txt &
    pid=$!
    exec 3>in.fifo
}

# stop_console: asks the program to shut down and fails the case on a non-zero exit.
stop_console() {
    printf 'shutdown\n' >&3
    exec 3>&-
    wait "$pid" || fail "exit status $?: $(tail -n 3 err.txt)"
}
