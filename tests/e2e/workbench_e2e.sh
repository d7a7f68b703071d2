#!/usr/bin/env bash
# The workbench as a user meets it: the demo installation laid out by scripts/run-demo.sh,
# the program started in the edition's directory on a virtual X display, real key presses
# (Down, Escape, End, Enter) into its start menu, a second start that only wakes the first,
# the end through the "End the program" entry and its question, then the run's error log
# and the rewritten environ checked.
source "$(dirname "$0")/lib/desktop.sh"
e2e_need xdotool
e2e_begin
e2e_layout demo
demo=$E2E_WORK/demo
environ=$demo/zelva/environ
before=$(cksum <"$environ")

e2e_display
e2e_start "$demo/zelva" "$demo/taskora"
frame=$(e2e_window Zelvanomatics 20)
# The start menu is drawn: its entries put ink into the frame's client area.
e2e_shot "$frame" "$E2E_WORK/start.ppm"
e2e_expect_ink "$E2E_WORK/start.ppm" 200 90 360 530 20 "the start menu"

# A second start in the same installation finds the first copy, maximises it and ends.
(cd "$demo/zelva" && timeout 20 "$demo/taskora") >"$E2E_WORK/second.out" 2>&1 \
    || e2e_fail "the second copy did not end by itself"
e2e_alive || e2e_fail "the first copy went away"
[ "$(xdotool search --onlyvisible --name '^Zelvanomatics$' | wc -l)" -eq 1 ] || e2e_fail "two frames"

e2e_keys "$frame" Down Down Escape End Return
box=$(e2e_window "Quitting the program")
e2e_keys "$box" Return
status=$(e2e_exits 10)
[ "$status" -eq 0 ] || e2e_fail "the workbench ended with status $status"

logs=("$demo"/zelva/error/*.txt)
[ -f "${logs[0]}" ] || e2e_fail "the run left no error log"
log=$(cat "${logs[@]}")
# A fresh installation has no "error" directory until this run makes it, so the log starts
# after the start-up's own enter line; its leave line is there.
for line in "sovellus             -" "lapsi                -" "lapsi1               -" \
            "lapsi2               -" "lapsi3               -" "dispo                -" "rivinvaihto"; do
  grep -qF -- "$line" <<<"$log" || e2e_fail "the log lacks \"$line\""
done
grep -qE '^sovellus +[0-9]+ ms' <<<"$log" || e2e_fail "the application's trace section was not closed"
grep -qE '^WinMain +[0-9]+ ms' <<<"$log" || e2e_fail "the start-up's trace section was not closed"
# The base environ beside the program is read first, so the name numbers the code relies
# on hold and the server step stays allowed.
grep -qF "Name number" <<<"$log" && e2e_fail "the name numbers of the base environ did not hold"

[ "$(cksum <"$environ")" != "$before" ] || e2e_fail "environ was not written back"
"$E2E_TOOL" descramble --name environ "$environ" "$E2E_WORK/environ.txt" || e2e_fail "environ does not descramble"
for item in 'running="YES"' 'ikkunaluokka="ZelvaFrame"' 'aloitusvalikko="geodimet"'; do
  grep -qF "$item" "$E2E_WORK/environ.txt" || e2e_fail "the rewritten environ lacks $item: $(cat "$E2E_WORK/environ.txt")"
done
grep -q fontweight "$E2E_WORK/environ.txt" && e2e_fail "the base environ's names were written into the edition's"
for d in data doc error viesti asiakas backup message batch; do
  [ -d "$demo/zelva/$d" ] || e2e_fail "the working directory $d was not made"
done
echo "workbench end-to-end: ok"
