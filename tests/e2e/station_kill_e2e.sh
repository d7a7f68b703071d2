#!/usr/bin/env bash
# A headless station killed with SIGKILL at random moments of its ticks, while a writer adds
# messages to its inbox under the lock protocol, and restarted each time: in the end every
# message's record is in the station's file exactly once, and nothing is left in the inbox.
set -euo pipefail
tool=${TASKORA_BINARY_DIR:?}/app/taskora-tool
work=$(mktemp -d)
writer=
trap '[ -z "$writer" ] || kill "$writer" 2>/dev/null || true; [ -n "${KEEP:-}" ] || rm -rf "$work"' EXIT
mkdir -p "$work"/{station,inbox}
count=${STATION_KILL_MESSAGES:-300}

fail() { echo "FAILED: $*"; exit 1; }

# One message as a peer writes it: lock, temporary, rename, unlock. Latin-1 on disk.
send() {
  local i=$1 name
  while :; do
    name=$(printf 'w%07d' "$i")$RANDOM
    ( set -o noclobber; printf 'ask' >"$work/inbox/$name.lck" ) 2>/dev/null && break
  done
  printf 'viesti {\r\n l\xe4hett\xe4j\xe4 = asema\r\n vastaanottaja = palvelin\r\n}\r\n\r\nasiakas {\r\n henkil\xf6tunnus = id%d\r\n}\r\n' \
    "$i" >"$work/inbox/$name.ERR"
  mv "$work/inbox/$name.ERR" "$work/inbox/$name"
  rm "$work/inbox/$name.lck"
}

( for ((i = 0; i < count; i++)); do send "$i"; sleep 0.005; done ) &
writer=$!

args=(station "$work/station" --name palvelin --inbox "$work/inbox")

kills=0
while kill -0 "$writer" 2>/dev/null || [ -n "$(find "$work/inbox" -maxdepth 1 -type f -name '[!.]*' -print -quit)" ]; do
  "$tool" "${args[@]}" --ticks 100000 >/dev/null 2>&1 &
  pid=$!
  sleep "0.0$((RANDOM % 90 + 10))"
  kill -9 "$pid" 2>/dev/null && kills=$((kills + 1))
  wait "$pid" 2>/dev/null || true
  (( kills < 2000 )) || fail "the inbox never emptied"
  # The writer finished and only what the killed runs left is there: a last whole run.
  if ! kill -0 "$writer" 2>/dev/null; then
    "$tool" "${args[@]}" --ticks "$((count + 10))" || fail "the station did not run to the end (exit $?)"
  fi
done
wait "$writer" || fail "the writer failed"
writer=

left=$(find "$work/inbox" -maxdepth 1 -type f | wc -l)
[ "$left" -eq 0 ] || fail "$left files left in the inbox: $(ls -A "$work/inbox" | head -5)"
for ((i = 0; i < count; i++)); do
  n=$(LC_ALL=C grep -c "^ henkil.tunnus=\"id$i\"" "$work/station/station.txt" || true)
  [ "$n" -eq 1 ] || fail "message $i is in station.txt $n times (after $kills kills)"
done
[ ! -e "$work/station/station.txt.lck" ] || fail "the last run left its lock"

echo "station kill: 1 passed, 0 failed ($count messages, $kills kills)"
