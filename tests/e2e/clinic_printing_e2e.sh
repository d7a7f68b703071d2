#!/usr/bin/env bash
# The clinic's patient page on paper, as a user prints it. A patient with three Oswestry
# fillings (50, 30 and 10) and one of the back's Million questionnaire (70) is in the
# patients' file. The user logs in, opens the patient from the list, starts "Potilastuloste"
# in the patient's disposition (the summary is made first), prints the page with Print Screen
# (the print run with its abort dialog) and then the whole screen with F7: first to PDF
# files, then to a queue of a private CUPS server, the profile naming no printer. Every output
# is rendered with pdftoppm and measured: the three chart frames where the page puts them
# (the page's unit found from them, the same across and down: the page keeps its
# proportions on paper), the bars of the scores in their slots with their heights and the
# stock greys, the texts and the table's cells where the page puts them and nothing in the
# cells of fillings that are not there; the screen print is the screen with the page on it.
source "$(dirname "$0")/lib/desktop.sh"
source "$(dirname "$0")/lib/paper.sh"
e2e_need xdotool pdftoppm pdfinfo pamcut pnmnoraw pamscale pamarith iconv
e2e_begin
e2e_layout demo clinic
demo=$E2E_WORK/demo
clinic=$demo/clinic
code="Kissa-kävelee-7"
printf '%s\n' "$code" | "$E2E_TOOL" user add "$clinic/environ" anna >"$E2E_WORK/user.out" 2>&1 \
  || e2e_fail "taskora-tool user add: $(cat "$E2E_WORK/user.out")"

# The patients' file as the clinic keeps it: Latin-1 definition text, scrambled.
filling() {  # NAME DAY VALUE ITEM...: a filling whose items all score VALUE
  local name=$1 day=$2 value=$3 item
  shift 3
  printf ' %s {\n  kyselypäivä = "%s"\n' "$name" "$day"
  for item in "$@"; do printf '  %s = "%s"\n' "$item" "$value"; done
  printf ' }\n'
}
oswestry_items=(osio1 osio2 osio3 osio4 osio5 osio6 osio7 osio8 osio9 osio10)
{
  printf 'asiakas {\n henkilötunnus = "131052-308T"\n sukunimi = "Virtanen"\n etunimi = "Maija"\n'
  printf ' ryhmä = "Selkäkoulu"\n tulopäivä = "2.1.1995"\n'
  filling oswestrykysely 2.1.1995 50 "${oswestry_items[@]}" indeksi
  filling oswestrykysely 9.1.1995 30 "${oswestry_items[@]}" indeksi
  filling oswestrykysely 16.1.1995 10 "${oswestry_items[@]}" indeksi
  filling selkämillion 2.1.1995 70 kipu uni
  printf '}\n'
} | iconv -f UTF-8 -t ISO-8859-1 >"$E2E_WORK/potilaat.txt"
mkdir -p "$clinic/data"
"$E2E_TOOL" scramble --name potilaat "$E2E_WORK/potilaat.txt" "$clinic/data/potilaat" >"$E2E_WORK/scramble.out" 2>&1 \
  || e2e_fail "the patients' file could not be written"

# open_page: starts the clinic, logs in, opens the patient's list (the start menu's first
# entry) and the patient (Return: the patient's disposition, with the form of the basic
# data over it), and starts "Potilastuloste" in the disposition with a double click: the
# page window "Potilas" opens in front, with the keys.
open_page() {
  e2e_start "$clinic" "$demo/taskora"
  frame=$(e2e_window "Selkäklinikka" 20)
  e2e_type "$frame" "anna"
  e2e_keys "$frame" Tab
  e2e_type "$frame" "$code"
  e2e_keys "$frame" F12
  # The logos drawn during the set-up stay above the windows for a few seconds.
  sleep 3.5
  e2e_keys "$frame" Return
  e2e_keys "$frame" Return
  await_ink 776 110 100 12 "the patient's arrival day in the form of the basic data"
  e2e_click "$frame" 265 183 1 2
  await_ink 180 290 200 10 "the first chart's frame on the page window"
}

# await_ink X Y W H WHAT: waits up to 15 s until the screen shows ink in the rectangle.
await_ink() {
  local i
  for ((i = 0; i < 30; i++)); do
    E2E_SETTLE=0 e2e_shot "$frame" "$E2E_WORK/await.ppm"
    [ "$(e2e_ink "$E2E_WORK/await.ppm" "$1" "$2" "$3" "$4")" -ge 10 ] && return 0
    sleep 0.5
  done
  e2e_fail "$5 did not show"
}

# print_both OUT-GLOB NAME: Print Screen prints the page, F7 the screen (shot just before, as
# $E2E_WORK/NAME-shot.ppm); each output is waited for and moved to $E2E_WORK/NAME-page.pdf
# and $E2E_WORK/NAME-screen.pdf.
print_both() {
  e2e_keys "$frame" Print
  paper_wait "$1"
  mv "$PAPER_FILE" "$E2E_WORK/$2-page.pdf"
  xwd -silent -root | xwdtopnm >"$E2E_WORK/$2-shot.ppm" 2>/dev/null || e2e_fail "no screenshot"
  e2e_keys "$frame" F7
  paper_wait "$1"
  mv "$PAPER_FILE" "$E2E_WORK/$2-screen.pdf"
}

# Page units to the rendered page's pixels, once check_page has found the unit.
px() { awk -v u="$1" -v o="$OX" -v s="$UNIT" 'BEGIN { printf "%d\n", o + u * s + 0.5 }'; }
py() { awk -v u="$1" -v o="$OY" -v s="$UNIT" 'BEGIN { printf "%d\n", o + u * s + 0.5 }'; }
# Ink of the text at (X, Y) units: the box of the dark pixels in the region X0 Y0 X1 Y1 (units)
# starts at x X and within a line's top part below y Y.
expect_text() {
  local what=$1 x=$2 y=$3 found l t
  found=$(paper_box "$page" 160 "$(px "$4")" "$(py "$5")" $(( $(px "$6") - $(px "$4") )) $(( $(py "$7") - $(py "$5") )))
  [ "$found" != none ] || e2e_fail "$what: nothing printed near ($x, $y)"
  read -r l t _ _ <<<"$found"
  paper_near "$l" "$(px "$x")" 3 || e2e_fail "$what starts at x $l, not at $(px "$x") (x $x)"
  [ "$t" -ge $(( $(py "$y") - 2 )) ] && [ "$t" -le "$(py "$(awk -v y="$y" 'BEGIN { print y + 1.5 }')")" ] \
    || e2e_fail "$what starts at y $t, not on its line at $(py "$y") (y $y)"
}
expect_blank() {  # WHAT X0 Y0 X1 Y1 (units)
  local found
  found=$(paper_box "$page" 160 "$(px "$2")" "$(py "$3")" $(( $(px "$4") - $(px "$2") )) $(( $(py "$5") - $(py "$3") )))
  [ "$found" = none ] || e2e_fail "$1: expected nothing printed, found ink at $found"
}

# check_bars X VALUE...: the bars of the chart whose box starts at x X (y 80, 56 x 52 units;
# slots 1-6 from x + 0.2 W, 0.7 W wide; the y axis from 0 to 100): each in the middle 60 % of
# its slot, standing on the plot's bottom as high as 0.6 H x value / 100, in the stock greys
# light grey, grey, dark grey; no more bars than values.
check_bars() {
  local x=$1 w=56 h=52 y=80 p=0 v expected runs bottom centre top grey greys=(192 128 64)
  shift
  bottom=$(py "$(awk -v y=$y -v h=$h 'BEGIN { print y + 0.8 * h }')")
  runs=$(paper_runs "$page" "$(py "$(awk -v y=$y -v h=$h 'BEGIN { print y + 0.77 * h }')")" \
    $(( $(px "$(awk -v x="$x" -v w=$w 'BEGIN { print x + 0.2 * w }')") + 2 )) \
    $(( $(px "$(awk -v x="$x" -v w=$w 'BEGIN { print x + 0.9 * w }')") - 2 )) 230 4)
  [ "$(grep -c . <<<"$runs")" -eq $# ] || e2e_fail "the chart at x $x shows $(grep -c . <<<"$runs") bars, not $#: $runs"
  for v in "$@"; do
    read -r l r <<<"$(sed -n "$(( p + 1 ))p" <<<"$runs")"
    expected=$(awk -v x="$x" -v w=$w -v r=$(( p + 1 )) 'BEGIN { print x + 0.2 * w + 0.7 * w * (r - 0.8) / 6, x + 0.2 * w + 0.7 * w * (r - 0.2) / 6 }')
    paper_near "$l" "$(px "${expected% *}")" 3 && paper_near "$r" "$(px "${expected#* }")" 3 \
      || e2e_fail "bar $(( p + 1 )) of the chart at x $x spans x $l-$r, not $(px "${expected% *}")-$(px "${expected#* }")"
    centre=$(( (l + r) / 2 ))
    top=$(paper_top "$page" "$centre" $(( bottom - 2 )) 240)
    expected=$(py "$(awk -v y=$y -v h=$h -v v="$v" 'BEGIN { print y + 0.8 * h - 0.6 * h * v / 100 }')")
    paper_near "$top" "$expected" 3 || e2e_fail "bar $(( p + 1 )) of the chart at x $x (value $v) rises to y $top, not $expected"
    grey=$(paper_grey "$page" "$centre" $(( top + (bottom - top) / 2 )))
    paper_near "$grey" "${greys[p]}" 40 || e2e_fail "bar $(( p + 1 )) of the chart at x $x is grey $grey, not ${greys[p]}"
    p=$(( p + 1 ))
  done
}

# check_page PDF: the patient's page as the edition's page definition places it.
check_page() {
  local row left right top bottom
  paper_render "$1" patient
  page=$PAPER_PAGE
  # A row through the charts meets the first frame's left side (x 10) first and the third
  # frame's right side (x 182) last; the first frame's left side runs from y 80 to 132.
  row=$(( $(pamfile "$page" | awk '{ print $(NF - 2) }') * 2 / 5 ))
  read -r left _ right _ <<<"$(paper_box "$page" 230 0 "$row" "$(pamfile "$page" | awk '{ print $(NF - 4) }')" 1)"
  [ -n "$right" ] || e2e_fail "no charts across the page at y $row"
  top=$(paper_top "$page" "$left" "$row" 230)
  # The bottom edge: the column's run of dark pixels down from the row.
  bottom=$(pamcut -left "$left" -top "$row" -width 1 "$page" | pnmnoraw | awk 'NR > 3 { for (i = 1; i <= NF; i++) v[n++] = $i }
    END { for (p = 0; p < n && v[p] < 230; p++) {} print p }')
  bottom=$(( row + bottom ))
  UNIT=$(awk -v l="$left" -v r="$right" 'BEGIN { print (r - l) / 172 }')
  local down
  down=$(awk -v t="$top" -v b="$bottom" 'BEGIN { print (b - t) / 52 }')
  awk -v a="$UNIT" -v b="$down" 'BEGIN { exit !(a > 0 && (a - b) / a < 0.02 && (b - a) / a < 0.02) }' \
    || e2e_fail "the page is not in its proportions: $UNIT pixels a unit across, $down down"
  OX=$(awk -v l="$left" -v u="$UNIT" 'BEGIN { print l - 10 * u }')
  OY=$(awk -v t="$top" -v u="$UNIT" 'BEGIN { print t - 80 * u }')
  [ "$(px 190)" -le "$(pamfile "$page" | awk '{ print $(NF - 4) }')" ] || e2e_fail "the page is wider than the paper"
  local f
  for f in 68 126; do
    [ "$(paper_box "$page" 230 $(( $(px $f) - 3 )) "$(py 106)" 7 1)" != none ] || e2e_fail "no chart frame at x $f"
  done

  check_bars 10 50 30 10
  check_bars 68 70
  check_bars 126

  # The texts: each starts where its area puts it, on its line.
  expect_text "the page's title" 10 8 5 5 120 14
  expect_text "the patient's name" 10 18 5 16 95 22
  expect_text "the identity number" 45 24 40 23 95 28.5
  expect_text "the last Oswestry index" 100 24 96 23 190 28.5
  # The table: the Oswestry row's second and third cells (columns of (190 - 45) / 6 units from
  # x 45) on the row under the table's title; nothing in the cells of fillings not made.
  local cells
  cells=$(paper_box "$page" 160 "$(px 68)" "$(py 53)" $(( $(px 117) - $(px 68) )) $(( $(py 68) - $(py 53) )))
  [ "$cells" != none ] || e2e_fail "the table's Oswestry row shows no change cells"
  read -r left top _ bottom <<<"$cells"
  paper_near "$left" "$(px 69.17)" 3 || e2e_fail "the table's second cell starts at x $left, not $(px 69.17)"
  [ "$top" -gt "$(py 55)" ] || e2e_fail "the table's first row is on the title's line (y $top)"
  expect_text "the third cell" 93.33 "$(awk -v t="$top" -v o="$OY" -v u="$UNIT" 'BEGIN { print (t - o) / u - 0.5 }')" 92 53 117 68
  expect_blank "the cells after the third filling" 117 53 190 "$(awk -v b="$bottom" -v o="$OY" -v u="$UNIT" 'BEGIN { print (b - o) / u }')"
  # The lines that open the questionnaires' lists, each on a line of its own.
  expect_text "the Oswestry fillings' line" 10 259 5 258 100 264
  expect_text "the back's Million fillings' line" 10 265 5 264 100 270
  expect_text "the neck's Million fillings' line" 10 271 5 270 100 277
  # The body figures within their areas (30, 146) and (110, 146), 50 x 110 units.
  local figure l t r b
  for figure in 30 110; do
    read -r l t r b <<<"$(paper_box "$page" 160 "$(px $(( figure - 8 )))" "$(py 145)" $(( $(px 66) - $(px 0) )) $(( $(py 257.5) - $(py 145) )))"
    [ -n "$b" ] || e2e_fail "no body figure at x $figure"
    [ "$l" -ge $(( $(px $figure) - 2 )) ] && [ "$r" -le $(( $(px $(( figure + 50 ))) + 2 )) ] \
      && [ "$t" -ge $(( $(py 146) - 2 )) ] && [ "$b" -le $(( $(py 256) + 2 )) ] \
      || e2e_fail "the figure at x $figure is drawn at $l $t $r $b, outside its area"
    [ $(( r - l )) -gt $(( ($(px 50) - $(px 0)) / 2 )) ] || e2e_fail "the figure at x $figure is only $(( r - l )) pixels wide"
  done
}

e2e_display

# --- To PDF files, without CUPS ---
export CUPS_SERVER=$E2E_WORK/no-cups.sock
printf '[windows]\ndevice=PDF,PDF,%s\n' "$E2E_WORK/out.pdf" >"$TASKORA_PROFILE"
open_page
print_both "$E2E_WORK/out.pdf" pdf
check_page "$E2E_WORK/pdf-page.pdf"
paper_check_screen "$E2E_WORK/pdf-screen.pdf" "$E2E_WORK/pdf-shot.ppm"
kill "${E2E_PIDS[-1]}" 2>/dev/null
wait "${E2E_PIDS[-1]}" 2>/dev/null

# --- To the default queue of a private CUPS server ---
paper_start_cups
printf '[windows]\ndevice=\n' >"$TASKORA_PROFILE"
open_page
print_both "$PAPER_CUPS_OUT/job-*.pdf" cups
check_page "$E2E_WORK/cups-page.pdf"
paper_check_screen "$E2E_WORK/cups-screen.pdf" "$E2E_WORK/cups-shot.ppm"
[ "$(lpstat -W completed -o taskora-test | grep -c .)" -eq 2 ] || e2e_fail "the queue does not show the two jobs completed"
echo "clinic printing end-to-end: ok"
