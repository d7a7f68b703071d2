#!/usr/bin/env bash
# Two client stations and a server, each a separate process in its own working directory,
# exchange requests through shared directories. Every station process runs one tick and
# stops, as if it were killed between ticks: nothing may be lost on the way.
set -euo pipefail
tool=${TASKORA_BINARY_DIR:?}/app/taskora-tool
work=$(mktemp -d)
trap '[ -n "${KEEP:-}" ] || rm -rf "$work"' EXIT
mkdir -p "$work"/{requests,server,client1,client2}

# Definition files are Latin-1 on disk, as the stations write them.
latin1() { iconv -f UTF-8 -t ISO-8859-1 >"$1"; }
latin1 "$work/server/station.txt" <<'TXT'
asiakas {
 henkilötunnus = 010101-123A
 etunimi = Maija
 sukunimi = Meikäläinen
}
TXT
for n in 1 2; do
  latin1 "$work/client$n/station.txt" <<TXT
remotedatabase {
 server = palvelin
 client = asema$n
 verkko = ..\\requests
}
asiakas {
 henkilötunnus = 010101-123A
 datatextfile = asiakas\\maija
}
TXT
done

fail() { echo "FAILED: $*"; exit 1; }
station() { "$tool" station "$@" || fail "station $*"; }
files_in() { find "$1" -maxdepth 1 -type f | wc -l; }

# The first client lacks the customer's details and asks the server.
station "$work/client1" --name asema1 --inbox ../server/viesti --ask 010101-123A
[ "$(files_in "$work/requests")" -eq 1 ] || fail "the question was not put into the shared directory"

# The server answers with the record and checks it out to asema1.
station "$work/server" --name palvelin --inbox ../requests
[ "$(files_in "$work/requests")" -eq 0 ] || fail "the server did not take the question"
grep -q "lukittu" "$work/server/station.txt" || fail "the server did not save the check-out"
grep -q "vastaanottaja = asema1" "$work"/server/viesti/* || fail "no record message for asema1"

# The client merges the record it was sent and folds it into its own.
station "$work/client1" --name asema1 --inbox ../server/viesti --merge
[ "$(files_in "$work/server/viesti")" -eq 0 ] || fail "the client did not take its record"
grep -q "Maija" "$work/client1/station.txt" || fail "the client did not keep the record"
[ "$(grep -c 'asiakas {' "$work/client1/station.txt")" -eq 1 ] || fail "the client kept two copies"

# A second client asking for the same customer gets the lock notice naming the holder.
# (The server runs a few ticks, until its shared directory is empty.)
station "$work/client2" --name asema2 --inbox ../server/viesti --ask 010101-123A
station "$work/server" --name palvelin --inbox ../requests --ticks 3
[ "$(files_in "$work/requests")" -eq 0 ] || fail "the server left requests behind"
notice=$(grep -l "vastaanottaja = asema2" "$work"/server/viesti/* || true)
[ -n "$notice" ] || fail "no answer for asema2"
grep -q "lukitsija = asema1" $notice || fail "the answer for asema2 is not a lock notice naming asema1"
station "$work/client2" --name asema2 --inbox ../server/viesti --ticks 2
[ -z "$(grep -l "vastaanottaja = asema2" "$work"/server/viesti/* || true)" ] || fail "the second client did not take its notice"
grep -q "Maija" "$work/client2/station.txt" && fail "the second client got the checked-out record"
grep -q "lukittu" "$work/client2/station.txt" && fail "the lock notice was kept as data"

# A question for a customer the server does not have yet waits in the server's tree; a
# server stopped between ticks keeps it, and answers it once the customer arrives.
mkdir -p "$work/client3"
latin1 "$work/client3/station.txt" <<'TXT'
remotedatabase {
 server = palvelin
 client = asema3
 verkko = ..\requests
}
asiakas {
 henkilötunnus = 020202-222B
 datatextfile = asiakas\uusi
}
TXT
station "$work/client3" --name asema3 --inbox ../server/viesti --ask 020202-222B
station "$work/server" --name palvelin --inbox ../requests
station "$work/server" --name palvelin --inbox ../requests
grep -q "020202-222B" "$work/server/station.txt" || fail "the server lost the question it could not answer yet"
latin1 "$work/requests/uusi" <<'TXT'
viesti {
 lähettäjä = asema3
 vastaanottaja = palvelin
}

asiakas {
 henkilötunnus = 020202-222B
 etunimi = Uusi
}
TXT
station "$work/server" --name palvelin --inbox ../requests
grep -l "vastaanottaja = asema3" "$work"/server/viesti/* >/dev/null 2>&1 || fail "the waiting question was not answered"

echo "two stations: 1 passed, 0 failed"
