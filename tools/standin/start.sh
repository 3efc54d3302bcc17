#!/usr/bin/env bash
# Starts the stand-in service in the background for a test run or a local run.
#   start.sh STATE_FOLDER [standin.py options...]
# Makes (or keeps) the test CA in STATE_FOLDER/ca (or in the folder that ZELO_STANDIN_CA
# names, e.g. ~/.cache/zelo-client/testca, whose ca.crt the tests' copy of the stage trusts;
# the stage itself never does) and a second, untrusted CA in STATE_FOLDER/untrusted, starts the
# service on loopback (free ports unless --port is given) and waits until it listens.
# STATE_FOLDER/ports.json then holds {"https":..,"http":..,"untrusted":..,"pid":..}.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
state=${1:?usage: start.sh STATE_FOLDER [options]}
shift
mkdir -p "$state"
state=$(cd "$state" && pwd)
ca=${ZELO_STANDIN_CA:-$state/ca}
"$here/make-ca.sh" "$ca" >/dev/null
"$here/make-ca.sh" "$state/untrusted" >/dev/null
"$here/stop.sh" "$state" || true
rm -f "$state/ports.json"
python=$(command -v python3)
setsid "$python" "$here/standin.py" --cert "$ca/server.crt" --key "$ca/server.key" \
  --untrusted-port 0 --untrusted-cert "$state/untrusted/server.crt" --untrusted-key "$state/untrusted/server.key" \
  --port-file "$state/ports.json" --record "$state/requests.jsonl" "$@" \
  >"$state/standin.log" 2>&1 </dev/null &
echo $! >"$state/standin.pid"
for _ in $(seq 1 100); do
  [ -s "$state/ports.json" ] && { cat "$state/ports.json"; echo; exit 0; }
  kill -0 "$(cat "$state/standin.pid")" 2>/dev/null || break
  sleep 0.1
done
echo "stand-in did not start; see $state/standin.log" >&2
cat "$state/standin.log" >&2 || true
exit 1
