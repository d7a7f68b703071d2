# What only the pen questionnaire's end-to-end roads need, on top of desktop.sh (source it
# after that): the patient's taps at the pen edition, placed in millimetres of the 160 x 260
# mm design page scaled to the questionnaire's white client area as a screenshot finds it,
# and the clinic station's few steps that take the answers in and score them.
#
#   pen_client "$pen"              # PEN_LEFT PEN_TOP PEN_WIDTH PEN_HEIGHT of the questionnaire
#   pen_tap "$pen" 80 215          # a tap at (80 mm, 215 mm)
#   pen_answer "$pen" 131052308    # identity code, the Oswestry sections, two scales, a pain
#                                  # drawing, up to the screen before the flush
#   clinic_log_in "$frame" anna "$code"; clinic_menu "$frame" 7; clinic_summary "$frame"
#   clinic_page "$frame" "$shot"; page_x 45; page_y 24   # the open page and its units' pixels
#   clinic_pain_page "$frame"             # the patient's drawing, its marks on both figures
#   clinic_detail "$clinic" 131052-308T   # the patient's stored details in CLINIC_DETAIL
#
# PEN_SCORES holds the Oswestry section scores the patient gives (0-5; "-" skips one).

PEN_TITLE='Kipukysely - \[Kysely\]'   # the pen frame with its questionnaire maximised
PEN_SCORES=${PEN_SCORES:-"1 2 3 0 4 5 2 - 1 3"}

# pen_client WINDOW: the questionnaire's client area inside the frame, from its start screen:
# the white area around a point near its top left corner, where that screen draws nothing.
pen_client() {
    local shot=$E2E_WORK/pen-client.ppm left top right bottom
    e2e_shot "$1" "$shot"
    read -r left top right bottom <<<"$(e2e_white_area "$shot" 8 40)"
    [ -n "$bottom" ] || e2e_fail "no questionnaire area in the pen frame's screenshot"
    PEN_LEFT=$left PEN_TOP=$top PEN_WIDTH=$((right - left)) PEN_HEIGHT=$((bottom - top))
}

# pen_tap WINDOW XMM YMM: a click at that point of the design page.
pen_tap() {
    local x y
    x=$(awk -v l="$PEN_LEFT" -v w="$PEN_WIDTH" -v m="$2" 'BEGIN { printf "%d", l + m * w / 160 }')
    y=$(awk -v t="$PEN_TOP" -v h="$PEN_HEIGHT" -v m="$3" 'BEGIN { printf "%d", t + m * h / 260 }')
    e2e_click "$1" "$x" "$y"
}

# The keypad's keys: 1-9 in three rows from (32, 68), 33 mm apart across and 36 down, 30
# by 32 mm; 0 below the 7.
pen_key() {
    local digit=$2 col row
    if [ "$digit" = 0 ]; then col=0; row=3; else col=$(( (digit - 1) % 3 )); row=$(( (digit - 1) / 3 )); fi
    pen_tap "$1" $(( 32 + col * 33 + 15 )) $(( 68 + row * 36 + 16 ))
}

# The pain marks' places on the figures (68 x 170 mm, at (8, 26) and (84, 26) on the pen's
# screen), in millimetres from a figure's corner: inside the body, clear of the figure's lines,
# beside the back's spine.
PEN_FRONT_MARK=(34 60)
PEN_BACK_MARK=(27 77)

# pen_answer WINDOW CODE: the questionnaire from its start screen to "valmis", before the
# flush: the code's nine digits and their confirmation, every Oswestry section, the first
# back and neck scales (a quarter and a half along), a mark of aching on each figure.
pen_answer() {
    local w=$1 code=$2 i score
    pen_tap "$w" 80 215                        # JATKA on the start screen
    for ((i = 0; i < ${#code}; i++)); do pen_key "$w" "${code:i:1}"; done
    pen_tap "$w" 45 167                        # JATKA: the code is right
    for score in $PEN_SCORES; do
        if [ "$score" = - ]; then pen_tap "$w" 118 220; continue; fi   # EN HALUA VASTATA
        pen_tap "$w" 80 $(( 48 + 27 * score ))  # the statement of that score
        pen_tap "$w" 42 220                      # JATKA
    done
    pen_tap "$w" 50 125                        # back pain: a quarter along the line (20-140 mm)
    pen_tap "$w" 42 220
    pen_tap "$w" 118 220                       # the other two back scales left unanswered
    pen_tap "$w" 118 220
    pen_tap "$w" 80 125                        # neck pain: half along
    pen_tap "$w" 42 220
    pen_tap "$w" 118 220
    pen_tap "$w" 118 220
    pen_tap "$w" 31 214                        # the kind of pain: aching (X)
    pen_tap "$w" $(( 8 + PEN_FRONT_MARK[0] )) $(( 26 + PEN_FRONT_MARK[1] ))   # the front figure's belly
    pen_tap "$w" $(( 84 + PEN_BACK_MARK[0] )) $(( 26 + PEN_BACK_MARK[1] ))    # the back figure's lower back
    pen_tap "$w" 42 242                        # JATKA
}

# The Oswestry percentage of PEN_SCORES by the published formula, as the summary writes it.
pen_oswestry_percent() {
    awk -v s="$PEN_SCORES" 'BEGIN { n = split(s, a, " "); for (i = 1; i <= n; i++) if (a[i] != "-") { sum += a[i]; k++ }
                                    printf "%.2f\n", sum / (5 * k) * 100 }'
}

# The clinic station. Its start menu lists, from the top: 0 Potilaat, 1 Uusi potilas, 2 Ryhmät
# with 3 and 4 below it, 5 Viestit ja tiedot with 6 Lue viestit kynämikron korpulta, 7 Yhdistä
# saman henkilötunnuksen potilaat, 8 and 9 below it, 10 Ohje, 11 Lopeta. A disposition window
# opens over the menu, in the same place.
CLINIC_MENU_AREA=(400 650)

# clinic_log_in WINDOW USER CODE: the login form that holds the start; the logos drawn during
# the set-up stay above the windows for a few seconds.
clinic_log_in() {
    e2e_type "$1" "$2"
    e2e_keys "$1" Tab
    e2e_type "$1" "$3"
    e2e_keys "$1" F12
    sleep 3.5
}

# clinic_menu WINDOW N: raises the clinic above the pen station's frame, gives the menu (or the
# disposition over it) the keys by a click in its empty part and runs its entry N.
clinic_menu() {
    local downs=() i
    for ((i = 0; i < $2; i++)); do downs+=(Down); done
    xdotool windowraise "$1"
    e2e_click "$1" "${CLINIC_MENU_AREA[@]}"
    E2E_KEY_PAUSE=0.1 e2e_keys "$1" Home "${downs[@]}"
    e2e_keys "$1" Return
}

# clinic_summary WINDOW: from the patients' list with the patient selected, the patient's
# disposition (its basic-data form opens with it) and its entry "Potilastuloste", which makes
# the patient summary and opens the patient's page "Potilas" in front; the page must show the
# patient (clinic_page_shows). Escape closes the page, and the form's Escape then closes the
# form and the disposition.
clinic_summary() {
    e2e_keys "$1" Return
    sleep 0.5
    clinic_menu "$1" 5
    clinic_page_shows "$1"
    e2e_keys "$1" Escape
    e2e_click "$1" 800 520
    e2e_keys "$1" Escape
}

# The page window opens at an eighth of the screen from its top left corner; its client area
# is the white area around a point just inside it, where the page draws nothing. The page is
# stretched over it: 190 units across, 280 down.
CLINIC_PAGE_CORNER=(140 145)

# clinic_page WINDOW FILE: a screenshot of the frame with the page window in FILE, and the
# page's client area in PAGE_LEFT PAGE_TOP PAGE_WIDTH PAGE_HEIGHT (empty when none shows).
clinic_page() {
    local left top right bottom
    E2E_SETTLE=0 e2e_shot "$1" "$2"
    read -r left top right bottom <<<"$(e2e_white_area "$2" "${CLINIC_PAGE_CORNER[@]}")"
    PAGE_LEFT=$left PAGE_TOP=$top PAGE_WIDTH=$(( ${right:-0} - ${left:-0} )) PAGE_HEIGHT=$(( ${bottom:-0} - ${top:-0} ))
}

# page_x UNITS / page_y UNITS: a point of the page in the window's pixels.
page_x() { awk -v l="$PAGE_LEFT" -v w="$PAGE_WIDTH" -v u="$1" 'BEGIN { printf "%d", l + u * w / 190 }'; }
page_y() { awk -v t="$PAGE_TOP" -v h="$PAGE_HEIGHT" -v u="$1" 'BEGIN { printf "%d", t + u * h / 280 }'; }

# clinic_page_shows WINDOW: waits up to 10 s for the patient's page: its identity code, the
# record's value drawn from x 45 on the line at y 24, where a page without the patient is
# blank; and the first filling's bar in the Oswestry chart (its box at (10, 80), 56 x 52): the
# light grey inside slot 1 (x 22.5-26.4) just above the plot's bottom (y 121.6), below its
# lowest grid line (y 115.4) - white without a score of at least 16 %.
clinic_page_shows() {
    local shot=$E2E_WORK/page.ppm i x y ink= bar=
    for ((i = 0; i < 20; i++)); do
        clinic_page "$1" "$shot"
        if [ "$PAGE_WIDTH" -gt 400 ] && [ "$PAGE_HEIGHT" -gt 300 ]; then
            x=$(page_x 45) y=$(page_y 23.5)
            ink=$(e2e_ink "$shot" "$x" "$y" $(( $(page_x 95) - x )) $(( $(page_y 28) - y )))
            bar=$(e2e_colour "$shot" "$(page_x 24.5)" "$(page_y 119)")
            [ "$ink" -ge 1 ] && [ "$bar" = c0c0c0 ] && return 0
        fi
        sleep 0.5
    done
    e2e_fail "the patient's page (${PAGE_WIDTH}x$PAGE_HEIGHT) does not show the patient: identity code's ink ${ink:-none}, first Oswestry bar ${bar:-none}"
}

# clinic_pain_page WINDOW: from the start menu, the patients' list and the patient's
# disposition (with its form), the entry "Kipupiirrokset" (the list of the patient's drawings)
# and its first row: the page "Kipukuvat" of that drawing with its companion of the same day,
# the front and the back figures as large as on the pen (68 x 170 units at (20, 42) and
# (100, 42)). Both figures must show their marks where the patient put them
# (clinic_page_mark; a figure without a mark is blank there); Escape then closes the page and
# the list, and the form's Escape the form and the disposition.
clinic_pain_page() {
    local shot=$E2E_WORK/pain-page.ppm i
    clinic_menu "$1" 0
    e2e_keys "$1" Return
    sleep 0.5
    clinic_menu "$1" 6
    sleep 0.5
    e2e_keys "$1" Return
    for ((i = 0; i < 20; i++)); do
        sleep 0.5
        clinic_page "$1" "$shot"
        [ "$PAGE_WIDTH" -gt 400 ] && [ "$PAGE_HEIGHT" -gt 300 ] \
            && [ "$(clinic_page_ink "$shot" $(( 20 + PEN_FRONT_MARK[0] )) $(( 42 + PEN_FRONT_MARK[1] )))" -ge 20 ] && break
    done
    clinic_page_mark "$shot" $(( 20 + PEN_FRONT_MARK[0] )) $(( 42 + PEN_FRONT_MARK[1] )) "the front figure's mark"
    clinic_page_mark "$shot" $(( 100 + PEN_BACK_MARK[0] )) $(( 42 + PEN_BACK_MARK[1] )) "the back figure's mark"
    e2e_keys "$1" Escape Escape
    e2e_click "$1" 800 520
    e2e_keys "$1" Escape
}

# clinic_page_ink FILE X Y: the ink (per mille) of the 4 x 6 units around the page's point (X, Y).
clinic_page_ink() {
    local x y
    x=$(page_x $(( $2 - 2 ))) y=$(page_y $(( $3 - 3 )))
    e2e_ink "$1" "$x" "$y" $(( $(page_x $(( $2 + 2 ))) - x )) $(( $(page_y $(( $3 + 3 ))) - y ))
}

# clinic_page_mark FILE X Y WHAT: fails unless a mark's black shows around (X, Y) units.
clinic_page_mark() {
    local ink
    ink=$(clinic_page_ink "$1" "$2" "$3")
    [ "${ink:-0}" -ge 20 ] || e2e_fail "$4: no mark at ($2, $3) on the page \"Kipukuvat\" (ink ${ink:-none})"
}

# clinic_quit WINDOW: the menu's last entry and its question; the clinic must end with 0.
clinic_quit() {
    local box status
    clinic_menu "$1" 11
    box=$(e2e_window "Quitting the program")
    e2e_keys "$box" Return
    status=$(e2e_exits 15)
    [ "$status" -eq 0 ] || e2e_fail "the clinic ended with status $status"
}

# clinic_detail DIR ID: the stored details of the patient whose identity code is ID in the
# clinic installation DIR, as UTF-8 text in CLINIC_DETAIL (the record names its detail file).
clinic_detail() {
    local dir=$1 plain=$E2E_WORK/detail-$2.txt file
    "$E2E_TOOL" descramble --name potilaat "$dir/data/potilaat" "$E2E_WORK/potilaat.txt" >/dev/null \
        || e2e_fail "the clinic's patients were not saved"
    file=$(iconv -f ISO-8859-1 -t UTF-8 "$E2E_WORK/potilaat.txt" | awk -v id="$2" '
        /^asiakas \{/ { file = ""; found = 0 }
        /datatextfile=/ { split($0, part, "\""); file = part[2] }
        index($0, "henkilötunnus=\"" id "\"") { found = 1 }
        /^}/ && found && file != "" { print file; exit }')
    [ -n "$file" ] || e2e_fail "no patient $2 with a detail file at the clinic"
    "$E2E_TOOL" descramble "$dir/${file//\\//}" "$plain" >/dev/null || e2e_fail "no detail file $file"
    CLINIC_DETAIL=$(iconv -f ISO-8859-1 -t UTF-8 "$plain")
}

# summary_mean TEXT QUESTIONNAIRE: the first filling's mean in the patient summary
# ("yhteenvetokysely") of a patient's details.
summary_mean() {
    awk -v q="$2" '/yhteenvetokysely \{/ { inside = 1 }
                   inside && index($0, q "=\"") { split($0, part, "\""); print part[2]; exit }' <<<"$1"
}
