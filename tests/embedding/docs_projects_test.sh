#!/usr/bin/env bash
# The projects of docs/embedding.md "Getting the library", made from the
# page's own text: its CMakeLists.txt (by add_subdirectory, or by
# FetchContent: HOW), the minimal host's file that it names, and its shell
# lines, run as they stand, which must print file.7.  The page's two hosts
# must be tests/embedding/c_host.c and cpp_host.cpp, which the other tests
# build.  FetchContent takes the newest commit of a clone of this
# repository (a file:// address, so no network), and the project stops
# with the names of the options its commands give when they are missing.
# Exit status 77 (a skip) where the sources are no git repository of their
# own.
# usage: docs_projects_test.sh subdirectory|fetchcontent SOURCE_DIR
set -uo pipefail
how=$1 src=$2
page=$src/docs/embedding.md
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

# block HEADING LANGUAGE: the first ```LANGUAGE block under the heading
# HEADING, before the next heading (a line of code is never a heading).
block() {
  awk -v heading="$1" -v fence="\`\`\`$2" '
    /^```/ { if (inside) { if (here) exit; inside = 0 } else { inside = 1; here = mine && $0 == fence } next }
    inside { if (here) print; next }
    /^#+ / { mine = ($0 ~ "^#+ " heading "$") }' "$page"
}

c_host=$(block 'A minimal host' c)
cpp_host=$(block 'A minimal host' cpp)
[ "$c_host" = "$(<"$src/tests/embedding/c_host.c")" ] ||
  { echo "FAIL: the C host of docs/embedding.md is not tests/embedding/c_host.c"; exit 1; }
[ "$cpp_host" = "$(<"$src/tests/embedding/cpp_host.cpp")" ] ||
  { echo "FAIL: the C++ host of docs/embedding.md is not tests/embedding/cpp_host.cpp"; exit 1; }

case $how in
  subdirectory) heading='By add_subdirectory' ;;
  fetchcontent) heading='By FetchContent' ;;
  *) echo "usage: docs_projects_test.sh subdirectory|fetchcontent SOURCE_DIR" >&2; exit 2 ;;
esac
app=$tmp/myapp
mkdir "$app"
block "$heading" cmake >"$app/CMakeLists.txt"
block "$heading" sh >"$tmp/lines.sh"
[ -s "$app/CMakeLists.txt" ] && [ -s "$tmp/lines.sh" ] ||
  { echo "FAIL: docs/embedding.md has no cmake block and sh block under '$heading'"; exit 1; }
source=$(sed -n 's/^add_executable([A-Za-z_]* \([A-Za-z_]*\.c\(pp\)\{0,1\}\))$/\1/p' "$app/CMakeLists.txt")
case $source in
  *.c) printf '%s\n' "$c_host" >"$app/$source" ;;
  *.cpp) printf '%s\n' "$cpp_host" >"$app/$source" ;;
  *) echo "FAIL: the project by $how makes no program from one C or C++ file"; exit 1 ;;
esac

# The page's commands leave the generator to CMake, whose default, make,
# need not be installed where Ninja is.
export CMAKE_GENERATOR=Ninja
if [ "$how" = subdirectory ]; then
  ln -s "$src" "$app/quorfel"
else
  # A copy of the sources inside another checkout (scripts/mutate's) is no
  # repository of its own, though git finds the one around it.
  top=$(git -C "$src" rev-parse --show-toplevel 2>/dev/null)
  if [ -z "$top" ] || [ "$(cd "$top" && pwd -P)" != "$(cd "$src" && pwd -P)" ]; then
    echo "skipped: $src is no git repository of its own"; exit 77
  fi
  # Configured without the options its commands give, the project says what
  # it lacks, not CMake's "No download info given".
  if cmake -S "$app" -B "$tmp/bare" >"$tmp/bare.log" 2>&1 ||
    ! grep -q -- '-DQUORFEL_GIT=ADDRESS' "$tmp/bare.log" || ! grep -q -- '-DQUORFEL_COMMIT=COMMIT' "$tmp/bare.log"; then
    cat "$tmp/bare.log"
    echo "FAIL: without its options, the project by FetchContent does not stop with their names"
    exit 1
  fi
  # The page's clone in ~/src/quorfel, under a home of the test's own.
  export HOME=$tmp/home
  git clone -q "$src" "$HOME/src/quorfel" || { echo "FAIL: cannot clone $src"; exit 1; }
fi
if ! out=$(cd "$app" && bash -e "$tmp/lines.sh" 2>"$tmp/log"); then
  echo "$out"
  cat "$tmp/log"
  echo "FAIL: the lines of docs/embedding.md '$heading' stop"
  exit 1
fi
[ "$(tail -n 1 <<<"$out")" = file.7 ] ||
  { echo "$out"; echo "FAIL: the project by $how printed no file.7 last"; exit 1; }
echo "the project of docs/embedding.md by $how builds with its $source and prints file.7"
