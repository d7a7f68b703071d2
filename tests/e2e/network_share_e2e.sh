#!/usr/bin/env bash
# Stations on separate machines sharing one exchange directory over a real network file
# system: a private SSH server on the loopback exports a directory, mounted three times
# with sshfs as three machines would mount it. Two headless stations and a workbench
# serve the one name "palvelin" on three different mounts; writers put messages in through
# the mounts under the lock protocol, each message written in two halves with a pause
# between (through a temporary put in place at the end, or straight at its name under
# its lock); a client station's own writer sends questions through another mount; one
# station is killed and restarted while it works.
#
# Checked: every message merged exactly once by exactly one server, never half-written
# (its second half is always there), every question answered once, nothing left behind
# in the share, and every message merged within the bound below of being complete. The
# figures (messages per second for a burst, delays from write to merge) are printed.
#
# Skipped (exit 77), never passed, where FUSE, an SSH server or sshfs cannot be used.
source "$(dirname "$0")/lib/desktop.sh"

skip() { echo "SKIP: $*"; exit "$E2E_SKIP"; }
sshd_program=$(command -v sshd || echo /usr/sbin/sshd)
[ -x "$sshd_program" ] || skip "no SSH server (bash scripts/setup.sh installs openssh-server)"
e2e_need ssh ssh-keygen sshfs python3 iconv
fusermount=$(command -v fusermount3 || command -v fusermount) || skip "no fusermount (fuse3)"
[ -c /dev/fuse ] && [ -r /dev/fuse ] && [ -w /dev/fuse ] || skip "/dev/fuse cannot be used here"
if [ "$(id -u)" -eq 0 ]; then
    # A root sshd needs its privilege separation directory; it gets a private one in a
    # mount namespace of its own, so that nothing of the machine's /run is touched.
    command -v unshare >/dev/null || skip "no unshare to give the SSH server a private /run"
    unshare --mount --propagation private true 2>/dev/null || skip "no mount namespace for the SSH server"
    id sshd >/dev/null 2>&1 || skip "no privilege separation user sshd"
fi

# Every message is merged within this many seconds of being complete, under a steady load
# below what the three servers take (the second phase).
bound=${NETWORK_SHARE_BOUND:-10}
burst=${NETWORK_SHARE_BURST:-60}     # messages per writer in the burst
steady=${NETWORK_SHARE_STEADY:-30}   # messages per writer under the steady load
questions=${NETWORK_SHARE_QUESTIONS:-12}

e2e_begin
work=$E2E_WORK
sshd_pid=
mounts=()
background=()
network_end() {
    local pid m
    for pid in "${background[@]}" "${E2E_PIDS[@]}"; do kill "$pid" 2>/dev/null; done
    for pid in "${background[@]}" "${E2E_PIDS[@]}"; do wait "$pid" 2>/dev/null; done
    E2E_PIDS=()
    for m in "${mounts[@]}"; do
        "$fusermount" -u "$m" 2>/dev/null || umount "$m" 2>/dev/null || umount -l "$m" 2>/dev/null
    done
    [ -n "$sshd_pid" ] && kill "$sshd_pid" 2>/dev/null && wait "$sshd_pid" 2>/dev/null
    for m in "${mounts[@]}"; do
        # Nothing is removed through a mount that would not go.
        if mountpoint -q "$m" 2>/dev/null; then echo "left mounted: $m"; KEEP=1; fi
    done
    e2e_end
}
trap network_end EXIT
# A stop from outside (a time-out, Ctrl-C) still unmounts and stops the server.
trap 'exit 143' TERM INT HUP

# The server: its own host key, the client's key as the only authorised one, its own
# configuration (no PAM, no passwords, nothing but the SFTP subsystem), on a free port.
srv=$work/sshd
mkdir -m 700 "$srv"
ssh-keygen -q -t ed25519 -N '' -f "$srv/host_key" || e2e_fail "no host key"
ssh-keygen -q -t ed25519 -N '' -f "$srv/client_key" || e2e_fail "no client key"
cp "$srv/client_key.pub" "$srv/authorized_keys"
port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
cat >"$srv/sshd_config" <<EOF
ListenAddress 127.0.0.1
Port $port
HostKey $srv/host_key
AuthorizedKeysFile $srv/authorized_keys
PidFile $srv/sshd.pid
AuthenticationMethods publickey
PubkeyAuthentication yes
PasswordAuthentication no
KbdInteractiveAuthentication no
PermitRootLogin prohibit-password
UsePAM no
StrictModes no
UseDNS no
PermitTTY no
PermitUserRC no
PermitUserEnvironment no
AllowTcpForwarding no
AllowAgentForwarding no
X11Forwarding no
PrintMotd no
Subsystem sftp internal-sftp
ForceCommand internal-sftp
EOF
if [ "$(id -u)" -eq 0 ]; then
    unshare --mount --propagation private sh -c \
        'mount -t tmpfs -o mode=755 tmpfs /run && mkdir -m 755 /run/sshd && exec "$0" -D -f "$1" -E "$2"' \
        "$sshd_program" "$srv/sshd_config" "$srv/sshd.log" &
else
    "$sshd_program" -D -f "$srv/sshd_config" -E "$srv/sshd.log" &
fi
sshd_pid=$!
for _ in $(seq 100); do
    python3 -c "import socket; socket.create_connection(('127.0.0.1', $port), 1)" 2>/dev/null && break
    kill -0 "$sshd_pid" 2>/dev/null || { cat "$srv/sshd.log"; skip "the SSH server does not start here"; }
    sleep 0.1
done
echo "[127.0.0.1]:$port $(cut -d' ' -f1,2 "$srv/host_key.pub")" >"$srv/known_hosts"

# The recommended mount: no directory cache of sshfs's own and no attribute or name cache
# in the kernel, so that every listing and every size comes from the server; renames over
# an existing name and hard links go through the server's own extensions (posix-rename and
# hardlink of OpenSSH), which are atomic.
# NETWORK_SHARE_MOUNT_OPTIONS tries others (to see what breaks without these).
mount_options=${NETWORK_SHARE_MOUNT_OPTIONS:-dir_cache=no,attr_timeout=0,entry_timeout=0,negative_timeout=0,reconnect,ServerAliveInterval=15}
ssh_options=IdentityFile=$srv/client_key,IdentitiesOnly=yes,UserKnownHostsFile=$srv/known_hosts
ssh_options+=,GlobalKnownHostsFile=/dev/null,StrictHostKeyChecking=yes,BatchMode=yes,ConnectTimeout=10
export_dir=$work/export
mkdir -p "$export_dir/inbox"
for m in 1 2 3; do
    mkdir "$work/m$m"
    timeout 30 sshfs "$(id -un)@127.0.0.1:$export_dir" "$work/m$m" -F /dev/null -p "$port" \
        -o "$ssh_options" -o "$mount_options" >"$work/sshfs$m.out" 2>&1 \
        || { cat "$work/sshfs$m.out" "$srv/sshd.log"; skip "sshfs cannot mount here"; }
    mounts+=("$work/m$m")
done
mountpoint -q "$work/m3" || e2e_fail "the third mount is not there"

# What the protocol takes from the share, seen across two mounts: an exclusive create
# that the other mount loses, a hard link that refuses an existing name, a rename that
# replaces, and a listing that shows a new file at once.
probe=$work/m1/inbox/.probe
( set -o noclobber; echo one >"$probe" ) || e2e_fail "no exclusive create through the first mount"
( set -o noclobber; echo two >"$work/m2/inbox/.probe" ) 2>/dev/null && e2e_fail "the exclusive create was not exclusive across mounts"
echo new >"$work/m2/inbox/.probe2"
ln "$work/m2/inbox/.probe2" "$work/m1/inbox/.probe" 2>/dev/null && e2e_fail "a hard link replaced an existing name"
mv "$work/m2/inbox/.probe2" "$work/m2/inbox/.probe" || e2e_fail "a rename over an existing name failed"
[ "$(cat "$work/m1/inbox/.probe")" = new ] || e2e_fail "the other mount still reads the replaced file"
touch "$work/m2/inbox/.probe3"
ls -a "$work/m1/inbox" | grep -qx .probe3 || e2e_fail "a new file is not listed on the other mount at once"
rm -f "$work/m1/inbox/.probe" "$work/m1/inbox/.probe3"

latin1() { iconv -f UTF-8 -t ISO-8859-1 >"$1"; }

# Two headless stations, each on a mount of its own, each holding the customer asked for.
for s in 1 2; do
    mkdir -p "$work/s$s"
    latin1 "$work/s$s/station.txt" <<'TXT'
asiakas {
 henkilötunnus = 010101-123A
 etunimi = Maija
}
TXT
done
station_loop() {  # N: station N serves palvelin on mount N, tick after tick
    "$E2E_TOOL" station "$work/s$1" --name palvelin --inbox "$work/m$1/inbox" --ticks 100000 --interval 100 \
        >>"$work/s$1.out" 2>&1 &
    eval "s$1_pid=$!"
    background+=($!)
}

# The workbench on the third mount: readwrite mode, the shared inbox as its request
# directory, a tick of 0.2 s; it takes only the writers' messages.
e2e_layout demo
bench=$work/demo/zelva
"$E2E_TOOL" descramble --name environ "$bench/environ" "$work/environ.l1" || e2e_fail "environ does not descramble"
iconv -f ISO-8859-1 -t UTF-8 "$work/environ.l1" \
    | sed -e 's|^ ajastin = .*| ajastin = "0.2"|' \
          -e "s|^}| linkkitila = \"readwrite\"\n käyttäjä = \"palvelin\"\n pyyntöhakemisto = \"$work/m3/inbox\"\n sallitut lähettäjät = \"kirjoittaja1 kirjoittaja2\"\n}|" \
    | iconv -f UTF-8 -t ISO-8859-1 >"$work/environ.edited" || e2e_fail "the settings are not Latin-1"
"$E2E_TOOL" scramble --name environ "$work/environ.edited" "$bench/environ" || e2e_fail "environ does not scramble"

# A client station whose questions go into the share through the second mount.
mkdir -p "$work/client"
latin1 "$work/client/station.txt" <<TXT
remotedatabase {
 server = palvelin
 client = asema9
 verkko = $work/m2/inbox
}
asiakas {
 henkilötunnus = 010101-123A
 datatextfile = asiakas\\maija
}
TXT

# One message as a peer writes it through a mount: its lock first, the first half, a
# pause, the second half, then (style temp) the temporary put in place, the lock last.
# The first half holds a whole header, so a reader that took the file early would merge a
# record without its visit. Logs the name, the number and when the message was complete.
write_message() {  # MOUNT STYLE N SENDER PAUSE LOG
    local dir=$work/$1/inbox style=$2 n=$3 sender=$4 pause=$5 name target
    name=$(printf 'w%07d' "$n")
    ( set -o noclobber; printf '%s' "$sender" >"$dir/$name.lck" ) 2>/dev/null || return 1
    target=$dir/$name
    [ "$style" = temp ] && target=$dir/$name.ERR
    printf 'viesti {\r\n l\xe4hett\xe4j\xe4 = %s\r\n vastaanottaja = palvelin\r\n l\xe4hetysaika = %s\r\n prioriteetti = 1\r\n}\r\n\r\nasiakas {\r\n henkil\xf6tunnus = id%s\r\n datatextfile = asiakas\\id%s\r\n' \
        "$sender" "$(date +%s)" "$n" "$n" >"$target" || return 1
    [ "$pause" = 0 ] || sleep "$pause"
    printf ' k\xe4ynti {\r\n  loppu = id%s\r\n }\r\n}\r\n' "$n" >>"$target" || return 1
    if [ "$style" = temp ]; then mv "$target" "$dir/$name" || return 1; fi
    rm "$dir/$name.lck" || return 1
    echo "$name $n $(date +%s.%N)" >>"$6"
}
# The writers number their messages apart: kirjoittajaK's are K00000 and up.
writer() {  # MOUNT STYLE SENDER FIRST COUNT PAUSE GAP
    local n
    for ((n = $4; n < $4 + $5; n++)); do
        write_message "$1" "$2" "$n" "$3" "$6" "$work/written.$3" || { echo "writer $3: message $n failed" >>"$work/writers.out"; return 1; }
        [ "$7" = 0 ] || sleep "$7"
    done
}

# Watches the exported directory itself (the server machine's disk): when each message
# was last seen there.
python3 - "$export_dir/inbox" "$work/watch.stop" >"$work/watched" 2>"$work/watch.out" <<'PY' &
import os, sys, time
inbox, stop = sys.argv[1], sys.argv[2]
last = {}
deadline = time.time() + 900
while not os.path.exists(stop) and time.time() < deadline:
    now = time.time()
    for name in os.listdir(inbox):
        if not name.startswith(".") and not name.endswith((".lck", ".ERR")):
            last[name] = now
    time.sleep(0.02)
for name, seen in last.items():
    print(name, seen)
PY
watcher=$!
background+=($!)

inbox_empty() { [ -z "$(ls -A "$export_dir/inbox")" ]; }
wait_empty() {  # SECONDS WHAT
    local i
    for ((i = 0; i < $1 * 10; i++)); do inbox_empty && return 0; sleep 0.1; done
    e2e_fail "$2: left in the share: $(ls -A "$export_dir/inbox" | head -n 8 | tr '\n' ' ')"
}

station_loop 1
station_loop 2
e2e_start "$bench" "$work/demo/taskora" --headless
sleep 3
e2e_alive || e2e_fail "the workbench did not start"

# Phase 1, a burst: both writers as fast as they can, the servers drain the share.
start=$(date +%s.%N)
writer m1 temp kirjoittaja1 100000 "$burst" 0 0 &
w1=$!
background+=($!)
writer m2 direct kirjoittaja2 200000 "$burst" 0 0 &
w2=$!
background+=($!)
wait "$w1" && wait "$w2" || e2e_fail "a writer failed in the burst: $(cat "$work/writers.out")"
wait_empty 120 "the burst was not taken"
burst_seconds=$(python3 -c "import time; print(f'{time.time() - $start:.1f}')")

# Phase 2, a steady load with slow writers, questions from a client, and the second
# station killed twice in mid-work and started again.
writer m1 temp kirjoittaja1 150000 "$steady" 0.3 0.3 &
w1=$!
background+=($!)
writer m2 direct kirjoittaja2 250000 "$steady" 0.3 0.3 &
w2=$!
background+=($!)
( for ((q = 0; q < questions; q++)); do
      "$E2E_TOOL" station "$work/client" --name asema9 --inbox "$work/client/in" --ask 010101-123A --ticks 0 \
          >>"$work/client.out" 2>&1 || exit 1
      sleep 0.4
  done ) &
asker=$!
background+=($!)
for kill_at in 2 4; do
    sleep "$kill_at"
    kill -9 "$s2_pid" 2>/dev/null
    wait "$s2_pid" 2>/dev/null
    station_loop 2
done
wait "$w1" && wait "$w2" || e2e_fail "a writer failed under the steady load: $(cat "$work/writers.out")"
wait "$asker" || e2e_fail "the client could not send its questions: $(cat "$work/client.out")"
wait_empty 60 "the steady load was not taken"

# The servers stop; each station runs once more as a whole run (nothing may be pending).
touch "$work/watch.stop"
kill "$s1_pid" "$s2_pid" 2>/dev/null
wait "$s1_pid" "$s2_pid" 2>/dev/null
for s in 1 2; do
    "$E2E_TOOL" station "$work/s$s" --name palvelin --inbox "$work/m$s/inbox" --ticks 1 >>"$work/s$s.out" 2>&1 \
        || e2e_fail "station $s did not run to the end"
done
e2e_alive || e2e_fail "the workbench went away"
wait "$watcher"

[ -z "$(ls -A "$export_dir/inbox")" ] || e2e_fail "left in the share: $(ls -A "$export_dir/inbox")"
for d in "$work/s1/error" "$work/s2/error"; do
    [ -z "$(find "$d" -maxdepth 1 -type f ! -name station.txt)" ] || e2e_fail "a message was set aside in $d"
done
[ -z "$(find "$bench/error" -maxdepth 1 -type f ! -name '*.txt' 2>/dev/null)" ] || e2e_fail "a message was set aside by the workbench"
grep -qs "could not be read whole\|block not merged\|not deleted" "$work"/s?/error/station.txt "$bench"/error/*.txt \
    && e2e_fail "a message was not read or deleted cleanly"

# Who merged what: a station keeps its records in station.txt, the workbench writes each
# new customer's visit into its detail file. The texts are Latin-1.
ids_in() { LC_ALL=C sed -n 's/^ henkil.tunnus="id\([0-9]*\)"\r*$/\1/p' "$1"; }
ends_in() { LC_ALL=C sed -n 's/^  loppu="id\([0-9]*\)"\r*$/\1/p' "$1"; }
for s in 1 2; do
    ids_in "$work/s$s/station.txt" >"$work/ids.s$s"
    ends_in "$work/s$s/station.txt" >"$work/ends.s$s"
done
: >"$work/ids.w"; : >"$work/ends.w"
for f in "$bench"/asiakas/id*; do
    [ -f "$f" ] || continue
    basename "$f" | sed 's/^id//' >>"$work/ids.w"
    "$E2E_TOOL" parse --scrambled "$f" >"$work/detail.txt" 2>&1 || e2e_fail "the detail file $f does not read"
    ends_in "$work/detail.txt" >>"$work/ends.w"
done
{ seq 100000 $((100000 + burst - 1)); seq 150000 $((150000 + steady - 1))
  seq 200000 $((200000 + burst - 1)); seq 250000 $((250000 + steady - 1)); } | sort >"$work/expected"
cat "$work"/ids.s1 "$work"/ids.s2 "$work"/ids.w | sort >"$work/merged"
twice=$(uniq -d "$work/merged" | head -n 5 | tr '\n' ' ')
[ -z "$twice" ] || e2e_fail "merged twice: $twice"
lost=$(comm -23 "$work/expected" "$work/merged" | head -n 5 | tr '\n' ' ')
[ -z "$lost" ] || e2e_fail "never merged: $lost"
cmp -s "$work/expected" "$work/merged" || e2e_fail "merged what no writer wrote: $(comm -13 "$work/expected" "$work/merged" | head -n 5)"
for who in s1 s2 w; do
    cmp -s <(sort "$work/ids.$who") <(sort "$work/ends.$who") || e2e_fail "$who merged a message without its second half"
    [ -s "$work/ids.$who" ] || e2e_fail "$who merged no message"
done

answers=$(grep -l "vastaanottaja = asema9" "$work"/s1/viesti/* "$work"/s2/viesti/* 2>/dev/null | wc -l)
[ "$answers" -eq "$questions" ] || e2e_fail "$answers answers for $questions questions"

# The delays from a message's completion to its merge (the last time it was seen in the share).
read -r steady_max steady_median burst_max rate < <(python3 - "$work" "$burst_seconds" "$((2 * burst))" <<'PY'
import glob, statistics, sys
work, burst_seconds, burst_count = sys.argv[1], float(sys.argv[2]), int(sys.argv[3])
seen = {}
for line in open(f"{work}/watched"):
    name, at = line.split()
    seen[name] = float(at)
steady, burst = [], []
for log in glob.glob(f"{work}/written.*"):
    for line in open(log):
        name, n, done = line.split()
        delay = max(0.0, seen.get(name, float(done)) - float(done))
        (steady if int(n) % 100000 >= 50000 else burst).append(delay)
print(f"{max(steady):.2f} {statistics.median(steady):.2f} {max(burst):.2f} {burst_count / burst_seconds:.1f}")
PY
)
python3 -c "import sys; sys.exit(0 if $steady_max <= $bound else 1)" \
    || e2e_fail "a message waited ${steady_max} s under the steady load (bound ${bound} s)"
echo "burst: $((2 * burst)) messages in ${burst_seconds} s (${rate} messages/s), the last merged ${burst_max} s after it was written"
echo "steady load: delay from write to merge median ${steady_median} s, at most ${steady_max} s (bound ${bound} s)"
echo "merged: station 1 $(wc -l <"$work/ids.s1"), station 2 $(wc -l <"$work/ids.s2"), workbench $(wc -l <"$work/ids.w"); $answers questions answered"
echo "network share: 1 passed, 0 failed"
