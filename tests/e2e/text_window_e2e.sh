#!/usr/bin/env bash
# The frame's text window as a user meets it: the demo started on a virtual X display,
# File -> New opened with real key presses (Alt+F, N), a line typed into the new window key
# by key, its ink where the window's editor shows it, then File -> Save asking for a name in
# the file dialog and the saved file holding exactly what was typed.
source "$(dirname "$0")/lib/desktop.sh"
e2e_need xdotool
e2e_begin
e2e_layout demo
demo=$E2E_WORK/demo

e2e_display
e2e_start "$demo/zelva" "$demo/taskora"
frame=$(e2e_window Zelvanomatics 20)

# The frame's area puts the first text window where it covers nothing: below the Info
# window (at the top left, 100 high), or right of the start menu when the serial window did
# not open (its port held elsewhere). Its caption is the active one, blue; its first line
# of text goes 28 pixels below the window's top, 20 right of its left edge.
e2e_keys "$frame" alt+f n
e2e_shot "$frame" "$E2E_WORK/new.ppm"
line=()
for place in "0 118" "596 18"; do
  read -r x y <<<"$place"
  colour=$(e2e_colour "$E2E_WORK/new.ppm" $((x + 40)) $((y + 12)))
  [ $((16#${colour:4:2})) -gt $((16#${colour:0:2} + 40)) ] && { line=($((x + 20)) $((y + 28)) 140 16); break; }
done
[ ${#line[@]} -eq 4 ] || e2e_fail "the new text window is in none of its places"
e2e_expect_ink "$E2E_WORK/new.ppm" "${line[@]}" 0 "the new text window's first line before typing"

typed="Mittaus 12 m kohdassa 4"
e2e_type "$frame" "$typed"
e2e_shot "$frame" "$E2E_WORK/typed.ppm"
e2e_expect_ink "$E2E_WORK/typed.ppm" "${line[@]}" 30 "the typed line in the text window"

# A new text has no name yet: File -> Save asks for one.
e2e_keys "$frame" alt+f s
dialog=$(e2e_window "Save As")
saved=$E2E_WORK/mittaus.txt
e2e_type "$dialog" "$saved"
e2e_keys "$dialog" Return
for _ in $(seq 50); do [ -s "$saved" ] && break; sleep 0.1; done
[ -f "$saved" ] || e2e_fail "File -> Save wrote no file"
content=$(cat "$saved")
[ "$content" = "$typed" ] || e2e_fail "the saved text is \"$content\", not \"$typed\""
e2e_alive || e2e_fail "the workbench went away"
echo "text window end-to-end: ok"
