#!/usr/bin/env bash
# A transmit station sends its requests to a real FTP server on the loopback: the
# workbench's timer picks the request, locks it, and runs a real FTP client (lftp) with the
# transfer script as its input. The request arrives byte for byte and goes locally with its
# lock; with the server stopped it stays, and goes on a later poll once the server is back.
source "$(dirname "$0")/lib/desktop.sh"
e2e_need lftp
ftpd=/usr/bin/python3
"$ftpd" -c 'import pyftpdlib' 2>/dev/null || { echo "SKIP: python3-pyftpdlib is not installed (bash scripts/setup.sh installs it)"; exit "$E2E_SKIP"; }
e2e_begin
e2e_layout demo
station=$E2E_WORK/demo/zelva
served=$E2E_WORK/ftp
mkdir -p "$served" "$station/pyynnot"
port=$("$ftpd" -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')

server_pid=
start_server() {
    "$ftpd" -m pyftpdlib -i 127.0.0.1 -p "$port" -w -d "$served" -u asema -P 'sala sana' >>"$E2E_WORK/ftpd.out" 2>&1 &
    server_pid=$!
    E2E_PIDS+=("$server_pid")
    for _ in $(seq 50); do
        "$ftpd" -c "import socket; socket.create_connection(('127.0.0.1', $port), 1)" 2>/dev/null && return 0
        sleep 0.1
    done
    e2e_fail "the FTP server did not start"
}
stop_server() { kill "$server_pid"; wait "$server_pid" 2>/dev/null; }

# The station: transmit mode, its requests in pyynnot, lftp as the transfer command. The
# script's first line logs in (lftp takes commands separated by ';'); "put R U" is two
# uploads for lftp, so the local directory is the requests' own and both name the request.
"$E2E_TOOL" descramble --name environ "$station/environ" "$E2E_WORK/environ.l1" || e2e_fail "environ does not descramble"
iconv -f ISO-8859-1 -t UTF-8 "$E2E_WORK/environ.l1" >"$E2E_WORK/environ.txt"
login="set cmd:fail-exit yes; set net:max-retries 1; set net:reconnect-interval-base 1; alias delete rm; lcd pyynnot; open -u asema,'sala sana' -p $port 127.0.0.1"
sed -i "s|^}| käyttäjä = \"palvelin\"\n pyyntöhakemisto = \"pyynnot\"\n linkkitila = \"transmit\"\n pif-malli = \"malli.pif\"\n siirtokomento = \"lftp\"\n skriptin alku = \"$login\"\n skriptin loppu = \"bye\"\n}|" "$E2E_WORK/environ.txt"
iconv -f UTF-8 -t ISO-8859-1 "$E2E_WORK/environ.txt" >"$E2E_WORK/environ.l1" || e2e_fail "the settings are not Latin-1"
"$E2E_TOOL" scramble --name environ "$E2E_WORK/environ.l1" "$station/environ" || e2e_fail "environ does not scramble"
head -c 545 /dev/zero | tr '\0' 'p' >"$station/malli.pif"

request() {  # NAME: a request for the server as a client station writes one
    printf 'viesti {\r\n vastaanottaja = palvelin\r\n prioriteetti = 1\r\n}\r\n\r\nkysymys {\r\n henkil\xf6tunnus = 010101-123A\r\n}\r\n' \
        >"$station/pyynnot/$1"
    cp "$station/pyynnot/$1" "$E2E_WORK/$1.sent"
}
wait_for() {  # SECONDS WHAT TEST...: waits until the test holds
    local limit=$(( $1 * 10 )) what=$2 i
    shift 2
    for ((i = 0; i < limit; i++)); do "$@" && return 0; sleep 0.1; done
    e2e_fail "$what"
}
gone_locally() { [ ! -e "$station/pyynnot/$1" ] && [ ! -e "$station/pyynnot/$1.lck" ]; }
arrived() { [ -f "$served/$1" ] && cmp -s "$served/$1" "$E2E_WORK/$1.sent" && [ ! -e "$served/$1.lck" ]; }
batch_empty() { [ -z "$(ls -A "$station/batch" 2>/dev/null)" ]; }

start_server
request abcdefgh
e2e_start "$station" "$E2E_WORK/demo/taskora" --headless
wait_for 30 "the request did not arrive on the server byte for byte" arrived abcdefgh
wait_for 10 "the request or its lock stayed after the transfer" gone_locally abcdefgh
wait_for 10 "the transfer files stayed in batch" batch_empty

# The server goes away: the request is tried, stays, and its lock goes so that it is tried again.
stop_server
request bcdefghi
wait_for 30 "no failed transfer was logged" grep -qs "Transfer of pyynnot.bcdefghi failed" "$station"/error/*.txt
[ -f "$station/pyynnot/bcdefghi" ] || e2e_fail "the request was lost while the server was down"
cmp -s "$station/pyynnot/bcdefghi" "$E2E_WORK/bcdefghi.sent" || e2e_fail "the request changed while the server was down"
sleep 2
[ -f "$station/pyynnot/bcdefghi" ] || e2e_fail "the request was lost on a later poll"
e2e_alive || e2e_fail "the workbench went away"

start_server
wait_for 30 "the request did not go once the server was back" arrived bcdefghi
wait_for 10 "the request or its lock stayed after the server came back" gone_locally bcdefghi
wait_for 10 "the transfer files stayed in batch" batch_empty
grep -qs "sala sana" "$station"/error/*.txt && e2e_fail "the login reached the error log"
echo "transmit over FTP end-to-end: ok"
