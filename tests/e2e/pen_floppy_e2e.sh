#!/usr/bin/env bash
# A patient's questionnaire from the pen computer to the clinic on a floppy, drive A: mapped
# to a directory: the pen edition, started in pen mode, keeps the flushed answers in its own
# "viesti"; "Korpulle" in its menu moves them onto the floppy and the pen computer is shut down.
# The clinic, started afterwards on the same drive, reads the floppy ("korppuluku", after its
# question), its server tick takes the message in as a new patient, and the patient summary
# gives the Oswestry percentage of the published formula for the answers given.
source "$(dirname "$0")/lib/desktop.sh"
source "$(dirname "$0")/lib/pen.sh"
e2e_need xdotool
e2e_begin
e2e_layout demo pen
e2e_layout demo clinic
demo=$E2E_WORK/demo
clinic=$demo/clinic
floppy=$E2E_WORK/korppu
mkdir -p "$floppy"
printf '[drives]\nA=%s\n' "$floppy" >"$TASKORA_PROFILE"
code="Paperi-kivi-3"
printf '%s\n' "$code" | "$E2E_TOOL" user add "$clinic/environ" anna >"$E2E_WORK/user.out" 2>&1 \
    || e2e_fail "taskora-tool user add: $(cat "$E2E_WORK/user.out")"
files_in() { find "$1/" -maxdepth 1 -type f | wc -l; }
PEN_SCORES="0 1 1 2 - 3 4 5 5 2"

e2e_display
e2e_start "$demo/pen" "$demo/taskora"
pen=$(e2e_window "$PEN_TITLE" 20)
pen_client "$pen"
pen_answer "$pen" 010101123
pen_tap "$pen" 80 215                  # JATKA: the flush screen
for ((i = 0; i < 25 && $(files_in "$demo/pen/viesti") == 0; i++)); do sleep 0.2; done
[ "$(files_in "$demo/pen/viesti")" -eq 1 ] || e2e_fail "the flush left no message in the pen computer's viesti"
grep -q 'vastaanottaja = klinikka' "$demo"/pen/viesti/* || e2e_fail "the message is not addressed to the clinic"

# The nurse's "Korpulle" in the frame's menu "Kysely" (Print, Printer setup..., a line, Korpulle).
e2e_click "$pen" 45 8
e2e_keys "$pen" Down Down Down Return
[ "$(files_in "$floppy")" -eq 1 ] || e2e_fail "Korpulle put no message on the floppy"
[ "$(files_in "$demo/pen/viesti")" -eq 0 ] || e2e_fail "Korpulle left the message in viesti too"
e2e_keys "$pen" Escape
box=$(e2e_window "Quitting the program")
e2e_keys "$box" Return
status=$(e2e_exits 15)
[ "$status" -eq 0 ] || e2e_fail "the pen computer ended with status $status"

e2e_start "$clinic" "$demo/taskora"
frame=$(e2e_window "Selkäklinikka" 20)
clinic_log_in "$frame" anna "$code"
clinic_menu "$frame" 6                 # Lue viestit kynämikron korpulta
box=$(e2e_window "Viestit korpulta")
e2e_keys "$box" Return                 # the floppy is in drive A:
e2e_gone "Viestit korpulta"
[ "$(files_in "$floppy")" -eq 0 ] || e2e_fail "korppuluku left the message on the floppy"
for ((i = 0; i < 50 && $(files_in "$clinic/viesti") > 0; i++)); do sleep 0.2; done
[ "$(files_in "$clinic/viesti")" -eq 0 ] || e2e_fail "the clinic's server did not take the floppy's message"

clinic_menu "$frame" 0
e2e_shot "$frame" "$E2E_WORK/patients.ppm"
e2e_expect_ink "$E2E_WORK/patients.ppm" 8 152 500 13 100 "the new patient in the list"
clinic_summary "$frame"
clinic_quit "$frame"

clinic_detail "$clinic" 010101-123N
details=$CLINIC_DETAIL
expected=$(pen_oswestry_percent)
[ "$(summary_mean "$details" oswestrykysely)" = "$expected" ] \
    || e2e_fail "the summary's Oswestry percentage is not $expected: $details"
grep -q 'bitmap="takakuva"' <<<"$details" || e2e_fail "the pain drawing did not come along: $details"
echo "pen floppy end-to-end: ok"
