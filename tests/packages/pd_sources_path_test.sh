#!/usr/bin/env bash
# Builds the module against a header in another folder, as with an installed
# host's m_pd.h, and checks that the module was compiled from that header:
# the stand-in header renames one host function, visible among the module's
# undefined symbols.
# Usage: pd_sources_path_test.sh SOURCE_DIR FLOATSIZE
set -euo pipefail
src=$1 floatsize=$2
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
mkdir "$tmp/installed"
cat >"$tmp/installed/m_pd.h" <<HEADER
#define gensym installed_gensym
#include "$src/include/m_pd.h"
HEADER
cmake -S "$src" -B "$tmp/build" -G Ninja -DQUORFEL_TESTS=OFF -DPD_FLOATSIZE="$floatsize" \
  -DPD_SOURCES_PATH="$tmp/installed" >/dev/null
cmake --build "$tmp/build" --target quorfel >/dev/null
undefined=$(nm -D --undefined-only "$tmp"/build/quorfel.*)
grep -qw installed_gensym <<<"$undefined" || { echo "module not built from PD_SOURCES_PATH:"; echo "$undefined"; exit 1; }
if cmake -S "$src" -B "$tmp/bad" -G Ninja -DQUORFEL_TESTS=OFF -DPD_SOURCES_PATH="$tmp/nowhere" >/dev/null 2>&1; then
  echo "a PD_SOURCES_PATH without m_pd.h was accepted"; exit 1
fi
echo "PD_SOURCES_PATH: ok"
