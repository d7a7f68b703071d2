#!/usr/bin/env bash
# The program that installs itself, as a new user meets it: the single program file alone
# in an empty directory, with a desktop menu of its own (private XDG directories), started
# on a virtual X display. Real clicks: "Install" lays the surveying edition out (every
# file, expanded) and puts the group "Pemako Oy" with its two entries into the menu; the
# ZELVA entry's command starts the workbench on the edition's start menu; a second Install
# keeps the environ the user changed; "Uninstall" takes the installed files and the
# entries away and keeps a customer's file.
source "$(dirname "$0")/lib/desktop.sh"
e2e_need xdotool desktop-file-validate
e2e_begin
setup=$E2E_BUILD/app/taskora-setup
staged=$E2E_BUILD/installation
[ -x "$setup" ] || e2e_fail "$setup is not built"
export XDG_DATA_HOME=$E2E_WORK/xdg/data XDG_CONFIG_HOME=$E2E_WORK/xdg/config
inst=$E2E_WORK/inst
mkdir -p "$inst"
install -m 755 "$setup" "$inst/taskora"

entries=$XDG_DATA_HOME/applications
zelva_entry=$entries/taskora-pemako-oy--zelva.desktop
setup_entry=$entries/taskora-pemako-oy--setup.desktop
directory_entry=$XDG_DATA_HOME/desktop-directories/taskora-pemako-oy.directory
menu=$XDG_CONFIG_HOME/menus/applications-merged/taskora-pemako-oy.menu
installed=(environ error100.dat zelva/environ zelva/data/test1.job zelva/data/test2.job zelva/data/test3.job
           zelva/doc/dispo.txt zelva/doc/print.txt zelva/doc/right.txt zelva/talle/geodimet)

# setup_click BUTTON: clicks Install (1) or Uninstall (2) in the window $win.
setup_click() {
  case $1 in
    1) e2e_click "$win" 140 230 ;;
    2) e2e_click "$win" 280 230 ;;
  esac
}

e2e_display

# --- the first start: the window, then Install.
e2e_start "$inst" "$inst/taskora"
win=$(e2e_window SETUP 20)
geometry=$(xdotool getwindowgeometry "$win" | sed -n 's/.*Geometry: //p')
[ "$geometry" = 520x320 ] || e2e_fail "the SETUP window is $geometry, not 520x320"
e2e_shot "$win" "$E2E_WORK/setup.ppm"
[ "$(e2e_colour "$E2E_WORK/setup.ppm" 300 170)" = 00ffff ] || e2e_fail "the SETUP window is not cyan"
e2e_expect_ink "$E2E_WORK/setup.ppm" 20 20 96 96 100 "the logo"
e2e_expect_ink "$E2E_WORK/setup.ppm" 140 30 300 80 100 "the maker's name"
setup_click 1
status=$(e2e_exits 20)
[ "$status" -eq 0 ] || e2e_fail "the installer ended with status $status"

for file in "${installed[@]}"; do
  cmp -s "$inst/$file" "$staged/$file" || e2e_fail "$file is not the edition's"
done
leftovers=$(find "$inst" -name '*_' -o -name '*.tmp')
[ -z "$leftovers" ] || e2e_fail "compressed or temporary files were left: $leftovers"
[ -s "$inst/taskora.grp" ] || e2e_fail "taskora.grp was not written"
for f in "$zelva_entry" "$setup_entry" "$directory_entry" "$menu"; do
  [ -f "$f" ] || e2e_fail "the menu file $f was not made"
done
for f in "$zelva_entry" "$setup_entry" "$directory_entry"; do
  desktop-file-validate "$f" >"$E2E_WORK/validate.out" 2>&1 || e2e_fail "$f is not valid: $(cat "$E2E_WORK/validate.out")"
done
grep -q '<Name>Pemako Oy</Name>' "$menu" || e2e_fail "the menu file names no group \"Pemako Oy\""

# --- the ZELVA entry starts the workbench on the edition's start menu.
exec_line=$(sed -n 's/^Exec=//p' "$zelva_entry")
work_dir=$(sed -n 's/^Path=//p' "$zelva_entry")
[ "$work_dir" = "$inst/zelva" ] || e2e_fail "the ZELVA entry starts in $work_dir"
eval "set -- $exec_line"
e2e_start "$work_dir" "$@"
frame=$(e2e_window Zelvanomatics 20)
e2e_shot "$frame" "$E2E_WORK/start.ppm"
e2e_expect_ink "$E2E_WORK/start.ppm" 200 90 360 530 20 "the start menu"
e2e_keys "$frame" Down Down Escape End Return
box=$(e2e_window "Quitting the program")
e2e_keys "$box" Return
status=$(e2e_exits 10)
[ "$status" -eq 0 ] || e2e_fail "the workbench ended with status $status"

# --- the user changes a setting; a second Install keeps it (No is the default answer).
"$E2E_TOOL" descramble --name environ "$inst/zelva/environ" "$E2E_WORK/environ.txt" || e2e_fail "environ does not descramble"
sed -i 's/Pemako Oy/Muutettu Oy/' "$E2E_WORK/environ.txt"
"$E2E_TOOL" scramble --name environ "$E2E_WORK/environ.txt" "$inst/zelva/environ" || e2e_fail "environ does not scramble"
changed=$(cksum <"$inst/zelva/environ")
e2e_start "$inst" "$inst/taskora"
win=$(e2e_window SETUP 20)
setup_click 1
box=$(e2e_window TASKORA)
e2e_keys "$box" Return
status=$(e2e_exits 20)
[ "$status" -eq 0 ] || e2e_fail "the second install ended with status $status"
[ "$(cksum <"$inst/zelva/environ")" = "$changed" ] || e2e_fail "the second Install replaced the changed environ"
cmp -s "$inst/zelva/talle/geodimet" "$staged/zelva/talle/geodimet" || e2e_fail "the second Install lost the start menu"

# --- Uninstall keeps the customer's file and the changed environ, and says so.
mkdir -p "$inst/zelva/asiakas"
echo "asiakkaan tiedot" >"$inst/zelva/asiakas/12345.txt"
e2e_start "$inst" "$inst/taskora"
win=$(e2e_window SETUP 20)
setup_click 2
box=$(e2e_window TASKORA)
e2e_keys "$box" Return
status=$(e2e_exits 20)
[ "$status" -eq 0 ] || e2e_fail "the uninstaller ended with status $status"
for file in "${installed[@]}" taskora.grp; do
  [ "$file" = zelva/environ ] && continue
  [ -e "$inst/$file" ] && e2e_fail "Uninstall left $file"
done
for f in "$zelva_entry" "$setup_entry" "$directory_entry" "$menu"; do
  [ -e "$f" ] && e2e_fail "Uninstall left the menu file $f"
done
[ "$(cat "$inst/zelva/asiakas/12345.txt")" = "asiakkaan tiedot" ] || e2e_fail "Uninstall lost the customer's file"
[ "$(cksum <"$inst/zelva/environ")" = "$changed" ] || e2e_fail "Uninstall lost the changed environ"
[ -x "$inst/taskora" ] || e2e_fail "Uninstall removed the program itself"
echo "installer end-to-end: ok"
