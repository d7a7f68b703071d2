#!/usr/bin/env bash
# Printing as a user meets it, on real printers: F7 in the workbench's start menu prints the
# whole screen, and a print page goes through the print run with its abort dialog. Both are
# printed first to PDF files (the profile names a PDF printer; no CUPS is reachable), then to
# a private CUPS server of this test (its own configuration, spool and socket; a queue whose
# backend writes each job to a file), with the profile naming no printer so that the
# system's default queue is used. Every output is rendered with poppler's pdftoppm and
# measured: the pages exist, and the screen picture, the date stamp, the page's bars and its
# title are where the page puts them. Where cupsd cannot run, the CUPS half is skipped.
source "$(dirname "$0")/lib/desktop.sh"
source "$(dirname "$0")/lib/paper.sh"
e2e_need xdotool pdftoppm pdfinfo pamcut pnmnoraw
e2e_begin
e2e_layout demo
demo=$E2E_WORK/demo
fixture=$E2E_BUILD/tests/print_page_fixture
[ -x "$fixture" ] || e2e_fail "the page printer $fixture is not built"

# check_page PDF: the fixture page's corner mark, title and bars where it drew them.
check_page() {
  local page mark left top mm
  paper_render "$1" page
  page=$PAPER_PAGE
  mark=$(paper_box "$page" 128 0 0 200 200)
  [ "$mark" != none ] || e2e_fail "the page's corner mark is missing in $1"
  read -r left top _ _ <<<"$mark"
  mm() { echo $(( ($1 * PAPER_DPI * 10 + 127) / 254 )); }  # whole millimetres to pixels
  e2e_expect_ink "$page" "$left" "$top" "$(mm 4)" "$(mm 4)" 900 "the corner mark"
  e2e_expect_ink "$page" $(( left + $(mm 20) )) $(( top + $(mm 20) )) "$(mm 50)" "$(mm 8)" 50 "the title"
  local i x heights=(40 80 60)
  for i in 0 1 2; do
    x=$(( left + $(mm $(( 31 + 30 * i ))) ))
    e2e_expect_ink "$page" "$x" $(( top + $(mm $(( 151 - heights[i] ))) )) "$(mm 13)" "$(mm $(( heights[i] - 2 )))" 950 "bar $((i + 1))"
    e2e_expect_ink "$page" "$x" $(( top + $(mm 60) )) "$(mm 13)" "$(mm $(( 88 - heights[i] )))" 0 "the room above bar $((i + 1))"
  done
  e2e_expect_ink "$page" $(( left + $(mm 46) )) $(( top + $(mm 75) )) "$(mm 13)" "$(mm 74)" 0 "the gap between bars 1 and 2"
}

# check_screen PDF: the screen print's page (paper_check_screen), and the start menu's
# entries on it where the screen showed them.
check_screen() {
  local pl pt pr width x y
  paper_check_screen "$1"
  read -r pl pt pr _ <<<"$PAPER_PICTURE"
  width=$(( pr - pl ))
  read -r x y <<<"$(xdotool getwindowgeometry --shell "$frame" | awk -F= '/^X=/ { x = $2 } /^Y=/ { y = $2 } END { print x, y }')"
  e2e_expect_ink "$E2E_WORK/screen-1.pgm" $(( pl + (x + 200) * width / 1024 )) $(( pt + (y + 90) * width / 1024 )) \
    $(( 360 * width / 1024 )) $(( 530 * width / 1024 )) 5 "the start menu on the screen print"
}

# print_screen: F7 in the workbench's start menu; waits until FILE-GLOB names a file.
print_screen() {
  local i
  e2e_keys "$frame" F7
  for ((i = 0; i < 300; i++)); do
    compgen -G "$1" >/dev/null && { sleep 0.5; return 0; }
    sleep 0.1
  done
  e2e_fail "F7 printed nothing to $1"
}

e2e_display

# --- To PDF files, without CUPS ---
export CUPS_SERVER=$E2E_WORK/no-cups.sock
printf '[windows]\ndevice=PDF,PDF,%s\n' "$E2E_WORK/screen.pdf" >"$TASKORA_PROFILE"
e2e_start "$demo/zelva" "$demo/taskora"
frame=$(e2e_window Zelvanomatics 20)
sleep 1
print_screen "$E2E_WORK/screen.pdf"
check_screen "$E2E_WORK/screen.pdf"
printf '[windows]\ndevice=PDF,PDF,%s\n' "$E2E_WORK/page.pdf" >"$TASKORA_PROFILE"
timeout 60 "$fixture" >"$E2E_WORK/fixture.out" 2>&1 || e2e_fail "the page was not printed to the PDF file"
check_page "$E2E_WORK/page.pdf"
kill "${E2E_PIDS[-1]}" 2>/dev/null
wait "${E2E_PIDS[-1]}" 2>/dev/null

# --- To a queue of a private CUPS server ---
paper_start_cups
cups=$E2E_WORK/cups

# The profile names no printer: the system's default queue prints.
printf '[windows]\ndevice=\n' >"$TASKORA_PROFILE"
e2e_start "$demo/zelva" "$demo/taskora"
frame=$(e2e_window Zelvanomatics 20)
sleep 1
print_screen "$cups/out/job-*.pdf"
check_screen "$(ls "$cups"/out/job-*.pdf | head -n 1)"
rm -f "$cups"/out/job-*.pdf
timeout 60 "$fixture" >"$E2E_WORK/fixture.out" 2>&1 || e2e_fail "the page was not printed on the CUPS queue"
for ((i = 0; i < 300; i++)); do compgen -G "$cups/out/job-*.pdf" >/dev/null && break; sleep 0.1; done
compgen -G "$cups/out/job-*.pdf" >/dev/null || e2e_fail "the CUPS queue wrote no page: $(tail -n 5 "$cups/log/error_log")"
sleep 0.5
check_page "$(ls "$cups"/out/job-*.pdf | head -n 1)"
lpstat -W completed -o taskora-test | grep -q . || e2e_fail "the queue shows no completed job"
echo "printing end-to-end: ok"
