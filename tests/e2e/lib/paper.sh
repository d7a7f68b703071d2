# Paper as the printing end-to-end tests measure it: the printed PDF files rendered with
# poppler's pdftoppm into grey images, the boxes and runs of their dark pixels, the screen
# print's page, and a private CUPS server whose queue writes every job to a file. Sourced
# after desktop.sh.
#
#   paper_render "$pdf" NAME                # its one page at $PAPER_DPI dpi: the PGM file $PAPER_PAGE
#   paper_box "$page" 128 [X Y W H]         # "left top right bottom" of the dark pixels, or "none"
#   paper_runs "$page" Y X0 X1 200 4        # "left right" of each dark run of a row, one a line
#   paper_wait "$E2E_WORK/out*.pdf"         # the first whole PDF file the glob names: $PAPER_FILE
#   paper_check_screen "$pdf" [SHOT]        # the screen print's stamp and picture
#   paper_start_cups                        # a private CUPS server; its jobs in $PAPER_CUPS_OUT

PAPER_DPI=${PAPER_DPI:-100}

# paper_box FILE THRESHOLD [X Y W H]: the bounding box "left top right bottom" (right and
# bottom exclusive) of the pixels darker than THRESHOLD (0-255) in the region (the whole page
# by default), or "none".
paper_box() {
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

# paper_runs FILE Y X0 X1 THRESHOLD MINWIDTH: the runs of pixels darker than THRESHOLD on row
# Y between X0 and X1 (exclusive) that are at least MINWIDTH wide, as "left right" lines.
paper_runs() {
  pamcut -left "$3" -top "$2" -width $(( $4 - $3 )) -height 1 "$1" 2>/dev/null | pnmnoraw 2>/dev/null \
    | awk -v ox="$3" -v limit="$5" -v min="$6" '
      NR <= 3 { next }
      { for (i = 1; i <= NF; i++) v[n++] = $i }
      END {
        for (p = 0; p <= n; p++) {
          dark = p < n && v[p] < limit
          if (dark && start == "") start = p
          if (!dark && start != "") { if (p - start >= min) print start + ox, p + ox; start = "" }
        } }'
}

# paper_top FILE X Y THRESHOLD: from (X, Y) upwards, the highest row of the unbroken run of
# pixels darker than THRESHOLD in column X (Y itself when it is not dark: then Y + 1).
paper_top() {
  pamcut -left "$2" -top 0 -width 1 -height $(( $3 + 1 )) "$1" 2>/dev/null | pnmnoraw 2>/dev/null \
    | awk -v limit="$4" 'NR <= 3 { next } { for (i = 1; i <= NF; i++) v[n++] = $i }
        END { for (p = n - 1; p >= 0 && v[p] < limit; p--) {} print p + 1 }'
}

# paper_grey FILE X Y: the grey value (0-255) of a pixel.
paper_grey() {
  pamcut -left "$2" -top "$3" -width 1 -height 1 "$1" 2>/dev/null | pnmnoraw 2>/dev/null | awk 'NR > 3 { print $1; exit }'
}

# paper_near A B TOLERANCE: whether two numbers differ by at most TOLERANCE.
paper_near() { local d=$(( $1 - $2 )); [ "${d#-}" -le "$3" ]; }

# paper_render PDF NAME: checks that the PDF has one page and renders it at $PAPER_DPI dpi in
# grey as $E2E_WORK/NAME-1.pgm, whose name it leaves in PAPER_PAGE. (Not in a command
# substitution: a failure there would end only the subshell.)
paper_render() {
  local pages
  pages=$(pdfinfo "$1" 2>/dev/null | awk '/^Pages:/ { print $2 }')
  [ "$pages" = 1 ] || e2e_fail "$1 has ${pages:-no} pages, not one"
  pdftoppm -r "$PAPER_DPI" -gray "$1" "$E2E_WORK/$2" || e2e_fail "pdftoppm could not render $1"
  PAPER_PAGE=$E2E_WORK/$2-1.pgm
}

# paper_wait GLOB [SECONDS]: waits (default 30 s) until a file the glob names is a whole PDF
# file (pdfinfo reads it); leaves its name in PAPER_FILE.
paper_wait() {
  local limit=$(( ${2:-30} * 10 )) i f
  for ((i = 0; i < limit; i++)); do
    for f in $1; do
      [ -f "$f" ] && pdfinfo "$f" >/dev/null 2>&1 && { PAPER_FILE=$f; return 0; }
    done
    sleep 0.1
  done
  e2e_fail "nothing was printed to $1"
}

# paper_check_screen PDF [SHOT]: the screen print's page: the date stamp at the top left, and
# under it the whole 1024 x 768 screen fitted to the printable width, a quarter of (width -
# height) lower. With SHOT (a screenshot of the whole screen, taken just before the print)
# the picture must be that screen. Sets PAPER_PICTURE to "left top right bottom".
paper_check_screen() {
  local page stamp picture sl st sr sb pl pt pr pb width height
  paper_render "$1" screen
  page=$PAPER_PAGE
  stamp=$(paper_box "$page" 128 0 0 400 60)
  [ "$stamp" != none ] || e2e_fail "no date stamp at the top of the screen print"
  read -r sl st sr sb <<<"$stamp"
  # The picture: what is not white below the stamp.
  picture=$(paper_box "$page" 250 0 $(( sb + 4 )))
  [ "$picture" != none ] || e2e_fail "no screen picture on the screen print"
  read -r pl pt pr pb <<<"$picture"
  width=$(( pr - pl )) height=$(( pb - pt ))
  paper_near "$sl" "$pl" 3 || e2e_fail "the stamp starts at x $sl, the picture at $pl"
  paper_near "$height" $(( width * 768 / 1024 )) 3 || e2e_fail "the picture is $width x $height, not in the screen's proportions"
  # The stamp's cell starts at the printable area's top; its ink a little lower.
  paper_near $(( pt - st )) $(( (width - width * 768 / 1024) / 4 )) 6 \
    || e2e_fail "the picture starts $(( pt - st )) pixels below the stamp, not a quarter of (width - height)"
  [ $(( sr - sl )) -lt $(( width / 2 )) ] || e2e_fail "the stamp is $(( sr - sl )) pixels wide: more than a date and a time"
  PAPER_PICTURE="$pl $pt $pr $pb"
  [ $# -ge 2 ] || return 0
  # The screen, scaled to the picture, against the picture: the mean grey difference.
  local difference
  ppmtopgm "$2" | pamscale -xsize "$width" -ysize "$height" >"$E2E_WORK/shot-scaled.pgm" 2>/dev/null
  pamcut -left "$pl" -top "$pt" -width "$width" -height "$height" "$page" >"$E2E_WORK/picture.pgm" 2>/dev/null
  difference=$(pamarith -difference "$E2E_WORK/shot-scaled.pgm" "$E2E_WORK/picture.pgm" 2>/dev/null \
    | pamsumm -mean -brief 2>/dev/null | awk '{ printf "%d\n", $1 }')
  [ -n "$difference" ] || e2e_fail "could not compare the screen print with the screen"
  [ "$difference" -le 8 ] || e2e_fail "the screen print differs from the screen by $difference grey levels on average"
}

# paper_start_cups: a private CUPS server of this test (its own configuration, spool and
# socket in $E2E_WORK/cups) with the queue "taskora-test", the default, whose backend writes
# each job to $PAPER_CUPS_OUT/job-<id>.pdf; exports CUPS_SERVER. Skips the rest of the test
# (the printing to PDF files having passed) where cupsd is not installed or cannot run.
paper_start_cups() {
  if ! command -v cupsd >/dev/null || ! command -v lpadmin >/dev/null; then
    echo "SKIP: the printing to PDF files passed; cupsd and lpadmin are not installed for the CUPS half"
    exit "$E2E_SKIP"
  fi
  local cups=$E2E_WORK/cups d i running=
  PAPER_CUPS_OUT=$cups/out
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
  for ((i = 0; i < 100; i++)); do
    lpstat -r 2>/dev/null | grep -q "is running" && { running=1; break; }
    kill -0 "${E2E_PIDS[-1]}" 2>/dev/null || break
    sleep 0.1
  done
  if [ -z "$running" ]; then
    echo "SKIP: the printing to PDF files passed; cupsd cannot run here: $(tail -n 3 "$E2E_WORK/cupsd.out" "$cups/log/error_log" 2>/dev/null)"
    exit "$E2E_SKIP"
  fi
  lpadmin -p taskora-test -E -v "tofile:$PAPER_CUPS_OUT" -m raw >"$E2E_WORK/lpadmin.out" 2>&1 \
    || e2e_fail "lpadmin could not add the queue: $(cat "$E2E_WORK/lpadmin.out")"
  lpadmin -d taskora-test || e2e_fail "lpadmin could not make the queue the default"
}
