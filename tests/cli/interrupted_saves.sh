#!/usr/bin/env bash
# Saves killed part-way: a save, a save-as of that document over an existing file, a close that
# saves, and the state written over the world it was read from, all in one run of the
# command-line host, which is killed (SIGKILL) after a random delay. Afterwards every one of these files must be the old
# one or the new one, byte for byte: a host killed mid-save must never leave a user's file cut
# short or missing.
#   interrupted_saves.sh MARLOWICK [RUNS] [TASKS]
set -euo pipefail

host="$(realpath "$1")"
runs="${2:-100}"
tasks="${3:-100}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# A world of two documents named relative to the working directory (where the script is); VERSION goes into every
# task name, so the files of one version differ from the other's.
world() {
  local version="$1" doc i
  printf '{"projects": ['
  for doc in a c; do
    [ "$doc" = a ] || printf ','
    printf '{"fullName": "%s.xml", "summary": {"name": "DOC-%s"}, "tasks": [' "$doc" "$doc"
    for ((i = 1; i <= tasks; i++)); do
      [ "$i" -eq 1 ] || printf ','
      printf '{"uid": %d, "name": "%s task %d %s"}' "$i" "$doc" "$i" "$version"
    done
    printf ']}'
  done
  printf ']}\n'
}

cat >"$work/script.json" <<'JSON'
{"calls": [
  ["Save", "DOC-a"],
  ["SaveAs", "DOC-a", "t.xml"],
  ["Close", "c.xml"]
]}
JSON
files=(a.xml t.xml c.xml world.json)

# Every run happens in the one folder $at, the script beside the files: the documents and the
# state name their files by absolute names, so the old and new files are those of that folder.
at="$work/at"
run() { (cd "$at" && exec "$host" run --world world.json --state world.json script.json); }
fresh() { rm -rf "$at" && mkdir "$at" && cp "$work/script.json" "$at/"; }

# The old files: the documents as the first version saved them, and the second version's world.
mkdir "$work/old" "$work/new"
fresh
world v1 >"$at/world.json"
run >/dev/null
world v2 >"$at/world.json"
for f in "${files[@]}"; do cp "$at/$f" "$work/old/"; done
# The new files: the same run, left to finish.
start=$(date +%s%N)
run >/dev/null
took=$(( ($(date +%s%N) - start) / 1000 ))
for f in "${files[@]}"; do cp "$at/$f" "$work/new/"; done
for f in "${files[@]}"; do
  if cmp -s "$work/old/$f" "$work/new/$f"; then
    echo "the run does not change $f, so the check would prove nothing" >&2
    exit 1
  fi
done
# Both versions load: a world of the three document files, and the state as a world.
for version in old new; do
  printf '{"projects": [{"file": "a.xml"}, {"file": "t.xml"}, {"file": "c.xml"}]}\n' \
    >"$work/$version/documents.json"
  (cd "$work/$version" && "$host" run --world documents.json - </dev/null >/dev/null)
  (cd "$work/$version" && "$host" run --world world.json - </dev/null >/dev/null)
done

lost=0
for ((n = 1; n <= runs; n++)); do
  fresh
  dir="$at"
  for f in "${files[@]}"; do cp "$work/old/$f" "$dir/"; done
  # Delays spread over the whole run (a little past it), so that every step gets hit.
  delay=$(( (RANDOM * 32768 + RANDOM) % (took * 11 / 10 + 1) ))
  # The host itself is the background job (exec), so the kill reaches it and not a shell.
  (cd "$dir" && exec "$host" run --world world.json --state world.json script.json) \
    >/dev/null 2>&1 &
  pid=$!
  sleep "$(printf '%d.%06d' $((delay / 1000000)) $((delay % 1000000)))"
  kill -KILL "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  for f in "${files[@]}"; do
    if ! cmp -s "$dir/$f" "$work/old/$f" && ! cmp -s "$dir/$f" "$work/new/$f"; then
      echo "run $n, killed after ${delay} us: $f is neither the old file nor the new one" >&2
      ls -la "$dir" >&2
      lost=$((lost + 1))
    fi
  done
done
echo "$runs runs killed at random within ${took} us: $lost files lost"
[ "$lost" -eq 0 ]
