#!/usr/bin/env bash
# The web host of docs/embedding.md: its shell lines, as written, build
# libquorfel.a for WebAssembly, link a host program in C with plain emcc
# (the C host of tests/embedding as myhost.c) and run it under Node.js,
# which must print file.7.
# usage: web_consumer_test.sh SOURCE_DIR
set -uo pipefail
src=$1
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
awk '/^```/ { if (inside) { if (block ~ /emcc/) { printf "%s", block; exit } inside = 0 }
              else if ($0 == "```sh") { inside = 1; block = "" } next }
     inside { block = block $0 "\n" }' "$src/docs/embedding.md" >"$tmp/lines.sh"
[ -s "$tmp/lines.sh" ] || { echo "FAIL: docs/embedding.md has no sh block that runs emcc"; exit 1; }
ln -s "$src" "$tmp/quorfel"
cp "$src/tests/embedding/c_host.c" "$tmp/myhost.c"
if ! out=$(cd "$tmp" && bash -e lines.sh 2>"$tmp/log"); then
  echo "$out"
  cat "$tmp/log"
  echo "FAIL: the web host's lines of docs/embedding.md stop"
  exit 1
fi
[ "$(tail -n 1 <<<"$out")" = file.7 ] || { echo "FAIL: the web host printed: $out"; exit 1; }
echo "a web host linked with plain emcc as docs/embedding.md says runs under Node.js"
