#!/usr/bin/env bash
# A surveyor's session: the surveying edition starts with COM1 mapped to one end of a
# pseudo-terminal pair, a simulated total station on the other end sends twenty measured
# points at 9,600 baud, and the point map opened from the start menu shows a marker where
# the view puts each of them. The pointer over a point brings up its info line, a rubber
# band drawn with the left button zooms in on a corner of the plot, and Escape closes the map.
source "$(dirname "$0")/lib/desktop.sh"
e2e_need xdotool socat stty
e2e_begin
e2e_layout demo
demo=$E2E_WORK/demo
station=$(dirname "$0")/lib/total_station.sh

socat pty,raw,echo=0,link="$E2E_WORK/ttyWorkbench" pty,raw,echo=0,link="$E2E_WORK/ttyStation" \
    2>"$E2E_WORK/socat.out" &
E2E_PIDS+=($!)
for _ in $(seq 50); do [ -e "$E2E_WORK/ttyStation" ] && [ -e "$E2E_WORK/ttyWorkbench" ] && break; sleep 0.1; done
[ -e "$E2E_WORK/ttyStation" ] || e2e_fail "socat made no pseudo-terminals"
# The edition's "modeemi" is COM1; the profile maps it to the workbench's end of the line.
printf '[portdevices]\nCOM1=%s\n[ports]\nCOM1:=9600,n,8,1\n' "$E2E_WORK/ttyWorkbench" >"$TASKORA_PROFILE"

# Twenty points on a grid of five columns (easting 2000 ... 2380) and four rows (northing
# 1000 ... 1190), every point type from 1 on.
points=$E2E_WORK/points.txt
for row in 0 1 2 3; do
    for column in 0 1 2 3 4; do
        n=$((row * 5 + column + 1))
        printf '%d %d %d %d 10.%d\n' $((100 + n)) $((n % 11)) $((1000 + 190 * row / 3)) $((2000 + 95 * column)) "$n"
    done
done >"$points"
# The grid's rows at 1000, 1063, 1126, 1190: their extents fix the view.
read -r xLow xHigh < <(awk '{ print $3 }' "$points" | sort -n | sed -n '1p;$p' | paste -sd' ')
read -r yLow yHigh < <(awk '{ print $4 }' "$points" | sort -n | sed -n '1p;$p' | paste -sd' ')

e2e_display
e2e_start "$demo/zelva" "$demo/taskora"
frame=$(e2e_window Zelvanomatics 20)
sleep 1
bash "$station" "$E2E_WORK/ttyStation" "$points" || e2e_fail "the total station could not send"
sleep 1

# "Show the point map" is the sixth entry under "Survey points". The pointer stays off the
# map, so that no info line covers the plot.
xdotool mousemove 5 760
e2e_keys "$frame" Down Down Down Down Down Down Return
e2e_shot "$frame" "$E2E_WORK/map.ppm"
# The map opens over the lower right three fifths of the frame: a point inside its
# left margin, where no marker lies, finds its white client area.
read -r left top right bottom < <(e2e_white_area "$E2E_WORK/map.ppm" 440 330)
[ -n "${bottom:-}" ] || e2e_fail "no white map area at 440,330"
width=$((right - left)) height=$((bottom - top))
[ "$width" -gt 300 ] && [ "$height" -gt 200 ] || e2e_fail "the map area is only ${width}x$height"

# pixels VIEW: each point's marker centre as the map computes it, "x y" a line, for the
# view "hMin hMax vMin vMax" (horizontal: the easting, vertical: the northing).
pixels() {
    awk -v w="$width" -v h="$height" -v l="$left" -v t="$top" -v view="$1" '
        BEGIN { split(view, b, " ") }
        {
            y = $4; x = $3
            if (!(b[1] < y && y < b[2] && b[3] < x && x < b[4])) next
            sx = int((y - b[1]) * w / (b[2] - b[1]) + 0.5)
            sy = int(h - ((x - b[3]) * h / (b[4] - b[3]) + 0.5))
            print l + sx, t + sy
        }' "$points"
}
# markersAt SHOT VIEW: how many of the view's points have ink around their marker centre.
markersAt() {
    local shot=$1 x y found=0
    while read -r x y; do
        [ "$(e2e_ink "$shot" $((x - 3)) $((y - 3)) 7 7)" -ge 40 ] && found=$((found + 1))
    done < <(pixels "$2")
    echo "$found"
}

# The refit view: the extents widened by a tenth on each side.
view=$(awk -v a="$yLow" -v b="$yHigh" -v c="$xLow" -v d="$xHigh" \
    'BEGIN { m = (b - a) * 0.1; n = (d - c) * 0.1; printf "%.10g %.10g %.10g %.10g", a - m, b + m, c - n, d + n }')
[ "$(pixels "$view" | wc -l)" -eq 20 ] || e2e_fail "the view should hold all twenty points"
found=$(markersAt "$E2E_WORK/map.ppm" "$view")
[ "$found" -eq 20 ] || e2e_fail "markers at $found of the twenty places the view puts the points"
# Between the markers the plot is blank.
read -r x1 y1 < <(pixels "$view" | sed -n 1p)
read -r x2 y2 < <(pixels "$view" | sed -n 7p)
e2e_expect_ink "$E2E_WORK/map.ppm" $(((x1 + x2) / 2 - 3)) $(((y1 + y2) / 2 - 3)) 7 7 0 "the space between two points"

# The pointer on the first point: the info line appears at the map's top left.
e2e_expect_ink "$E2E_WORK/map.ppm" "$left" "$top" 300 16 0 "the info line before the pointer moved"
xdotool mousemove --sync --window "$frame" "$x1" "$y1"
sleep 0.2
xdotool mousemove --sync --window "$frame" $((x1 + 1)) "$y1"
e2e_shot "$frame" "$E2E_WORK/info.ppm"
e2e_expect_ink "$E2E_WORK/info.ppm" "$left" "$top" 300 16 5 "the info line of the nearest point"

# A rubber band from the left margin at mid height to the middle of the bottom edge: while
# it is dragged its outline shows; released, it becomes the view.
bx1=$((left + 10)) by1=$((top + height / 2)) bx2=$((left + width / 2)) by2=$((bottom - 10))
xdotool mousemove --sync --window "$frame" "$bx1" "$by1" mousedown 1
sleep 0.1
xdotool mousemove --sync --window "$frame" $(((bx1 + bx2) / 2)) $(((by1 + by2) / 2))
sleep 0.1
xdotool mousemove --sync --window "$frame" "$bx2" "$by2"
e2e_shot "$frame" "$E2E_WORK/band.ppm"
e2e_expect_ink "$E2E_WORK/band.ppm" $((bx1 + 20)) "$by1" 100 1 500 "the rubber band's top edge"
e2e_expect_ink "$E2E_WORK/band.ppm" "$bx1" $((by1 + 20)) 1 100 500 "the rubber band's left edge"
xdotool mouseup 1
sleep 0.3
xdotool mousemove 5 760
e2e_shot "$frame" "$E2E_WORK/zoomed.ppm"
# The band's pixels become the view (the vertical axis grows upwards).
zoomed=$(awk -v v="$view" -v w="$width" -v h="$height" -v l=$((bx1 - left)) -v r=$((bx2 - left)) \
             -v t=$((by1 - top)) -v b=$((by2 - top)) '
    BEGIN {
        split(v, o, " "); hs = w / (o[2] - o[1]); vs = h / (o[4] - o[3])
        printf "%.10g %.10g %.10g %.10g", l / hs + o[1], o[1] + r / hs, (h - b) / vs + o[3], o[3] + (h - t) / vs
    }')
inside=$(pixels "$zoomed" | wc -l)
[ "$inside" -ge 2 ] && [ "$inside" -lt 20 ] || e2e_fail "the zoomed view should hold some of the points, holds $inside"
found=$(markersAt "$E2E_WORK/zoomed.ppm" "$zoomed")
[ "$found" -eq "$inside" ] || e2e_fail "after the zoom, markers at $found of the $inside places the view puts its points"
# The band itself is gone.
e2e_expect_ink "$E2E_WORK/zoomed.ppm" $((bx1 + 20)) "$by1" 100 1 0 "the erased rubber band"

# Escape closes the map: its area shows the frame's grey again.
e2e_keys "$frame" Escape
e2e_shot "$frame" "$E2E_WORK/closed.ppm"
[ "$(e2e_colour "$E2E_WORK/closed.ppm" $((right - 5)) $((bottom - 5)))" != ffffff ] || e2e_fail "the map is still there"
e2e_alive || e2e_fail "the workbench went away"
echo "survey map end-to-end: ok"
