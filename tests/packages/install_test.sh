#!/usr/bin/env bash
# Installs into temporary folders and checks what lands where: under the
# install prefix (through DESTDIR, --prefix and CMAKE_INSTALL_PREFIX) in
# PREFIX/lib/pd-externals/quorfel, and in PD_LIB_DIR/quorfel whatever the
# prefix; there, the module under every name the package gives this platform
# and precision, found first by this platform's hosts as docs/loading.md
# says, beside the help patch, the users' README (for Linux alone),
# CHANGELOG and LICENSE; and that its last line says where that is and
# whether hosts look there.
# Usage: install_test.sh SOURCE_DIR BUILD_DIR FLOATSIZE
set -euo pipefail
src=$1 build=$2 floatsize=$3
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

expect_folder() { # folder build module module_name...
  local folder=$1 build=$2 module=$3 want actual name
  shift 3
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
  bash "$src/tests/packages/readme_files_check.sh" "$folder"
  bash "$src/tests/packages/readme_systems_check.sh" "$folder/README.md" Linux
}

case $(uname -m) in
x86_64) cpu=amd64 ;;
aarch64) cpu=arm64 ;;
*) echo "install: no names stated for $(uname -m)"; exit 1 ;;
esac
names=("quorfel.linux-$cpu-$floatsize.so")
[ "$cpu" = arm64 ] && names+=("quorfel.linux-armv8-$floatsize.so")
[ "$floatsize" = 64 ] || names+=("quorfel.l_$cpu")
module=$(cd "$build" && compgen -G 'quorfel.pd_linux' || compgen -G 'quorfel.*.so')
prefix=$(sed -n 's/^CMAKE_INSTALL_PREFIX:PATH=//p' "$build/CMakeCache.txt")
DESTDIR="$tmp/root" cmake --install "$build" >/dev/null
folder=$tmp/root$prefix/lib/pd-externals/quorfel
expect_folder "$folder" "$build" "$build/$module" "${names[@]}"
/usr/bin/python3 "$src/tests/packages/loading_check.py" "$src/docs/loading.md" "$folder" "Linux-$cpu-$floatsize"
said=$(HOME=$tmp/home cmake --install "$build" --prefix "$tmp/home/.local" | tail -n 1)
expect_folder "$tmp/home/.local/lib/pd-externals/quorfel" "$build" "$build/$module" "${names[@]}"
# Its last line says where the folder went, that hosts look there only when
# told, and how to tell them.
expect_said() { # what_was_said what_it_should_say
  [[ $1 == *"$2"* ]] || { echo "install said: $1"; echo "not: $2"; exit 1; }
}
expect_said "$said" "-- quorfel: installed in $tmp/home/.local/lib/pd-externals/quorfel. Hosts look in $tmp/home/.local/lib/pd-externals only when told: add it to the host's search path"
expect_said "$said" "-path $tmp/home/.local/lib/pd-externals"
expect_said "$said" "($tmp/home/.local/lib/pd/extra, $tmp/home/pd-externals, /usr/local/lib/pd-externals)"

# A build folder configured before PD_LIB_DIR lost its default holds that
# default, which gives way to the prefix as the default did.
cmake -S "$src" -B "$tmp/build" -G Ninja -DQUORFEL_TESTS=OFF -DPD_FLOATSIZE="$floatsize" \
  -DCMAKE_INSTALL_PREFIX="$tmp/configured" -DPD_LIB_DIR=/usr/local/lib/pd-externals >/dev/null
cmake --build "$tmp/build" --target quorfel >/dev/null
cmake --install "$tmp/build" >/dev/null
expect_folder "$tmp/configured/lib/pd-externals/quorfel" "$tmp/build" "$tmp/build/$module" "${names[@]}"

# PD_LIB_DIR wins over any prefix; a folder where hosts look is named so.
externals=$tmp/home/.local/lib/pd/extra
cmake -S "$src" -B "$tmp/build" -DPD_LIB_DIR="$externals" -DPD_EXTENSION=linux-amd64-"$floatsize".so >/dev/null
cmake --build "$tmp/build" --target quorfel >/dev/null
said=$(HOME=$tmp/home cmake --install "$tmp/build" --prefix "$tmp/elsewhere" | tail -n 1)
expect_folder "$externals/quorfel" "$tmp/build" "$tmp/build/quorfel.linux-amd64-$floatsize.so" "quorfel.linux-amd64-$floatsize.so"
[ ! -e "$tmp/elsewhere" ] || { echo "PD_LIB_DIR given, yet the install wrote to the prefix: $(find "$tmp/elsewhere")"; exit 1; }
expect_said "$said" "-- quorfel: installed in $externals/quorfel, where hosts look for objects"
echo "install: ok"
