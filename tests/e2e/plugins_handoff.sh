#!/usr/bin/env bash
# From the plug-ins to the program's window: each plug-in module, run by the test host
# (fakehost) against the in-memory registry and shell, writes the document into the exchange
# folder and asks the shell for one start. That recorded start is then done for real: the
# program in the recorded folder with the recorded argument, under a display of its own, and
# its main frame shows the document. Screenshots go under build/screens/.
# Usage: plugins_handoff.sh <vantrel> <case> <fakehost> <screens folder> <plug-in module>...
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
fakehost=$3
screens=$4
shift 4
modules=("$@")
fixture=$(dirname "${BASH_SOURCE[0]}")/testdata/plugin_document.svg
fixture=$(cd "$(dirname "$fixture")" && pwd)/$(basename "$fixture")
mkdir -p "$screens"

if [ -z "${GUI_E2E_INNER:-}" ]; then
    command -v xvfb-run >/dev/null || { echo "SKIP: xvfb-run is not installed (package xvfb)"; exit 0; }
    cd / && rm -rf "$scratch"
    GUI_E2E_INNER=1 exec xvfb-run -a bash "${BASH_SOURCE[0]}" "$program" "$case_name" "$fakehost" \
        "$screens" "$@"
fi
for tool in xdotool import convert; do
    command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit 0; }
done
source "$(dirname "${BASH_SOURCE[0]}")/window.sh"

# The registry as the installer leaves it; the Windows folder stands for exchange/ here.
install='C:\P\Vantrel.exe'
temp='C:\X\'

case $case_name in
opens_in_main_frame)
    mkdir exchange
    for module in "${modules[@]}"; do
        name=$(basename "$module" .so)
        rm -f exchange/Tmp.SVG
        timeout 30 "$fakehost" "$module" --registry "$install" "$temp" --document "$fixture" \
            --write-to exchange >"$name.txt" 2>&1 || fail "$name: $(cat "$name.txt")"
        grep '^start ' "$name.txt" >"$name.start"
        [ "$(wc -l <"$name.start")" -eq 1 ] || fail "$name: not one start: $(cat "$name.txt")"
        cmp -s "$fixture" exchange/Tmp.SVG || fail "$name: exchange/Tmp.SVG is not the document"
    done
    # Both forms of the hand-off ask for the same start.
    first=${modules[0]}
    first=$(basename "$first" .so).start
    for module in "${modules[@]}"; do
        cmp -s "$first" "$(basename "$module" .so).start" || fail "the plug-ins ask for different starts"
    done
    IFS='|' read -r verb file params folder show <"$first"
    [ "$verb" = "start open" ] || fail "verb: $verb"
    [ "$file" = "$install" ] || fail "program: $file"
    [ "$params" = Tmp.SVG ] || fail "argument: $params"
    [ "$folder" = "$temp" ] || fail "folder: $folder"
    [ "$show" = 3 ] || fail "window state: $show (not maximised)"
    [ "$failures" -eq 0 ] || exit 1

    # The recorded start, done: the program stands for $file, exchange/ for $folder.
    (cd exchange && exec "$program" "$params") >out.txt 2>err.txt &
    pid=$!
    id=$(find_window "$params")
    [ -n "$id" ] || { fail "no window showing $params: $(tail -n 3 err.txt)"; kill $pid; exit 1; }
    screenshot "$id" plugin_handoff
    # The document's red strokes are drawn: the toolkit's own colours have no red.
    red=$(convert "$screens/plugin_handoff.png" -fuzz 20% -fill '#00ff00' -opaque red \
        -format %c histogram:info:- | awk '/#00FF00/ {print $1+0}')
    [ "${red:-0}" -gt 100 ] || fail "the document's strokes are not in the main frame (${red:-0} red pixels)"
    close_with_ctrl_w "$id" $pid
    ;;
*)
    fail "unknown case $case_name"
    ;;
esac
exit $((failures > 0))
