#!/usr/bin/env bash
# Help as a user meets it: the demo installation on a virtual X display, F1 on the start
# menu shows its help page (ink in the screenshot where the page puts its title and first
# paragraphs, on the frame's grey that was empty before), End scrolls the page, Escape
# closes it (the ink gone, the menu still there); the menu bar's Help shows the copyright
# page, which a key closes too. The help files are read, never written over.
source "$(dirname "$0")/lib/desktop.sh"
e2e_need xdotool
e2e_begin
e2e_layout demo
demo=$E2E_WORK/demo
cp "$demo/zelva/doc/dispo.txt" "$E2E_WORK/dispo.txt"

e2e_display
e2e_start "$demo/zelva" "$demo/taskora"
frame=$(e2e_window Zelvanomatics 20)

# The help window opens at the top left of the frame's client area, over the Info window
# and the grey left of the start menu: its title below the window's caption (where the Info
# window shows no record, only white), its paragraphs from 85 down; they are measured below
# the Info window, from 125.
title=(10 45 120 24)
paragraphs=(10 125 170 110)
menu=(200 90 360 500)
e2e_shot "$frame" "$E2E_WORK/start.ppm"
e2e_expect_ink "$E2E_WORK/start.ppm" "${title[@]}" 0 "the frame before the help"
e2e_expect_ink "$E2E_WORK/start.ppm" "${paragraphs[@]}" 0 "the frame before the help"

e2e_keys "$frame" F1
e2e_shot "$frame" "$E2E_WORK/help.ppm"
e2e_expect_ink "$E2E_WORK/help.ppm" "${title[@]}" 50 "the help page's title"
e2e_expect_ink "$E2E_WORK/help.ppm" "${paragraphs[@]}" 20 "the help page's first paragraphs"

# End scrolls the last paragraph up to the top; the first ones are gone from view.
e2e_keys "$frame" End
e2e_shot "$frame" "$E2E_WORK/end.ppm"
e2e_expect_ink "$E2E_WORK/end.ppm" "${paragraphs[@]}" 0 "the scrolled help page below its last paragraph"
e2e_expect_ink "$E2E_WORK/end.ppm" "${title[@]}" 20 "the last paragraph scrolled to the top"

e2e_keys "$frame" Escape
e2e_shot "$frame" "$E2E_WORK/closed.ppm"
e2e_expect_ink "$E2E_WORK/closed.ppm" "${title[@]}" 0 "the place of the closed help"
e2e_expect_ink "$E2E_WORK/closed.ppm" "${paragraphs[@]}" 0 "the place of the closed help"
e2e_expect_ink "$E2E_WORK/closed.ppm" "${menu[@]}" 20 "the start menu after the help closed"

# The menu bar's Help: the copyright page, closed by a key.
e2e_click "$frame" 256 8
e2e_shot "$frame" "$E2E_WORK/copyright.ppm"
e2e_expect_ink "$E2E_WORK/copyright.ppm" "${title[@]}" 50 "the copyright page's title"
e2e_keys "$frame" space
e2e_shot "$frame" "$E2E_WORK/copyright-closed.ppm"
e2e_expect_ink "$E2E_WORK/copyright-closed.ppm" "${title[@]}" 0 "the place of the closed copyright page"

cmp -s "$demo/zelva/doc/dispo.txt" "$E2E_WORK/dispo.txt" || e2e_fail "the help file was written over"

# The program still ends as usual from its menu.
e2e_keys "$frame" End Return
box=$(e2e_window "Quitting the program")
e2e_keys "$box" Return
status=$(e2e_exits 10)
[ "$status" -eq 0 ] || e2e_fail "the workbench ended with status $status"
if grep -qs "open file doc" "$demo"/zelva/error/*.txt; then e2e_fail "a help file could not be opened"; fi
echo "help end-to-end: ok"
