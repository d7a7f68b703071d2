#!/usr/bin/env bash
# The workbench as a user meets it: the demo installation laid out by scripts/run-demo.sh,
# the program started in the edition's directory on a virtual X display, real key presses
# (Down, Escape, End, Enter) into its start menu, a second start that only wakes the first,
# the end through the "End the program" entry and its question, then the run's error log
# and the rewritten environ checked.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
build=${TASKORA_BINARY_DIR:?TASKORA_BINARY_DIR names the build directory}
tool=$build/app/taskora-tool

for need in xvfb-run Xvfb xdotool; do
  command -v "$need" >/dev/null || { echo "SKIP: $need is not installed (bash scripts/setup.sh installs it)"; exit 77; }
done

work=$(mktemp -d /tmp/taskora-e2e-XXXXXX)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*"; for f in "$work"/demo/zelva/error/*.txt; do [ -f "$f" ] && { echo "--- $f"; cat "$f"; }; done; exit 1; }

bash "$root/scripts/run-demo.sh" --build-dir "$build" --no-build --no-start "$work/demo" || fail "laying out the demo"
environ=$work/demo/zelva/environ
before=$(cksum <"$environ")

# Everything that touches the display runs inside one xvfb-run.
cat >"$work/drive.sh" <<'EOF'
set -u
cd "$DEMO/zelva"
"$DEMO/taskora" >"$WORK/stdout.txt" 2>&1 &
pid=$!
wait_for() {  # name: the window with that title appears
  for _ in $(seq 1 100); do
    id=$(xdotool search --name "^$1\$" 2>/dev/null | head -n 1)
    [ -n "$id" ] && { echo "$id"; return 0; }
    kill -0 "$pid" 2>/dev/null || return 1
    sleep 0.1
  done
  return 1
}
frame=$(wait_for Zelvanomatics) || { echo "no frame"; kill "$pid" 2>/dev/null; exit 3; }
# A second start in the same installation finds the first copy, maximises it and ends.
if ! timeout 20 "$DEMO/taskora" >"$WORK/second.txt" 2>&1; then echo "the second copy did not end by itself"; exit 7; fi
kill -0 "$pid" 2>/dev/null || { echo "the first copy went away"; exit 8; }
[ "$(xdotool search --name '^Zelvanomatics$' | wc -l)" -eq 1 ] || { echo "two frames"; exit 9; }
xdotool windowfocus --sync "$frame" 2>/dev/null
sleep 0.5
for key in Down Down Escape End Return; do xdotool key "$key"; sleep 0.3; done
box=$(wait_for "Quitting the program") || { echo "no exit question"; kill "$pid" 2>/dev/null; exit 5; }
xdotool windowfocus --sync "$box" 2>/dev/null
xdotool key Return
for _ in $(seq 1 100); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
if kill -0 "$pid" 2>/dev/null; then echo "still running after the exit"; kill "$pid"; exit 6; fi
wait "$pid"
EOF
# Its own profile and runtime directory (where the single-instance socket lives), so that
# a workbench the user has open does not meet this one.
mkdir -m 700 "$work/run"
export DEMO=$work/demo WORK=$work TASKORA_PROFILE=$work/win.ini XDG_RUNTIME_DIR=$work/run
unset QT_QPA_PLATFORM
timeout 120 xvfb-run -a -s "-screen 0 1024x768x24" bash "$work/drive.sh" || fail "driving the workbench (exit $?): $(cat "$work/stdout.txt" 2>/dev/null)"

logs=("$work"/demo/zelva/error/*.txt)
[ -f "${logs[0]}" ] || fail "the run left no error log"
log=$(cat "${logs[@]}")
# A fresh installation has no "error" directory until this run makes it, so the log starts
# after the start-up's own enter line; its leave line is there.
for line in "sovellus             -" "lapsi                -" "lapsi1               -" \
            "lapsi2               -" "lapsi3               -" "dispo                -" "rivinvaihto"; do
  grep -qF -- "$line" <<<"$log" || fail "the log lacks \"$line\""
done
grep -qE '^sovellus +[0-9]+ ms' <<<"$log" || fail "the application's trace section was not closed"
grep -qE '^WinMain +[0-9]+ ms' <<<"$log" || fail "the start-up's trace section was not closed"
# The base environ beside the program is read first, so the name numbers the code relies
# on hold and the server step stays allowed.
grep -qF "Name number" <<<"$log" && fail "the name numbers of the base environ did not hold"

[ "$(cksum <"$environ")" != "$before" ] || fail "environ was not written back"
"$tool" descramble --name environ "$environ" "$work/environ.txt" || fail "environ does not descramble"
for item in 'running="YES"' 'ikkunaluokka="ZelvaFrame"' 'aloitusvalikko="geodimet"'; do
  grep -qF "$item" "$work/environ.txt" || fail "the rewritten environ lacks $item: $(cat "$work/environ.txt")"
done
grep -q fontweight "$work/environ.txt" && fail "the base environ's names were written into the edition's"
for d in data doc error viesti asiakas backup message batch; do
  [ -d "$work/demo/zelva/$d" ] || fail "the working directory $d was not made"
done
echo "workbench end-to-end: ok"
