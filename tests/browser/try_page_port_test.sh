#!/usr/bin/env bash
# scripts/try-page with its port held by another program, or with a PORT
# that is no port: it says so, names PORT=, prints no "serving" line and no
# traceback, and stops with status 1 before it builds anything.
# usage: try_page_port_test.sh SOURCE_DIR
set -uo pipefail
src=$1
tmp=$(mktemp -d)
holder=
trap '[ -z "$holder" ] || kill "$holder"; rm -rf "$tmp"' EXIT
. "$(dirname "$0")/../test_helper.sh"

# Another program listens on a port the system picks.
python3 -c 'import socket, sys, time
s = socket.socket(); s.bind(("127.0.0.1", 0)); s.listen()
print(s.getsockname()[1], flush=True); time.sleep(600)' >"$tmp/port" &
holder=$!
for _ in $(seq 100); do [ -s "$tmp/port" ] && break; sleep 0.1; done
held=$(cat "$tmp/port")
[ -n "$held" ] || { echo "FAIL: no port held to try"; exit 1; }

# try PORT WANTED_STDERR: the run's status, its output, and that it built
# nothing (the build folder stays unmade).
try() {
  local port=$1 want=$2 out err status
  out=$(PORT=$port PLATFORMS_BUILD_ROOT=$tmp/builds timeout 120 "$src/scripts/try-page" 2>"$tmp/err")
  status=$?
  err=$(cat "$tmp/err")
  [ $status -eq 1 ] || fail "PORT=$port: status $status, not 1"
  [ -z "$out" ] || fail "PORT=$port: printed [$out]"
  [ "$err" = "$want" ] || fail "PORT=$port: said [$err], not [$want]"
  [ ! -e "$tmp/builds" ] || fail "PORT=$port: built before it saw the port"
}
try "$held" "scripts/try-page: port $held is taken by another program; PORT=$((held + 1)) scripts/try-page picks another"
try 8o80 "scripts/try-page: PORT=8o80 is no port number (1 to 65535)"
try 0 "scripts/try-page: PORT=0 is no port number (1 to 65535)"

finish
echo "try-page: a port taken or no port is named, with PORT=, before any build"
