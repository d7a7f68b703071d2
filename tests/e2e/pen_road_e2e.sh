#!/usr/bin/env bash
# A patient's questionnaire from the pen computer to the clinic through a shared directory,
# two workbench processes on one virtual X display with real clicks: the clinic registers
# the patient; the pen edition starts in pen mode and the patient taps through it (identity
# code, every Oswestry section but one, the back and neck scales, a mark on each body
# figure); its flush writes the message into the "viesti" both stations share; the clinic's
# server tick takes it, "yhdistele" folds it into the registered patient, the patient's page
# shows the patient and the Oswestry bar, the patient's pain-pictures page shows the marks on
# both figures, and the patient summary gives the Oswestry percentage of the published formula
# for the answers given.
source "$(dirname "$0")/lib/desktop.sh"
source "$(dirname "$0")/lib/pen.sh"
e2e_need xdotool
e2e_begin
e2e_layout demo pen
e2e_layout demo clinic
demo=$E2E_WORK/demo
clinic=$demo/clinic
code="Kivi-sakset-9"
printf '%s\n' "$code" | "$E2E_TOOL" user add "$clinic/environ" anna >"$E2E_WORK/user.out" 2>&1 \
    || e2e_fail "taskora-tool user add: $(cat "$E2E_WORK/user.out")"
# The pen computer writes into the clinic's inbox, as over a network share.
mkdir -p "$clinic/viesti"
rm -rf "$demo/pen/viesti"
ln -s ../clinic/viesti "$demo/pen/viesti"
messages() { find "$clinic/viesti/" -maxdepth 1 -type f | wc -l; }

e2e_display
e2e_start "$demo/pen" "$demo/taskora"
pen=$(e2e_window "$PEN_TITLE" 20)
e2e_start "$clinic" "$demo/taskora"
frame=$(e2e_window "Selkäklinikka" 20)
clinic_log_in "$frame" anna "$code"

# The nurse registers the patient: the patients' list, Insert, the identity code, the names.
clinic_menu "$frame" 0
e2e_keys "$frame" Insert
sleep 0.5
e2e_type "$frame" "131052-308T"
e2e_keys "$frame" Tab Tab
e2e_type "$frame" "Virtanen"
e2e_keys "$frame" Tab
e2e_type "$frame" "Maija"
e2e_keys "$frame" F12
e2e_keys "$frame" Escape

# The patient at the pen computer; nothing leaves before the flush screen.
xdotool windowraise "$pen"
pen_client "$pen"
pen_answer "$pen" 131052308
[ "$(messages)" -eq 0 ] || e2e_fail "answers were sent before the flush screen"
pen_tap "$pen" 80 215                  # JATKA: the flush screen sends as it shows
e2e_shot "$pen" "$E2E_WORK/sent.ppm"
# Its text lies between 82 and 98 mm, where the screen before it draws nothing.
e2e_expect_ink "$E2E_WORK/sent.ppm" "$PEN_LEFT" $((PEN_TOP + PEN_HEIGHT * 82 / 260)) "$PEN_WIDTH" \
    $((PEN_HEIGHT * 16 / 260)) 5 "the flush screen's text"

# The clinic's server takes the message within a few of its two-second ticks.
for ((i = 0; i < 50 && $(messages) > 0; i++)); do sleep 0.2; done
[ "$(messages)" -eq 0 ] || e2e_fail "the clinic's server left the pen computer's message in viesti"
grep -q 'kysely: vastauksia ei voitu' "$demo"/pen/error/*.txt && e2e_fail "the pen computer could not send"

# "yhdistele" folds the arrived record into the registered patient: one row in the list.
clinic_menu "$frame" 7
sleep 0.5
clinic_menu "$frame" 0
e2e_shot "$frame" "$E2E_WORK/patients.ppm"
e2e_expect_ink "$E2E_WORK/patients.ppm" 8 152 500 13 100 "the patient in the list"
e2e_expect_ink "$E2E_WORK/patients.ppm" 8 169 500 13 0 "a second record of the patient"
clinic_summary "$frame"
clinic_pain_page "$frame"
clinic_quit "$frame"

clinic_detail "$clinic" 131052-308T
details=$CLINIC_DETAIL
grep -q 'sukunimi="Virtanen"' <<<"$details" || e2e_fail "the answers did not join the registered patient: $details"
[ "$(grep -c 'oswestrykysely {' <<<"$details")" -eq 1 ] || e2e_fail "not one Oswestry filling: $details"
for mark in 'bitmap="etukuva"' 'bitmap="takakuva"' 'merkki="X"'; do
    grep -qF "$mark" <<<"$details" || e2e_fail "the pain drawing lacks $mark: $details"
done
expected=$(pen_oswestry_percent)
[ "$(summary_mean "$details" oswestrykysely)" = "$expected" ] \
    || e2e_fail "the summary's Oswestry percentage is not $expected: $details"
[ "$(summary_mean "$details" selkämillion)" = "25.00" ] || e2e_fail "the back scale's mean is not 25: $details"
[ "$(summary_mean "$details" niskamillion)" = "50.00" ] || e2e_fail "the neck scale's mean is not 50: $details"
echo "pen road end-to-end: ok"
