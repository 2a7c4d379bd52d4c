#!/usr/bin/env bash
# Installs into temporary folders, through DESTDIR into the default folder
# and through PD_LIB_DIR with PD_EXTENSION, and checks what lands there: the
# module under every name the package gives this platform and precision,
# found first by this platform's hosts as docs/loading.md says, beside the
# help patch, the users' README, CHANGELOG and LICENSE.
# Usage: install_test.sh SOURCE_DIR BUILD_DIR FLOATSIZE
set -euo pipefail
src=$1 build=$2 floatsize=$3
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

expect_folder() { # folder module module_name...
  local folder=$1 module=$2 want actual name
  shift 2
  want=$(printf '%s\n' CHANGELOG.md LICENSE README.md quorfel-help.pd "$@" | sort)
  actual=$(cd "$folder" && find . -type f | sed 's|^\./||' | sort)
  if [ "$actual" != "$want" ]; then
    echo "$folder holds:"; echo "$actual"; echo "expected:"; echo "$want"; exit 1
  fi
  for name in "$@"; do cmp "$module" "$folder/$name"; done
  cmp "$src/quorfel-help.pd" "$folder/quorfel-help.pd"
  cmp "$src/CHANGELOG.md" "$folder/CHANGELOG.md"
  cmp "$src/LICENSE" "$folder/LICENSE"
  cmp "$build/README.md" "$folder/README.md"
}

case $(uname -m) in
x86_64) cpu=amd64 classic=quorfel.l_amd64 ;;
aarch64) cpu=arm64 classic=quorfel.l_arm64 ;;
*) echo "install: no names stated for $(uname -m)"; exit 1 ;;
esac
names=("quorfel.linux-$cpu-$floatsize.so")
[ "$floatsize" = 64 ] || names+=("$classic")
module=$(cd "$build" && compgen -G 'quorfel.pd_linux' || compgen -G 'quorfel.*.so')
DESTDIR="$tmp/root" cmake --install "$build" >/dev/null
folder=$tmp/root/usr/local/lib/pd-externals/quorfel
expect_folder "$folder" "$build/$module" "${names[@]}"
/usr/bin/python3 "$src/tests/loading_check.py" "$src/docs/loading.md" "$folder" "Linux-$cpu-$floatsize"

cmake -S "$src" -B "$tmp/build" -G Ninja -DQUORFEL_TESTS=OFF -DPD_FLOATSIZE="$floatsize" \
  -DPD_LIB_DIR="$tmp/externals" -DPD_EXTENSION=linux-amd64-"$floatsize".so >/dev/null
cmake --build "$tmp/build" --target quorfel >/dev/null
cmake --install "$tmp/build" >/dev/null
expect_folder "$tmp/externals/quorfel" "$tmp/build/quorfel.linux-amd64-$floatsize.so" "quorfel.linux-amd64-$floatsize.so"
echo "install: ok"
