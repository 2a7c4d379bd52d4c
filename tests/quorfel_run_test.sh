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
expect "standard input" $'file.1\nfile.2\nfile.3' \
    bash -c 'printf "1\n2\r\n3" | "$0" "file.%d"' "$run"
expect "empty lines" $'kick.wav\n.wav\nsnare.wav' \
    bash -c 'printf "kick\r\n\nsnare\n" | "$0" "%s.wav"' "$run"
expect "no input" "" bash -c '"$0" "file.%d" </dev/null' "$run"
expect "format after --" "-1" "$run" -- '-%d' 1

refuse "missing module" "quorfel-run: /nonexistent/quorfel.pd_linux: *" \
    "$run" --module /nonexistent/quorfel.pd_linux 'file.%d' 1
refuse "module without setup" "quorfel-run: $nosetup: no function nosetup_setup" \
    "$run" --module "$nosetup" 'file.%d' 1
refuse "no format" "usage: *" "$run"
refuse "no module file" "usage: *" "$run" --module
refuse "unknown option" "usage: *" "$run" --frobnicate 'file.%d' 1
refuse "-s without word" "usage: *" "$run" 'file.%d' 1 -s

[ "$failures" -eq 0 ] || exit 1
echo "all quorfel-run checks passed"
