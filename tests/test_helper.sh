# What the shell tests share, sourced by each: fail MESSAGE says what is
# wrong and counts it, and the test goes on to its other checks; finish
# [LINE] ends the test, with status 1 if any check failed, else printing
# LINE, if given, and status 0.
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}
finish() {
  [ "$failures" -eq 0 ] || exit 1
  [ $# -eq 0 ] || echo "$*"
  exit 0
}
