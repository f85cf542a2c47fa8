#!/usr/bin/env bash
# The Windows tests under Wine, in a fresh prefix of the build that is shut down at the end:
# registration and unregistration of marlowick.dll, then marlowick_sim.dll (the same server with
# the simulated application) called from VBScript and from a C++ host. The Windows build of the
# simulated application reads no project XML, so the application is the footbridge world of the
# examples in one file, its documents native ones under /projects/footbridge (fixtures/
# footbridge.json: the state `marlowick run --state` writes for examples/footbridge.json, the
# documents renamed), and the example scripts run beside a copy of it.
#   run_wine_tests.sh BUILD_DIR SOURCE_DIR
set -uo pipefail
build="$1"
source="$2"
export WINEPREFIX="$build/wine-prefix"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
# Everything runs in the 64-bit loader. Debian's `wine` starts the 32-bit one whenever wine32 is
# installed too, and a 32-bit reg or cscript sees the 32-bit registry view and cannot load the
# 64-bit server. A `wine` of our own, first on the path, also reaches the calls under timeout.
if [ -x /usr/lib/wine/wine64 ]; then
  mkdir -p "$build/wine-bin"
  printf '#!/bin/sh\nWINELOADER=/usr/lib/wine/wine64 exec /usr/lib/wine/wine64 "$@"\n' \
    >"$build/wine-bin/wine"
  chmod +x "$build/wine-bin/wine"
  export PATH="$build/wine-bin:$PATH"
fi
failures=0

fail() {
  echo "FAILED: $*"
  failures=$((failures + 1))
}
# Windows programs take Z:\ paths; a Unix path there silently names nothing.
winpath() { printf 'Z:%s' "${1//\//\\}"; }
stop() {
  wineserver -k 2>/dev/null
  wineserver -w 2>/dev/null
}
trap stop EXIT

rm -rf "$WINEPREFIX"
timeout 180 wine wineboot >/dev/null 2>&1 || { echo "wineboot failed"; exit 1; }

dll="$(winpath "$build/src/com/marlowick.dll")"
world="$source/tests/com/fixtures/footbridge.json"
clsid='HKCR\CLSID\{E49611D5-DBE7-4B43-9F6E-E2773FC92579}'
keys=("$clsid" 'HKCR\Marlowick.Integration' 'HKCR\TypeLib\{35915E9D-E5D9-4786-94E6-D071CCA247C9}'
  'HKCR\Interface\{BEAC766F-CCB5-4BAD-A580-E195C5B84A73}')
present() { wine reg query "$1" >/dev/null 2>&1; }

# --- registration ------------------------------------------------------------------------------
wine regsvr32 /s "$dll" || fail "regsvr32 marlowick.dll"
for key in "${keys[@]}"; do present "$key" || fail "no key $key after registration"; done
wine reg query "$clsid\\InprocServer32" /v ThreadingModel 2>/dev/null | grep -q Apartment ||
  fail "ThreadingModel is not Apartment"
present 'HKCR\TypeLib\{FD94C7B2-2473-4A6D-A73E-7C524DCFA6A6}' &&
  fail "registration wrote the host's library"
wine regsvr32 /s /u "$dll" || fail "regsvr32 /u marlowick.dll"
wine regsvr32 /s /u "$dll" || fail "a second regsvr32 /u"
for key in "${keys[@]}"; do present "$key" && fail "key $key left after unregistration"; done

# A VBScript run passes when it exits 0 and its last line says no test failed.
passing='^vbscript tests: [0-9]+ passed, 0 failed$'
vbscript() {
  local script="$1" sentinel="$2" out
  shift 2
  out="$(timeout 120 wine cscript //nologo "$(winpath "$script")" "$@" 2>&1 | tr -d '\r')"
  local rc=$?
  echo "$out"
  [ $rc -eq 0 ] || fail "$script exited $rc"
  echo "$out" | tail -n 1 | grep -Eq "$sentinel" || fail "$script did not reach its last line"
}

# --- marlowick.dll with a running application in another process -----------------------------
wine regsvr32 /s "$dll" || fail "regsvr32 marlowick.dll again"
wine reg add 'HKCR\MSProject.Application\CLSID' /ve /d '{00020AFF-0000-0000-C000-000000000046}' \
  /f >/dev/null 2>&1 || fail "registering the application's ProgID"
ready="$build/tests/com/sim-server.ready"
rm -f "$ready"
wine "$build/tests/com/sim_server.exe" "$(winpath "$world")" \
  "$(winpath "$ready")" &
server=$!
for _ in $(seq 100); do [ -f "$ready" ] && break; sleep 0.2; done
[ -f "$ready" ] || fail "the simulated application did not start"
vbscript "$source/tests/com/integration_test.vbs" "$passing" running
kill "$server" 2>/dev/null
wait "$server" 2>/dev/null
vbscript "$source/tests/com/integration_test.vbs" "$passing" stopped
wine regsvr32 /s /u "$dll" || fail "regsvr32 /u marlowick.dll again"

# --- values at the seam -----------------------------------------------------------------------
timeout 60 wine "$build/tests/com/values_test.exe" | tr -d '\r' | tee "$build/tests/com/values-test.log"
grep -Eq '^value tests: [0-9]+ passed, 0 failed$' "$build/tests/com/values-test.log" ||
  fail "the value tests"

# --- the server with the simulated application -------------------------------------------------
wine regsvr32 /s "$(winpath "$build/tests/com/marlowick_sim.dll")" || fail "regsvr32 marlowick_sim.dll"
export MARLOWICK_SIM_WORLD="$(winpath "$world")"

# With the host's trace class not registered, tracing is skipped and all else works.
vbscript "$source/docs/examples/host.vbs" '^done$'
wine regsvr32 /s "$(winpath "$build/tests/com/trace_stand_in.dll")" || fail "regsvr32 trace_stand_in.dll"
vbscript "$source/tests/com/integration_test.vbs" "$passing" simulated
MARLOWICK_SIM_WORLD="$(winpath "$source/tests/com/fixtures/failing_trace.json")" \
  vbscript "$source/tests/com/integration_test.vbs" "$passing" trace-failure

trace="$build/tests/com/host-trace.txt"
rm -f "$trace"
MARLOWICK_TRACE_FILE="$(winpath "$trace")" timeout 300 wine "$build/tests/com/host_test.exe" \
  "$(winpath "$build/tests/com/marlowick_sim.dll")" \
  "$(winpath "$build/src/com/generated/CADintegrCOM2.tlb")" | tr -d '\r' | tee "$build/tests/com/host-test.log"
grep -Eq '^host tests: [0-9]+ passed, 0 failed$' "$build/tests/com/host-test.log" ||
  fail "the C++ host tests"

# --- equivalence: each script through marlowick_sim.dll as through marlowick run --------------
sweep="$build/tests/com/sweep.json"
wine "$build/tests/com/script_host.exe" --sweep "$(winpath "$world")" \
  "$(winpath "$sweep")" | tr -d '\r' || fail "writing the sweep over every operation"
examples="$build/tests/com/examples"
rm -rf "$examples" && mkdir -p "$examples"
cp "$source"/examples/quickstart.json "$source"/examples/first-contact.json \
  "$source"/examples/synchronise.json "$examples/"
cp "$world" "$examples/footbridge.json"
for script in "$source"/tests/com/scripts/*.json "$examples"/{quickstart,first-contact,synchronise}.json \
  "$sweep"; do
  out="$build/tests/com/equivalence"
  rm -rf "$out" && mkdir -p "$out"
  MARLOWICK_SIM_SCRIPT="$(winpath "$script")" MARLOWICK_TRACE_FILE="$(winpath "$out/com-trace.txt")" \
    timeout 120 wine "$build/tests/com/script_host.exe" "$(winpath "$script")" "$(winpath "$out")" |
    tr -d '\r' || fail "equivalence of $script"
done

echo "windows tests: $failures failure(s)"
[ "$failures" -eq 0 ]
