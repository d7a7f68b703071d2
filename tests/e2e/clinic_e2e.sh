#!/usr/bin/env bash
# The clinic edition as a new user meets it, on a virtual X display with real key presses:
# an administrator adds a user with taskora-tool; the program starts, the login form is
# passed; the start menu opens the patients' list, Insert opens the entry form, typed fields
# and the body-mass index calculated from them show, F12 saves and the list shows the new
# patient; a second patient, the sort by last name and a search that finds the first one;
# the program ends from its menu and starts again (a wrong code first), and the patients are
# there. No typed code is found in any file of the installation.
source "$(dirname "$0")/lib/desktop.sh"
e2e_need xdotool
e2e_begin
e2e_layout demo clinic
demo=$E2E_WORK/demo
clinic=$demo/clinic
code="Kissa-kävelee-7"
printf '%s\n' "$code" | "$E2E_TOOL" user add "$clinic/environ" anna >"$E2E_WORK/user.out" 2>&1 \
    || e2e_fail "taskora-tool user add: $(cat "$E2E_WORK/user.out")"

# The list window's rows in the frame's picture (the selected row is drawn inverted).
row0=(8 152 500 13)
row1=(8 169 500 13)
bmi=(778 492 200 16)

# Logs in on the form that holds the start: the user name, Tab, the code, F12.
log_in() {
    e2e_type "$frame" "anna"
    e2e_keys "$frame" Tab
    e2e_type "$frame" "$1"
    e2e_keys "$frame" F12
}

# A new patient from the list: Insert, then the fields in their focus order (the arrival
# date comes filled in), height and weight; the shot is taken before F12 saves.
new_patient() {
    e2e_keys "$frame" Insert
    sleep 0.5
    e2e_type "$frame" "$1"
    e2e_keys "$frame" Tab Tab
    e2e_type "$frame" "$2"
    e2e_keys "$frame" Tab
    e2e_type "$frame" "$3"
    E2E_KEY_PAUSE=0.1 e2e_keys "$frame" Tab Tab Tab Tab Tab Tab Tab
    e2e_type "$frame" "$4"
    e2e_keys "$frame" Tab
    e2e_type "$frame" "$5"
    e2e_shot "$frame" "$E2E_WORK/form-$2.ppm"
    e2e_keys "$frame" F12
}

e2e_display
e2e_start "$clinic" "$demo/taskora"
frame=$(e2e_window "Selkäklinikka" 20)
log_in "$code"
# The logos drawn during the set-up stay above the windows for a few seconds.
sleep 3.5

# The start menu's first entry opens the patients' list, empty at first.
e2e_keys "$frame" Return
e2e_shot "$frame" "$E2E_WORK/list.ppm"
e2e_expect_ink "$E2E_WORK/list.ppm" "${row1[@]}" 0 "the empty patients' list"

new_patient "131052-308T" "Virtanen" "Maija" 175 70
e2e_expect_ink "$E2E_WORK/form-Virtanen.ppm" "${bmi[@]}" 20 "the body-mass index calculated in the form"
e2e_shot "$frame" "$E2E_WORK/saved.ppm"
e2e_expect_ink "$E2E_WORK/saved.ppm" "${row0[@]}" 100 "the new patient in the list"

new_patient "020378-1234" "Aalto" "Antti" 180 81
e2e_shot "$frame" "$E2E_WORK/two.ppm"
e2e_expect_ink "$E2E_WORK/two.ppm" "${row1[@]}" 20 "the second patient in the list"

# F6 offers the sort fields in the choice list "Menu"; the first is the last name.
e2e_keys "$frame" F6
menu=$(e2e_window Menu)
e2e_keys "$menu" Down Return
e2e_gone Menu

# F5 goes to the search field; F5 again finds the first record from the selected one on
# whose searched fields begin with "virt": it becomes the list's first row, alone there.
e2e_keys "$frame" F5
e2e_type "$frame" "virt"
e2e_keys "$frame" F5
e2e_shot "$frame" "$E2E_WORK/found.ppm"
e2e_expect_ink "$E2E_WORK/found.ppm" "${row0[@]}" 100 "the patient found, on the first row"
e2e_expect_ink "$E2E_WORK/found.ppm" "${row1[@]}" 0 "nothing after the last patient found"

# Escape closes the list; a click gives the start menu the keys back, and its last entry
# ends the program after its question.
e2e_keys "$frame" Escape
e2e_click "$frame" 400 650
e2e_keys "$frame" End Return
box=$(e2e_window "Quitting the program")
e2e_keys "$box" Return
status=$(e2e_exits 15)
[ "$status" -eq 0 ] || e2e_fail "the clinic ended with status $status"

# What was entered is in the installation's data file, sorted by last name, the index with it.
"$E2E_TOOL" descramble --name potilaat "$clinic/data/potilaat" "$E2E_WORK/potilaat.txt" \
    || e2e_fail "the patients' data file was not written"
patients=$(iconv -f ISO-8859-1 -t UTF-8 "$E2E_WORK/potilaat.txt")
grep -q 'bmi="22.86"' <<<"$patients" || e2e_fail "the calculated index was not kept: $patients"
[ "$(grep -o 'sukunimi="[^"]*"' <<<"$patients" | tr '\n' ' ')" = 'sukunimi="Aalto" sukunimi="Virtanen" ' ] \
    || e2e_fail "the patients are not kept in the sorted order: $patients"

# The second start: a wrong code is refused with a box, the right one passes, the list shows
# both patients.
e2e_start "$clinic" "$demo/taskora"
frame=$(e2e_window "Selkäklinikka" 20)
log_in "väärä-koodi"
refused=$(e2e_window Kirjautuminen)
e2e_keys "$refused" Return
e2e_gone Kirjautuminen
log_in "$code"
sleep 3.5
e2e_keys "$frame" Return
e2e_shot "$frame" "$E2E_WORK/again.ppm"
e2e_expect_ink "$E2E_WORK/again.ppm" "${row0[@]}" 100 "the first patient after the restart"
e2e_expect_ink "$E2E_WORK/again.ppm" "${row1[@]}" 20 "the second patient after the restart"

log=$(cat "$clinic"/error/*.txt)
[ "$(grep -c 'Login: user anna' <<<"$log")" -eq 2 ] || e2e_fail "two logins were not logged: $log"
grep -q 'Login refused (try 1 of 3)' <<<"$log" || e2e_fail "the wrong code was not logged as refused"
for typed in "Kissa-k" "-koodi"; do
  grep -rqaF -- "$typed" "$clinic" && e2e_fail "a typed code ($typed...) was written into a file of the installation"
done
echo "clinic end-to-end: ok"
