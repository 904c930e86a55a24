#!/usr/bin/env bash
# Builds the plug-ins as 32-bit Windows DLLs with mingw-w64 and checks what the host needs of
# them: PE32, PluginMain exported at ordinal 1, and the resources present.
# Usage: check_windows_build.sh <source folder of the project> <build folder>
set -u
top=$1
out=$2
command -v i686-w64-mingw32-g++ >/dev/null || { echo "SKIP: g++-mingw-w64-i686 is not installed"; exit 0; }
cmake -S "$top/plugins" -B "$out" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE="$top/cmake/toolchains/mingw-w64-i686.cmake" >"$out.configure.log" 2>&1 ||
    { cat "$out.configure.log"; exit 1; }
# The DLLs only: the test host programs are built for the runs under Wine.
cmake --build "$out" --target Kestrune Quintor || exit 1
failures=0
fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}
# check_dll <name> <resources...>: the exports, the runtime and the resources of one DLL.
check_dll() {
    local dll=$out/$1.dll
    shift
    [ -f "$dll" ] || { fail "no $dll"; return; }
    local headers resources
    headers=$(i686-w64-mingw32-objdump -p "$dll")
    grep -q 'Magic.*(PE32)' <<<"$headers" || fail "$dll: not a 32-bit DLL"
    grep -q 'Ordinal Base[[:space:]]*1' <<<"$headers" || fail "$dll: the ordinal base is not 1"
    grep -Eq '\[ *0\] \+base\[ *1\]' <<<"$headers" || fail "$dll: no export at ordinal 1"
    grep -Eq '\[ *0\] PluginMain$' <<<"$headers" || fail "$dll: PluginMain is not the exported name"
    for runtime in libstdc++-6.dll libgcc_s_dw2-1.dll libwinpthread-1.dll; do
        grep -qi "DLL Name: $runtime" <<<"$headers" && fail "$dll: needs $runtime at run time"
    done
    resources=$(i686-w64-mingw32-windres -i "$dll" -O rc 2>&1)
    for wanted in "$@"; do
        grep -q "^$wanted" <<<"$resources" || fail "$dll: resource missing: $wanted"
    done
    grep -q 'LANGUAGE 9, 1' <<<"$resources" || fail "$dll: resources are not in language 1033"
}
check_dll Kestrune '16000 "PIPL"' '16100 DIALOG' '16050 DIALOG' '700 MENU' '1001 14'
# Resource names are kept in capitals; the lookup ignores case.
check_dll Quintor '16000 "PIPL"' '"PL_ARTBOARDS_N" "PNGI"'
[ "$failures" -eq 0 ]
