#!/usr/bin/env bash
# Two workstations linked by modem: two workbenches in installations of their own, each
# with its modem window on one end of a pseudo-terminal pair, keep each other awake on
# every tick; on the first one the user opens the window's menu with the right button,
# chooses "Lähetä tiedosto" with real key presses and types a file's path into the file
# dialog. The file arrives at the second station byte for byte and leaves the first.
source "$(dirname "$0")/lib/desktop.sh"
e2e_need xdotool socat iconv
e2e_begin

socat pty,raw,echo=0,link="$E2E_WORK/ttyA" pty,raw,echo=0,link="$E2E_WORK/ttyB" 2>"$E2E_WORK/socat.out" &
E2E_PIDS+=($!)
for _ in $(seq 50); do [ -e "$E2E_WORK/ttyA" ] && [ -e "$E2E_WORK/ttyB" ] && break; sleep 0.1; done
[ -e "$E2E_WORK/ttyB" ] || e2e_fail "socat made no pseudo-terminals"

# station NAME: an installation in $E2E_WORK/NAME whose modem window is on COM5, its own
# profile mapping COM5 to its end of the line, and no start menu over the window.
station() {
    local name=$1 dir=$E2E_WORK/$1/zelva
    e2e_layout "$name"
    mkdir -m 700 -p "$E2E_WORK/$name/run"
    printf '[portdevices]\nCOM5=%s\n[ports]\nCOM5:=9600,n,8,1\n' "$E2E_WORK/tty${name^^}" >"$E2E_WORK/$name/win.ini"
    "$E2E_TOOL" descramble --name environ "$dir/environ" "$E2E_WORK/$name.l1" || e2e_fail "environ does not descramble"
    iconv -f ISO-8859-1 -t UTF-8 "$E2E_WORK/$name.l1" \
        | sed -e '/aloitusvalikko/d' -e "s|pääotsikko = .*|pääotsikko = \"Asema $name\"|" \
              -e "s|^}| linkkitila = \"modem\"\n modeemiportti = \"COM5\"\n käyttäjä = \"$name\"\n pyyntöhakemisto = \"pyynnot\"\n}|" \
        | iconv -f UTF-8 -t ISO-8859-1 >"$E2E_WORK/$name.edited" || e2e_fail "the settings are not Latin-1"
    "$E2E_TOOL" scramble --name environ "$E2E_WORK/$name.edited" "$dir/environ" || e2e_fail "environ does not scramble"
    mkdir -p "$dir/pyynnot"
}
station a
station b
head -c 1500 /dev/urandom | base64 >"$E2E_WORK/a/zelva/data/kirje.txt"
cp "$E2E_WORK/a/zelva/data/kirje.txt" "$E2E_WORK/kirje.sent"

e2e_display
TASKORA_PROFILE=$E2E_WORK/b/win.ini XDG_RUNTIME_DIR=$E2E_WORK/b/run e2e_start "$E2E_WORK/b/zelva" "$E2E_WORK/b/taskora"
mv "$E2E_WORK/taskora.out" "$E2E_WORK/b.out" 2>/dev/null
sleep 2
TASKORA_PROFILE=$E2E_WORK/a/win.ini XDG_RUNTIME_DIR=$E2E_WORK/a/run e2e_start "$E2E_WORK/a/zelva" "$E2E_WORK/a/taskora"
e2e_window "Asema b" 20 >/dev/null
frame=$(e2e_window "Asema a" 20)
xdotool windowmove "$frame" 0 0 windowsize "$frame" 1024 768 2>/dev/null
sleep 3  # a few ticks: the stations wake each other

# The modem window opens at the top left of the frame; the right button there brings
# up its menu.
e2e_click "$frame" 200 200 3
sleep 0.5
# The pop-up has the focus: the third item, "Lähetä tiedosto".
for key in Down Down Down Return; do xdotool key "$key"; sleep 0.4; done
dialog=$(e2e_window Open 10)
e2e_keys "$dialog" ctrl+a
e2e_type "$dialog" "$E2E_WORK/a/zelva/data/kirje.txt"
e2e_keys "$dialog" Return
e2e_gone Open 10
e2e_shot "$frame" "$E2E_WORK/sending.ppm"

for _ in $(seq 600); do
    [ -f "$E2E_WORK/b/zelva/data/kirje.txt" ] && [ ! -e "$E2E_WORK/a/zelva/data/kirje.txt" ] \
        && [ ! -e "$E2E_WORK/b/zelva/data/kirje.txt.lck" ] && break
    sleep 0.1
done
[ -f "$E2E_WORK/b/zelva/data/kirje.txt" ] || e2e_fail "the file did not reach the second station"
cmp -s "$E2E_WORK/b/zelva/data/kirje.txt" "$E2E_WORK/kirje.sent" || e2e_fail "the file arrived changed"
[ ! -e "$E2E_WORK/a/zelva/data/kirje.txt" ] || e2e_fail "the sender kept the file it delivered"
echo "modem windows end-to-end: ok"
