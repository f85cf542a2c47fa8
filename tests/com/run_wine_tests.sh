#!/usr/bin/env bash
# The Windows tests under Wine, in a fresh 64-bit prefix of the build that is shut down at the
# end, for the DLL of one architecture (the 32-bit one runs under Wine's 32-bit side, as on a
# 64-bit Windows): registration of marlowick.dll machine-wide, beside the other architecture's
# DLL and for the current user, its installer, then marlowick.dll against the simulated
# application in another process, and marlowick_sim.dll (the same server with the simulated
# application) called from VBScript and from a C++ host. The Windows build of the simulated
# application reads no project XML, so the application is the footbridge world of the examples
# in one file, its documents native ones under /projects/footbridge (fixtures/footbridge.json:
# the state `marlowick run --state` writes for examples/footbridge.json, the documents renamed),
# and the example scripts run beside a copy of it.
#   run_wine_tests.sh BUILD_DIR SOURCE_DIR BITS VERSION MSI [OTHER_DLL]
set -uo pipefail
build="$1"
source="$2"
bits="$3"
version="$4"
msi="$5"
other_dll="${6:-}"
export WINEPREFIX="$build/wine-prefix"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
failures=0

# Wine's two loaders: with wine32 installed, plain `wine` runs the 32-bit side of every builtin
# program (cscript, regsvr32, reg, msiexec), so each architecture names its own.
wine64=/usr/lib/wine/wine64
wine32=/usr/lib/wine/wine
if [ "$bits" = 64 ]; then
  platform=win64 loader="$wine64" other_loader="$wine32"
else
  platform=win32 loader="$wine32" other_loader="$wine64"
fi
win() { "$loader" "$@"; }
other_win() { "$other_loader" "$@"; }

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

# A fresh prefix. It takes about 1.3 GB, and on a full disk wineboot fails in seconds, so the free
# space is told before it starts and again when it fails, with the last lines of wineboot's log.
# A second try in a new prefix covers a wineboot that fails once on a loaded machine.
free_space() { df -h "$build" | awk 'NR == 2 {print "free on the disk of the build: " $4}'; }
boot_prefix() {
  local log="$build/tests/com/wineboot.log" try rc
  free_space
  for try in 1 2; do
    rm -rf "$WINEPREFIX"
    WINEDEBUG=fixme-all timeout 180 "$wine64" wineboot >"$log" 2>&1 && return 0
    rc=$?
    stop
    echo "wineboot failed (try $try of 2, exit $rc)"
    free_space
    echo "the last lines of $log:"
    tail -n 5 "$log"
    echo
  done
  return 1
}
boot_prefix || exit 1

world="$source/tests/com/fixtures/footbridge.json"

# A script run (VBScript or JScript) passes when it exits 0 and its last line is the sentinel;
# its output stays in tests/com/script.log for the checks of a line.
passing='^vbscript tests: [0-9]+ passed, 0 failed$'
vbscript() {
  local script="$1" sentinel="$2" out
  shift 2
  out="$(timeout 120 "$loader" cscript //nologo "$(winpath "$script")" "$@" 2>&1 | tr -d '\r')"
  local rc=$?
  echo "$out"
  printf '%s\n' "$out" >"$build/tests/com/script.log"
  [ $rc -eq 0 ] || fail "$script exited $rc"
  echo "$out" | tail -n 1 | grep -Eq "$sentinel" || fail "$script did not reach its last line"
}

# --- registration and installation -----------------------------------------------------------
# shellcheck source=install_tests.sh
. "$source/tests/com/install_tests.sh"
release_tests
registration_tests
view_tests
user_tests
msi_tests

# --- marlowick.dll with a running application in another process -----------------------------
# The server registers the application's class name itself while it runs.
win regsvr32 /s "$wine_dll" || fail "regsvr32 marlowick.dll again"
ready="$build/tests/com/sim-server.ready"
rm -f "$ready"
"$loader" "$build/tests/com/sim_server.exe" "$(winpath "$world")" --seconds 300 \
  --ready "$(winpath "$ready")" &
server=$!
for _ in $(seq 100); do [ -f "$ready" ] && break; sleep 0.2; done
[ -f "$ready" ] || fail "the simulated application did not start"
vbscript "$source/tests/com/integration_test.vbs" "$passing" running
# Ctrl+C (SIGINT to Wine) stops the server, which takes back the class name it registered.
present 'HKCR\MSProject.Application\CLSID' || fail "the server did not register the class name"
kill -INT "$server" 2>/dev/null
wait "$server" 2>/dev/null
present 'HKCR\MSProject.Application' && fail "the stopped server left the class name"
# The class name of an installed application whose process is gone.
win reg add 'HKCR\MSProject.Application\CLSID' /ve /d '{00020AFF-0000-0000-C000-000000000046}' \
  /f >/dev/null 2>&1 || fail "registering the application's class name"
vbscript "$source/tests/com/integration_test.vbs" "$passing" stopped
win regsvr32 /s /u "$wine_dll" || fail "regsvr32 /u marlowick.dll again"

# --- values at the seam -----------------------------------------------------------------------
timeout 60 "$loader" "$build/tests/com/values_test.exe" | tr -d '\r' | tee "$build/tests/com/values-test.log"
grep -Eq '^value tests: [0-9]+ passed, 0 failed$' "$build/tests/com/values-test.log" ||
  fail "the value tests"

# --- the server with the simulated application -------------------------------------------------
win regsvr32 /s "$(winpath "$build/tests/com/marlowick_sim.dll")" || fail "regsvr32 marlowick_sim.dll"
export MARLOWICK_SIM_WORLD="$(winpath "$world")"

# With the host's trace class not registered, tracing is skipped and all else works.
vbscript "$source/docs/examples/host.vbs" '^done$'
vbscript "$source/docs/examples/values.vbs" '^done$'
for line in 'Client: Freie Hansestadt Bremen' 'No such property: Nothing' \
  'NO_SUCH_KEYWORD is Empty: True' 'components: 2' '  at some depth: FB-STEEL' \
  'a text for a number: Err.Number 13' 'a missing document: GetErrorNumber 91'; do
  grep -qxF "$line" "$build/tests/com/script.log" || fail "docs/examples/values.vbs: no line '$line'"
done
win regsvr32 /s "$(winpath "$build/tests/com/trace_stand_in.dll")" || fail "regsvr32 trace_stand_in.dll"
vbscript "$source/tests/com/integration_test.vbs" "$passing" simulated
vbscript "$source/tests/com/errors_test.js" '^jscript tests: [0-9]+ passed, 0 failed$'
MARLOWICK_SIM_WORLD="$(winpath "$source/tests/com/fixtures/failing_trace.json")" \
  vbscript "$source/tests/com/integration_test.vbs" "$passing" trace-failure

trace="$build/tests/com/host-trace.txt"
rm -f "$trace"
MARLOWICK_TRACE_FILE="$(winpath "$trace")" timeout 300 "$loader" "$build/tests/com/host_test.exe" \
  "$(winpath "$build/tests/com/marlowick_sim.dll")" \
  "$(winpath "$build/src/com/generated/CADintegrCOM2.tlb")" | tr -d '\r' | tee "$build/tests/com/host-test.log"
grep -Eq '^host tests: [0-9]+ passed, 0 failed$' "$build/tests/com/host-test.log" ||
  fail "the C++ host tests"

# --- equivalence: each script through marlowick_sim.dll as through marlowick run --------------
sweep="$build/tests/com/sweep.json"
win "$build/tests/com/script_host.exe" --sweep "$(winpath "$world")" \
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
    timeout 120 "$loader" "$build/tests/com/script_host.exe" "$(winpath "$script")" "$(winpath "$out")" |
    tr -d '\r' || fail "equivalence of $script"
done

echo "windows tests ($bits-bit): $failures failure(s)"
# A passing run's prefix is of no more use and takes over a gigabyte of the disk the next suite
# boots its own on; a failing run's stays for a look.
[ "$failures" -eq 0 ] || exit 1
stop
rm -rf "$WINEPREFIX"
