# The one driver the end-to-end tests use to act as a user at a real X display: a private
# Xvfb, the workbench started in an installation, windows waited for by title, real key
# presses, typing and clicks through xdotool, and screenshots whose pixels are measured.
#
#   source "$(dirname "$0")/lib/desktop.sh"
#   e2e_need xdotool                       # skips the test (exit 77) when a tool is missing
#   e2e_begin                              # scratch directory in $E2E_WORK, removed at exit
#   e2e_layout demo [EDITION]              # the demo installation in $E2E_WORK/demo
#   e2e_display                            # a private X display in $DISPLAY
#   e2e_start "$E2E_WORK/demo/zelva" "$E2E_WORK/demo/taskora"
#   frame=$(e2e_window Zelvanomatics)      # window id, or the test fails
#   e2e_keys "$frame" Down Return; e2e_type "$frame" "text"; e2e_click "$frame" 120 80
#   e2e_shot "$frame" "$E2E_WORK/frame.ppm"; e2e_ink "$E2E_WORK/frame.ppm" X Y W H
#
# Every function fails the test with a clear message (e2e_fail), printing the program's
# output and the run's error logs, so that a failure says what the user would have seen.

set -uo pipefail

E2E_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/../../.." && pwd)
E2E_BUILD=${TASKORA_BINARY_DIR:-$E2E_ROOT/build}
E2E_TOOL=$E2E_BUILD/app/taskora-tool
E2E_SKIP=77          # ctest counts this exit code as a skipped test
E2E_PIDS=()
E2E_XVFB_PID=
E2E_WORK=

# e2e_need TOOL...: the test is skipped, not passed, when a tool it needs is missing.
e2e_need() {
    local tool
    for tool in "$@"; do
        command -v "$tool" >/dev/null 2>&1 && continue
        echo "SKIP: $tool is not installed (bash scripts/setup.sh installs it)"
        exit "$E2E_SKIP"
    done
}

# e2e_begin: a scratch directory for the test, with its own profile and runtime directory
# (the single-instance socket lives there), so that a workbench the user has open does not
# meet this one. Everything started is stopped and the directory removed at exit; KEEP=1
# keeps it for a look after a failure.
e2e_begin() {
    E2E_WORK=$(mktemp -d /tmp/taskora-e2e-XXXXXX)
    mkdir -m 700 "$E2E_WORK/run"
    export TASKORA_PROFILE=$E2E_WORK/win.ini XDG_RUNTIME_DIR=$E2E_WORK/run
    trap e2e_end EXIT
}

e2e_end() {
    local pid
    for pid in "${E2E_PIDS[@]}"; do kill "$pid" 2>/dev/null; done
    [ -n "$E2E_XVFB_PID" ] && kill "$E2E_XVFB_PID" 2>/dev/null
    wait 2>/dev/null
    if [ -n "${KEEP:-}" ]; then echo "kept $E2E_WORK"; else rm -rf "$E2E_WORK"; fi
}

# e2e_fail TEXT: ends the test as failed, with what the programs said and logged.
e2e_fail() {
    local f
    echo "FAIL: $*"
    for f in "$E2E_WORK"/*.out; do [ -s "$f" ] && { echo "--- $f"; tail -n 40 "$f"; }; done
    while IFS= read -r f; do echo "--- $f"; tail -n 60 "$f"; done \
        < <(find "$E2E_WORK" -path '*/error/*.txt' -type f 2>/dev/null)
    exit 1
}

# e2e_layout DIR [EDITION]: lays the bundled installation out in $E2E_WORK/DIR as the run
# command does, from the build under test.
e2e_layout() {
    local dir=$E2E_WORK/$1
    shift
    bash "$E2E_ROOT/scripts/run-demo.sh" --build-dir "$E2E_BUILD" --no-build --no-start "$@" "$dir" \
        >"$E2E_WORK/layout.out" 2>&1 || e2e_fail "laying out the installation in $dir"
}

# e2e_display [WIDTHxHEIGHTxDEPTH]: starts a private Xvfb and exports its DISPLAY. Xvfb
# picks a free display number itself (-displayfd), so tests may run side by side.
e2e_display() {
    local screen=${1:-1024x768x24} fifo=$E2E_WORK/displayfd n
    e2e_need Xvfb xdotool xwd xwdtopnm
    mkfifo "$fifo"
    Xvfb -displayfd 5 -screen 0 "$screen" -nolisten tcp 5>"$fifo" 2>"$E2E_WORK/xvfb.out" &
    E2E_XVFB_PID=$!
    read -r -t 20 n <"$fifo" || e2e_fail "Xvfb did not start"
    export DISPLAY=:$n
    unset QT_QPA_PLATFORM WAYLAND_DISPLAY
}

# e2e_start DIR PROGRAM [ARGS...]: starts a program in DIR in the background; its output
# goes to $E2E_WORK/<name>.out. Prints nothing; the pid is the last of E2E_PIDS.
e2e_start() {
    local dir=$1 program=$2
    shift 2
    (cd "$dir" && exec "$program" "$@") >"$E2E_WORK/$(basename "$program").out" 2>&1 &
    E2E_PIDS+=($!)
}

# e2e_alive: whether the last started program still runs.
e2e_alive() { kill -0 "${E2E_PIDS[-1]}" 2>/dev/null; }

# e2e_window TITLE [SECONDS]: the id of the window whose title is exactly TITLE (an
# extended regular expression), waited for up to SECONDS (default 15).
e2e_window() {
    local title=$1 limit=$(( ${2:-15} * 10 )) id i
    for ((i = 0; i < limit; i++)); do
        id=$(xdotool search --onlyvisible --name "^${title}\$" 2>/dev/null | head -n 1)
        [ -n "$id" ] && { echo "$id"; return 0; }
        sleep 0.1
    done
    e2e_fail "no window titled \"$title\" appeared"
}

# e2e_gone TITLE [SECONDS]: waits until no visible window is titled TITLE.
e2e_gone() {
    local title=$1 limit=$(( ${2:-10} * 10 )) i
    for ((i = 0; i < limit; i++)); do
        xdotool search --onlyvisible --name "^${title}\$" >/dev/null 2>&1 || return 0
        sleep 0.1
    done
    e2e_fail "the window \"$title\" is still there"
}

# e2e_exits [SECONDS]: waits for the last started program to end; prints its exit status.
e2e_exits() {
    local limit=$(( ${1:-10} * 10 )) pid=${E2E_PIDS[-1]} i
    for ((i = 0; i < limit; i++)); do
        kill -0 "$pid" 2>/dev/null || { wait "$pid"; echo $?; return 0; }
        sleep 0.1
    done
    e2e_fail "the program is still running"
}

e2e_focus() { xdotool windowfocus --sync "$1" 2>/dev/null || xdotool windowfocus "$1"; sleep 0.2; }

# e2e_keys WINDOW KEY...: real key presses (xdotool key names: Return, Escape, F1, ctrl+v).
e2e_keys() {
    local window=$1 key
    shift
    e2e_focus "$window"
    for key in "$@"; do xdotool key --clearmodifiers "$key"; sleep "${E2E_KEY_PAUSE:-0.25}"; done
}

# e2e_type WINDOW TEXT: types TEXT as a user would, key by key.
e2e_type() {
    e2e_focus "$1"
    xdotool type --delay 40 -- "$2"
    sleep 0.3
}

# e2e_click WINDOW X Y [BUTTON] [REPEAT]: a click at (X, Y) of the window's area.
e2e_click() {
    xdotool mousemove --sync --window "$1" "$2" "$3" click --repeat "${5:-1}" "${4:-1}"
    sleep 0.3
}

# e2e_drag WINDOW X1 Y1 X2 Y2 [BUTTON]: presses at the first point, moves, releases at the second.
e2e_drag() {
    local button=${6:-1}
    xdotool mousemove --sync --window "$1" "$2" "$3" mousedown "$button"
    sleep 0.1
    xdotool mousemove --sync --window "$1" $(( ($2 + $4) / 2 )) $(( ($3 + $5) / 2 ))
    sleep 0.1
    xdotool mousemove --sync --window "$1" "$4" "$5" mouseup "$button"
    sleep 0.3
}

# e2e_shot WINDOW FILE: the window's pixels as a binary PPM (FILE.png beside it when
# pnmtopng is there, to look at after a failure with KEEP=1).
e2e_shot() {
    sleep "${E2E_SETTLE:-0.5}"
    xwd -silent -id "$1" | xwdtopnm >"$2" 2>/dev/null || e2e_fail "no screenshot of window $1"
    command -v pnmtopng >/dev/null && pnmtopng "$2" >"$2.png" 2>/dev/null
    return 0
}

# e2e_ink FILE X Y W H: how much of the rectangle is drawn on, as a per-mille count of the
# pixels darker than mid grey (the MDI area's grey counts as background) (0: empty, 1000: all dark).
e2e_ink() {
    pamcut -left "$2" -top "$3" -width "$4" -height "$5" "$1" 2>/dev/null \
        | ppmtopgm | pamthreshold -simple -threshold 0.5 2>/dev/null \
        | pamsumm -mean -brief 2>/dev/null \
        | awk '{ printf "%d\n", (1 - $1) * 1000 }'
}

# e2e_colour FILE X Y: the pixel's colour as rrggbb.
e2e_colour() {
    pamcut -left "$2" -top "$3" -width 1 -height 1 "$1" 2>/dev/null | pnmnoraw 2>/dev/null \
        | awk 'NR > 3 || (NR == 3 && NF == 3) { for (i = 1; i <= NF; i++) v[n++] = $i }
               END { printf "%02x%02x%02x\n", v[0], v[1], v[2] }'
}

# e2e_expect_ink FILE X Y W H MIN WHAT: fails unless the rectangle holds at least MIN
# per mille of ink (a text, a marker) - or, with MIN 0, none at all.
e2e_expect_ink() {
    local ink
    ink=$(e2e_ink "$1" "$2" "$3" "$4" "$5")
    [ -n "$ink" ] || e2e_fail "could not measure $7 in $1"
    if [ "$6" -eq 0 ]; then
        [ "$ink" -eq 0 ] || e2e_fail "$7: expected nothing drawn at $2,$3 ${4}x$5, found $ink per mille"
    else
        [ "$ink" -ge "$6" ] || e2e_fail "$7: expected ink at $2,$3 ${4}x$5, found $ink per mille"
    fi
}

# e2e_white_area FILE X Y: the white area around the white pixel (X, Y) - the client area
# of a window that paints white, found as the run of white pixels along its row and its
# column - as "LEFT TOP RIGHT BOTTOM" (right and bottom exclusive). Empty when (X, Y) is
# not white. The row and the column must be clear of the window's own drawing.
e2e_white_area() {
    local file=$1 x=$2 y=$3 across down
    across=$(pamcut -top "$y" -height 1 "$file" 2>/dev/null | pnmnoraw 2>/dev/null | _e2e_white_run "$x")
    down=$(pamcut -left "$x" -width 1 "$file" 2>/dev/null | pnmnoraw 2>/dev/null | _e2e_white_run "$y")
    [ -n "$across" ] && [ -n "$down" ] || return 0
    echo "${across% *} ${down% *} ${across#* } ${down#* }"
}

# The run of white pixels of a one-pixel-wide plain PPM that holds index AT: "FIRST END".
_e2e_white_run() {
    awk -v at="$1" '
        NR == 1 { next }
        NR == 2 { next }
        NR == 3 { next }
        { for (i = 1; i <= NF; i++) v[n++] = $i }
        END {
            count = n / 3
            for (p = 0; p < count; p++) white[p] = v[3 * p] == 255 && v[3 * p + 1] == 255 && v[3 * p + 2] == 255
            if (!white[at]) exit
            for (first = at; first > 0 && white[first - 1]; first--) {}
            for (end = at; end < count && white[end]; end++) {}
            print first, end
        }'
}
