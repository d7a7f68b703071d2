#!/usr/bin/env bash
# A simulated total station: sends measured points to a serial line as a Geodimeter sends
# them when it records to an external device - label=value lines with CR LF, each point a
# record closed by '>' - paced at 9,600 baud (8 data bits, 1 stop bit: 960 characters a
# second), a few characters at a time as a UART hands them over.
#
#   total_station.sh DEVICE POINTS_FILE
#
# POINTS_FILE holds one point a line: "number type x y z" (x: label 37, the northing; y:
# label 38, the easting). The station first sends its job title and its own coordinates,
# which the receiving side reads past.
set -euo pipefail
device=$1
points=$2

stty -F "$device" 9600 cs8 -cstopb -parenb raw -echo 2>/dev/null || true
exec 3>"$device"

# send TEXT: the text at the line's pace, in pieces of 8 characters (about 8 ms each).
send() {
    local text=$1 i
    for ((i = 0; i < ${#text}; i += 8)); do
        printf '%s' "${text:i:8}" >&3
        sleep 0.0083
    done
}

CR=$'\r'
send "50=E2E${CR}
2=ST1${CR}
62=7${CR}
3=1.600${CR}
37=0.000${CR}
38=0.000${CR}
39=0.000${CR}
>"
while read -r number type x y z; do
    [ -n "$number" ] || continue
    send "5=$number${CR}
4=$type${CR}
37=$x${CR}
38=$y${CR}
39=$z${CR}
>"
done <"$points"
exec 3>&-
