# Sourced by the end-to-end scripts that look at the program's windows (after common.sh):
# a display of their own, finding a window, a screenshot of it under $screens, and closing it
# with Ctrl+W.

# on_own_display <script arguments>: runs the calling script again under a display of its own
# (xvfb-run -a) and ends with it; inside, it returns. Keys go where the pointer is, so another
# window must never be there.
on_own_display() {
    [ -n "${GUI_E2E_INNER:-}" ] && return 0
    command -v xvfb-run >/dev/null || { echo "SKIP: xvfb-run is not installed (package xvfb)"; exit 0; }
    rm -rf "$scratch"
    GUI_E2E_INNER=1 exec xvfb-run -a bash "${BASH_SOURCE[1]}" "$@"
}

# require_tools <tool>...: skips the test when one is not installed.
require_tools() {
    local tool
    for tool in "$@"; do
        command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit 0; }
    done
}

# find_window <title>: the visible window of that title (the toolkit's hidden leader window is
# named after the program and is skipped by --onlyvisible).
find_window() {
    local id=""
    for _ in $(seq 100); do
        id=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -1)
        [ -n "$id" ] && break
        sleep 0.1
    done
    echo "$id"
}

# screenshot <window> <name>: a PNG under the screens folder that is not one flat colour.
screenshot() {
    sleep 0.5
    import -window "$1" "$screens/$2.png" || fail "no screenshot $2"
    local colours
    colours=$(convert "$screens/$2.png" -format '%k' info: 2>/dev/null || /usr/bin/convert "$screens/$2.png" -format '%k' info:)
    [ "${colours:-0}" -gt 8 ] || fail "screenshot $2 is blank ($colours colours)"
}

# close_with_ctrl_w <window> <pid>: focus follows the pointer without a window manager.
close_with_ctrl_w() {
    xdotool mousemove --window "$1" 60 60
    sleep 0.2
    xdotool key ctrl+w
    for _ in $(seq 100); do
        kill -0 "$2" 2>/dev/null || break
        sleep 0.1
    done
    if kill -0 "$2" 2>/dev/null; then
        fail "the program still runs after Ctrl+W"
        kill "$2"
    fi
    wait "$2"
    status=$?
    [ "$status" -eq 0 ] || fail "exit status $status"
}
