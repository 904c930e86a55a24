#!/usr/bin/env bash
# The plug-ins built as 64-bit Windows DLLs of the same sources, run under Wine in the test
# host fakehost.exe against the real registry, shell and windows: the send button writes the
# document into the exchange folder and the shell starts the registered program there, here
# recorder.exe, which writes down how it was started. Wine's prefix lives in the build folder,
# so only the first run pays for creating it.
# Usage: plugins_wine.sh <project source> <case> <build folder>
# Cases: prepare (the cross build and the prefix), Kestrune, Quintor.
# The compiler cache is found from the user's own home, which common.sh replaces.
build_home=${WINE_E2E_HOME:-$HOME}
source "$(dirname "${BASH_SOURCE[0]}")/common.sh"
top=$program
out=$3/plugins-win64
fixture=$top/tests/e2e/testdata/plugin_document.svg
export WINEPREFIX=$3/wine-prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="

for tool in wine wineserver winepath; do
    command -v $tool >/dev/null ||
        { echo "SKIP: $tool is not installed (packages wine and wine64); no smoke run under Wine"; exit 0; }
done
command -v x86_64-w64-mingw32-g++ >/dev/null ||
    { echo "SKIP: g++-mingw-w64-x86-64 is not installed; no smoke run under Wine"; exit 0; }
command -v xvfb-run >/dev/null || { echo "SKIP: xvfb-run is not installed (package xvfb)"; exit 0; }

# Wine's windows need a display: each case gets one of its own. A wine server left from an
# earlier run would still talk to that run's display, so none outlives its case.
if [ -z "${WINE_E2E_INNER:-}" ]; then
    cd / && rm -rf "$scratch"
    WINE_E2E_INNER=1 WINE_E2E_HOME=$build_home exec xvfb-run -a bash "${BASH_SOURCE[0]}" "$@"
fi
# Wine's server makes folders of its own in the temporary folder; in the case's, they go
# with it.
export TMPDIR=$scratch/tmp
mkdir -p "$TMPDIR"
timeout 20 wineserver -k 2>/dev/null
trap 'timeout 20 wineserver -k 2>/dev/null; rm -rf "$scratch"' EXIT

# Wine's own notes (no 32-bit side, no sound) are kept out of the test's output.
quietly() {
    "$@" >>wine.log 2>&1
}

case $case_name in
prepare)
    launcher=()
    command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
    cmake -S "$top/plugins" -B "$out" -G Ninja -DCMAKE_BUILD_TYPE=Release "${launcher[@]}" \
        -DCMAKE_TOOLCHAIN_FILE="$top/cmake/toolchains/mingw-w64-x86_64.cmake" >configure.log 2>&1 ||
        { cat configure.log; exit 1; }
    HOME=$build_home cmake --build "$out" || exit 1
    for built in Kestrune.dll Quintor.dll fakehost.exe recorder.exe; do
        [ -f "$out/$built" ] || fail "no $built"
    done
    if [ ! -f "$WINEPREFIX/system.reg" ]; then
        timeout 120 wineboot -i >wine.log 2>&1 || fail "the prefix was not made: $(tail -n 3 wine.log)"
        timeout 60 wineserver -w
        [ -f "$WINEPREFIX/system.reg" ] || fail "the prefix has no registry"
    fi
    ;;
Kestrune | Quintor)
    [ -f "$out/fakehost.exe" ] && [ -f "$WINEPREFIX/system.reg" ] ||
        { fail "the cross build or the prefix is missing (the prepare case failed)"; exit 1; }
    mkdir exchange
    key='HKLM\SOFTWARE\Halvorn Tech Co., Ltd\Vantrel3.0'
    install=$(winepath -w "$out/recorder.exe" 2>>wine.log)
    folder=$(winepath -w "$scratch/exchange" 2>>wine.log)
    quietly timeout 60 wine reg add "$key" /v Install /t REG_SZ /d "$install" /f || fail "reg add Install"
    quietly timeout 60 wine reg add "$key" /v Temp /t REG_SZ /d "$folder\\" /f || fail "reg add Temp"
    VANTREL_RECORDER_LOG=$(winepath -w "$scratch/recorder.log" 2>>wine.log)
    export VANTREL_RECORDER_LOG
    (cd "$out" && timeout 60 wine fakehost.exe "$case_name.dll" \
        --document "$(winepath -w "$fixture" 2>>"$scratch/wine.log")" --write-to "$folder") \
        >host.out 2>>wine.log
    status=$?
    tr -d '\r' <host.out >host.txt # the console's line ends
    cat host.txt
    [ "$status" -eq 0 ] || fail "fakehost.exe ended with $status: $(grep -v '^wine\|i386\|wine32' wine.log | tail -n 5)"
    grep -q '^pressed the .* button$' host.txt || fail "the send button was not pressed"
    grep -qxF "written ${folder}\\Tmp.SVG as svg file format" host.txt ||
        fail "the document was not written as ${folder}\\Tmp.SVG"
    # The shell starts the program on its own; it is done when its record is there.
    wait_for 20 test -s recorder.log || fail "recorder.exe was not started"
    if [ -s recorder.log ]; then
        cat recorder.log
        expect_in_order recorder.log "argument Tmp.SVG" "folder $folder" "show 3"
        [ "$(grep -c '^argument' recorder.log)" -eq 1 ] || fail "more than one argument"
    fi
    cmp -s "$fixture" exchange/Tmp.SVG || fail "exchange/Tmp.SVG is not the document"
    ;;
*)
    fail "unknown case $case_name"
    ;;
esac
exit $((failures > 0))
