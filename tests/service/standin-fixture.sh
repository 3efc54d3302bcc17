#!/usr/bin/env bash
# ctest fixture of the service tests: starts or stops the stand-in service.
#   standin-fixture.sh start STATE_FOLDER TEST_BIN_FOLDER
#   standin-fixture.sh stop STATE_FOLDER
# The test programs trust only the stand-in's test CA: it becomes the CA bundle that
# libcurl reads beside them, so no test can reach a public server by mistake.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
case "${1:-}" in
  start)
    "$root/tools/standin/start.sh" "$2"
    mkdir -p "$3"
    cp "${ZELO_STANDIN_CA:-$2/ca}/ca.crt" "$3/curl-ca-bundle.crt"
    ;;
  stop)
    "$root/tools/standin/stop.sh" "$2"
    ;;
  *)
    echo "usage: $0 start STATE TESTBIN | stop STATE" >&2
    exit 2
    ;;
esac
