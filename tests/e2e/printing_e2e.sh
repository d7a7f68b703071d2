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
e2e_need xdotool pdftoppm pdfinfo pamcut pnmnoraw
e2e_begin
e2e_layout demo
demo=$E2E_WORK/demo
fixture=$E2E_BUILD/tests/print_page_fixture
[ -x "$fixture" ] || e2e_fail "the page printer $fixture is not built"
DPI=100

# box FILE THRESHOLD [X Y W H]: the bounding box "left top right bottom" of the pixels darker
# than THRESHOLD (0-255) in the region (the whole page by default), or "none".
box() {
  local file=$1 limit=$2 x=${3:-0} y=${4:-0} args=()
  args=(-left "$x" -top "$y")
  [ $# -ge 6 ] && args+=(-width "$5" -height "$6")
  pamcut "${args[@]}" "$file" 2>/dev/null | pnmnoraw 2>/dev/null | awk -v ox="$x" -v oy="$y" -v limit="$limit" '
    NR == 1 { next } NR == 2 { w = $1; next } NR == 3 { next }
    { for (i = 1; i <= NF; i++) {
        if ($i < limit) { px = n % w; py = int(n / w)
          if (!seen || px < l) l = px; if (!seen || px > r) r = px
          if (!seen || py < t) t = py; if (!seen || py > b) b = py; seen = 1 }
        n++ } }
    END { if (seen) print l + ox, t + oy, r + ox + 1, b + oy + 1; else print "none" }'
}

# near A B TOLERANCE: whether two numbers differ by at most TOLERANCE.
near() { local d=$(( $1 - $2 )); [ "${d#-}" -le "$3" ]; }

# render PDF NAME: checks that the PDF has one page and renders it at $DPI dpi as NAME-1.pgm.
render() {
  local pages
  pages=$(pdfinfo "$1" 2>/dev/null | awk '/^Pages:/ { print $2 }')
  [ "$pages" = 1 ] || e2e_fail "$1 has ${pages:-no} pages, not one"
  pdftoppm -r "$DPI" -gray "$1" "$E2E_WORK/$2" || e2e_fail "pdftoppm could not render $1"
  echo "$E2E_WORK/$2-1.pgm"
}

# check_page PDF: the fixture page's corner mark, title and bars where it drew them.
check_page() {
  local page mark left top mm
  page=$(render "$1" page)
  mark=$(box "$page" 128 0 0 200 200)
  [ "$mark" != none ] || e2e_fail "the page's corner mark is missing in $1"
  read -r left top _ _ <<<"$mark"
  mm() { echo $(( ($1 * DPI * 10 + 127) / 254 )); }  # whole millimetres to pixels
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

# check_screen PDF: the screen print's page: the date stamp at the top left, and under it
# the whole screen, fitted to the printable width, a quarter of (width - height) lower.
check_screen() {
  local page stamp picture sl st sr sb pl pt pr pb width
  page=$(render "$1" screen)
  stamp=$(box "$page" 128 0 0 400 60)
  [ "$stamp" != none ] || e2e_fail "no date stamp at the top of the screen print"
  read -r sl st sr sb <<<"$stamp"
  # The picture: what is not white below the stamp.
  picture=$(box "$page" 250 0 $(( sb + 4 )))
  [ "$picture" != none ] || e2e_fail "no screen picture on the screen print"
  read -r pl pt pr pb <<<"$picture"
  width=$(( pr - pl ))
  near "$sl" "$pl" 3 || e2e_fail "the stamp starts at x $sl, the picture at $pl"
  near $(( pb - pt )) $(( width * 768 / 1024 )) 3 || e2e_fail "the picture is $width x $(( pb - pt )), not in the screen's proportions"
  # The stamp's cell starts at the printable area's top; its ink a little lower.
  near $(( pt - st )) $(( (width - width * 768 / 1024) / 4 )) 6 \
    || e2e_fail "the picture starts $(( pt - st )) pixels below the stamp, not a quarter of (width - height)"
  [ $(( sr - sl )) -lt $(( width / 2 )) ] || e2e_fail "the stamp is $(( sr - sl )) pixels wide: more than a date and a time"
  # The start menu's entries, where the screen showed them, are on the paper.
  local x y
  read -r x y <<<"$(xdotool getwindowgeometry --shell "$frame" | awk -F= '/^X=/ { x = $2 } /^Y=/ { y = $2 } END { print x, y }')"
  e2e_expect_ink "$page" $(( pl + (x + 200) * width / 1024 )) $(( pt + (y + 90) * width / 1024 )) \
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
if ! command -v cupsd >/dev/null || ! command -v lpadmin >/dev/null; then
  echo "SKIP: the PDF printing passed; cupsd and lpadmin are not installed for the CUPS half"
  exit "$E2E_SKIP"
fi
cups=$E2E_WORK/cups
# The backend runs as the spooler's user: it needs a way through to the output directory.
chmod 711 "$E2E_WORK"
mkdir -p "$cups"/{conf,spool,cache,state,log,tmp,bin/backend,out}
chmod 755 "$cups"
chmod 1777 "$cups/out" "$cups/tmp"
for d in filter daemon notifier cgi-bin monitor driver; do
  [ -e "/usr/lib/cups/$d" ] && ln -s "/usr/lib/cups/$d" "$cups/bin/$d"
done
cat >"$cups/bin/backend/tofile" <<'EOF'
#!/bin/sh
# Writes each job's document to <directory>/job-<id>.pdf, the directory named by the
# device URI (tofile:/directory).
[ $# -eq 0 ] && { echo 'file tofile "Unknown" "Jobs written to files"'; exit 0; }
out=${DEVICE_URI#tofile:}/job-$1
if [ $# -ge 6 ]; then cat "$6"; else cat; fi >"$out.part" && mv "$out.part" "$out.pdf"
EOF
chmod 755 "$cups/bin/backend/tofile"
cat >"$cups/conf/cups-files.conf" <<EOF
ServerRoot $cups/conf
ServerBin $cups/bin
RequestRoot $cups/spool
CacheDir $cups/cache
StateDir $cups/state
TempDir $cups/tmp
AccessLog $cups/log/access_log
ErrorLog $cups/log/error_log
PageLog $cups/log/page_log
EOF
cat >"$cups/conf/cupsd.conf" <<EOF
Listen $cups/cups.sock
LogLevel info
Browsing No
WebInterface No
DefaultAuthType None
<Location />
  Order allow,deny
  Allow all
</Location>
<Policy default>
  <Limit All>
    Order allow,deny
    Allow all
  </Limit>
</Policy>
EOF
cupsd -f -c "$cups/conf/cupsd.conf" -s "$cups/conf/cups-files.conf" >"$E2E_WORK/cupsd.out" 2>&1 &
E2E_PIDS+=($!)
export CUPS_SERVER=$cups/cups.sock
running=
for ((i = 0; i < 100; i++)); do
  lpstat -r 2>/dev/null | grep -q "is running" && { running=1; break; }
  kill -0 "${E2E_PIDS[-1]}" 2>/dev/null || break
  sleep 0.1
done
if [ -z "$running" ]; then
  echo "SKIP: the PDF printing passed; cupsd cannot run here: $(tail -n 3 "$E2E_WORK/cupsd.out" "$cups/log/error_log" 2>/dev/null)"
  exit "$E2E_SKIP"
fi
lpadmin -p taskora-test -E -v "tofile:$cups/out" -m raw >"$E2E_WORK/lpadmin.out" 2>&1 \
  || e2e_fail "lpadmin could not add the queue: $(cat "$E2E_WORK/lpadmin.out")"
lpadmin -d taskora-test || e2e_fail "lpadmin could not make the queue the default"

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
