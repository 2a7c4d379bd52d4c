#!/bin/bash
# quorfel-run as a user runs it: values from the command line or from standard
# input, and the ways it refuses to start.
# usage: quorfel_run_test.sh QUORFEL_RUN MODULE NOSETUP_MODULE
run=$1
module=$2
nosetup=$3
failures=0
stdout=$(mktemp)
trap 'rm -f "$stdout"' EXIT

fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

# expect NAME WANTED_OUTPUT COMMAND...: stdout must match and the status be 0.
expect() {
    local name=$1 want=$2
    shift 2
    local got
    got=$("$@" 2>&1)
    local status=$?
    [ "$status" -eq 0 ] || fail "$name: exit status $status"
    [ "$got" == "$want" ] || fail "$name: got [$got], wanted [$want]"
}

# refuse NAME PATTERN COMMAND...: exit status 2, nothing on stdout, and one
# line on stderr matching the pattern.
refuse() {
    local name=$1 pattern=$2
    shift 2
    local err status
    err=$("$@" 2>&1 >"$stdout")
    status=$?
    [ "$status" -eq 2 ] || fail "$name: exit status $status"
    [ -s "$stdout" ] && fail "$name: printed [$(cat "$stdout")]"
    [ "$(printf '%s\n' "$err" | wc -l)" -eq 1 ] || fail "$name: stderr not one line: [$err]"
    [[ $err == $pattern ]] || fail "$name: stderr [$err] does not match [$pattern]"
}

expect "arguments" $'file.1\nfile.2\nfile.3' "$run" 'file.%d' 1 2 3
# Numbers become float messages and are truncated by %d; any other word,
# and any word after -s, stays the text it is.
expect "numbers and words" \
    $'file.3\nfile.-2\nfile.0\nfile.1000\nfile.4\nfile.0x10\nfile.inf\nfile.nan\nfile.1e\nfile.2.5\nfile.-s' \
    "$run" 'file.%d' 3 -2.5 .5 1e3 +4 0x10 inf nan 1e -s 2.5 -s -s
expect "module given" "kick.wav" "$run" --module "$module" '%s.wav' kick
expect "found from elsewhere" "ff" env -C / "$run" '%x' 255
# lines NAME INPUT WANTED_STDOUT WANTED_STDERR: INPUT (with printf's
# backslash escapes) on standard input of quorfel-run '<%s>'.
lines() {
    local name=$1 input=$2 want_out=$3 want_err=$4 out err status
    out=$(printf '%b' "$input" | "$run" '<%s>' 2>"$stdout")
    status=$?
    err=$(cat "$stdout")
    [ "$status" -eq 0 ] || fail "stdin $name: exit status $status"
    [ "$out" == "$want_out" ] || fail "stdin $name: got [$out], wanted [$want_out]"
    [ "$err" == "$want_err" ] || fail "stdin $name: stderr [$err], wanted [$want_err]"
}
# Each line is read as the host reads a message's atoms: trimmed, a number or
# a symbol, and several atoms a list of which the box takes the first.
while IFS='|' read -r name input want_out want_err; do
    lines "$name" "$input" "$(printf '%b' "$want_out")" "$(printf '%b' "$want_err")"
done <<'EOF_ROWS'
lines|1\n2\r\n3|<1>\n<2>\n<3>|
padded number|  7  \n|<7>|
tabs and a line end|\t-2.5\t\r\n|<-2>|
symbol|  kick \n|<kick>|
list of numbers|1 2 3\n|<1>|
list of symbols|kick  snare\n|<kick>|
number then symbol|5 kick\n|<5>|
not numbers|0x10\ninf\n1e\n|<0x10>\n<inf>\n<1e>|
blank lines act as bang|kick\n\n \t \nsnare|<kick>\n<snare>|quorfel: no method for 'bang'\nquorfel: no method for 'bang'
EOF_ROWS
expect "no input" "" bash -c '"$0" "file.%d" </dev/null' "$run"
expect "format after --" "-1" "$run" -- '-%d' 1

expect "module in the current folder" "ff" \
    env -C "$(dirname "$module")" "$run" --module "$(basename "$module")" '%x' 255
help=$("$run" --help)
[ $? -eq 0 ] && [[ $help == usage:* && $help == *"standard input"* ]] ||
    fail "--help: [$help]"

refuse "missing module" "quorfel-run: /nonexistent/quorfel.pd_linux: cannot open: No such file or directory" \
    "$run" --module /nonexistent/quorfel.pd_linux 'file.%d' 1
# The loader's library path is not searched for a bare name.
refuse "bare name elsewhere" "quorfel-run: libc.so.6: cannot open: No such file or directory" \
    env -C / "$run" --module libc.so.6 'file.%d' 1
refuse "module without setup" "quorfel-run: $nosetup: no function nosetup_setup" \
    "$run" --module "$nosetup" 'file.%d' 1
refuse "no format" "usage: *" "$run"
refuse "no module file" "quorfel-run: --module needs a module FILE" "$run" --module
refuse "no patch file" "quorfel-run: --patch needs a PATCH file" "$run" --patch
refuse "unknown option" "quorfel-run: unknown option '--frobnicate' *" "$run" --frobnicate 'file.%d' 1
refuse "-s without word" "quorfel-run: -s needs a WORD" "$run" 'file.%d' 1 -s

[ "$failures" -eq 0 ] || exit 1
echo "all quorfel-run checks passed"
