#!/usr/bin/env bash
# Installs into temporary folders, through DESTDIR into the default folder
# and through PD_LIB_DIR with PD_EXTENSION, and checks what lands there.
# Usage: install_test.sh SOURCE_DIR BUILD_DIR FLOATSIZE
set -euo pipefail
src=$1 build=$2 floatsize=$3
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

expect_folder() { # folder module_name
  local want actual
  want=$(printf '%s\n' LICENSE README.md quorfel-help.pd "$2" | sort)
  actual=$(cd "$1" && find . -type f | sed 's|^\./||' | sort)
  if [ "$actual" != "$want" ]; then
    echo "$1 holds:"; echo "$actual"; echo "expected:"; echo "$want"; exit 1
  fi
  cmp "$src/quorfel-help.pd" "$1/quorfel-help.pd"
  cmp "$src/LICENSE" "$1/LICENSE"
  cmp "$src/README.md" "$1/README.md"
}

module=$(cd "$build" && compgen -G 'quorfel.pd_linux' || compgen -G 'quorfel.*.so')
DESTDIR="$tmp/root" cmake --install "$build" >/dev/null
expect_folder "$tmp/root/usr/local/lib/pd-externals/quorfel" "$module"
cmp "$build/$module" "$tmp/root/usr/local/lib/pd-externals/quorfel/$module"

cmake -S "$src" -B "$tmp/build" -G Ninja -DQUORFEL_TESTS=OFF -DPD_FLOATSIZE="$floatsize" \
  -DPD_LIB_DIR="$tmp/externals" -DPD_EXTENSION=linux-amd64-"$floatsize".so >/dev/null
cmake --build "$tmp/build" --target quorfel >/dev/null
cmake --install "$tmp/build" >/dev/null
expect_folder "$tmp/externals/quorfel" "quorfel.linux-amd64-$floatsize.so"
echo "install: ok"
