#!/bin/bash
# quorfel-run as a user runs it: values from the command line or from standard
# input, and the ways it refuses to start.
# usage: quorfel_run_test.sh QUORFEL_RUN MODULE NOSETUP_MODULE
run=$1
module=$2
nosetup=$3
patches=$(dirname "$0")/patches
stdout=$(mktemp)
fifos=$(mktemp -d)
trap 'rm -rf "$stdout" "$fifos"' EXIT

. "$(dirname "$0")/../test_helper.sh"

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

# refuse NAME PATTERN COMMAND...: exit status 2, nothing on stdout, and on
# stderr as many lines as the pattern has, matching it.
refuse() {
    local name=$1 pattern=$2
    shift 2
    local err status
    err=$("$@" 2>&1 >"$stdout" </dev/null)
    status=$?
    [ "$status" -eq 2 ] || fail "$name: exit status $status"
    [ -s "$stdout" ] && fail "$name: printed [$(cat "$stdout")]"
    [ "$(printf '%s\n' "$err" | wc -l)" -eq "$(printf '%s\n' "$pattern" | wc -l)" ] ||
        fail "$name: stderr [$err] has not the lines of [$pattern]"
    [[ $err == $pattern ]] || fail "$name: stderr [$err] does not match [$pattern]"
}

expect "arguments" $'file.1\nfile.2\nfile.3' "$run" 'file.%d' 1 2 3
# Numbers become float messages and are truncated by %d; any other word,
# and any word after -s, stays the text it is.
expect "numbers and words" \
    $'file.3\nfile.-2\nfile.0\nfile.1000\nfile.4\nfile.0x10\nfile.inf\nfile.nan\nfile.1e\nfile.2.5\nfile.-s' \
    "$run" 'file.%d' 3 -2.5 .5 1e3 +4 0x10 inf nan 1e -s 2.5 -s -s
# -f sends a float, NaN and the infinities too, as the README's rules show
# them; the sign of a NaN is kept.
expect "floats by -f" \
    $' -inf\n-nan/-nan/-NAN\nnan/nan/NAN\ninf/inf/INF\n+inf/+inf/+INF\n2.500000/2/2\n-0.000000/0/0\n1000.000000/1000/3E8\n-f/-f/-f' \
    bash -c '"$0" %05d -f -inf && "$0" %f/%d/%X -f -nan -f nan -f inf && "$0" %+f/%+d/%+X -f +inf &&
        "$0" %f/%d/%X -f 2.5 -f -0 -f 1e3 -s -f' "$run"
expect "module given" "kick.wav" "$run" --module "$module" '%s.wav' kick
expect "found from elsewhere" "ff" env -C / "$run" '%x' 255
# lines MODE NAME INPUT STATUS WANTED_STDOUT WANTED_STDERR: INPUT (with
# printf's backslash escapes) on standard input of quorfel-run '<%s>', read
# as message boxes (MODE box) or word by word (MODE words).
lines() {
    local mode=$1 name=$2 input=$3 want_status=$4 want_out=$5 want_err=$6 out err status option=()
    [ "$mode" = words ] && option=(--words)
    out=$(printf '%b' "$input" | "$run" "${option[@]}" '<%s>' 2>"$stdout")
    status=$?
    err=$(cat "$stdout")
    [ "$status" -eq "$want_status" ] || fail "stdin $mode $name: exit status $status"
    [ "$out" == "$want_out" ] || fail "stdin $mode $name: got [$out], wanted [$want_out]"
    [ "$err" == "$want_err" ] || fail "stdin $mode $name: stderr [$err], wanted [$want_err]"
}
# As message boxes, each line is a box's text: commas separate messages, a
# number first makes a float or a list (of which the box takes the first
# atom), symbol, float and list say what they are, and any other first word
# is a message the box has no method for.  Word by word, each line is a list
# of numbers and symbols.
while IFS='|' read -r mode name input want_status want_out want_err; do
    lines "$mode" "$name" "$input" "$want_status" "$(printf '%b' "$want_out")" "$(printf '%b' "$want_err")"
done <<'EOF_ROWS'
box|what a patcher types|kick\nlist snare\nsymbol kick\nbang\n1, 2, 3\n|0|<snare>\n<kick>\n<1>\n<2>\n<3>|quorfel: no method for 'kick'\nquorfel: no method for 'bang'
box|numbers, padded, with line ends|1\n2\r\n  7  \n\t-2.5\t\r\n3|0|<1>\n<2>\n<7>\n<-2>\n<3>|
box|a list gives its first atom|1 2 3\n5 kick\nlist kick snare\nlist 4\n|0|<1>\n<5>\n<kick>\n<4>|
box|float and symbol without and with an atom|float\nfloat 2.5 9\nsymbol\nsymbol 7\nsymbol a\\ b\nsymbol \\,\n|0|<0>\n<2>\n<>\n<7>\n<a b>\n<,>|
box|an empty list acts as bang|list\n|0||quorfel: no method for 'bang'
box|a word that is no number is a selector|0x10\ninf\n1e\n|0||quorfel: no method for '0x10'\nquorfel: no method for 'inf'\nquorfel: no method for '1e'
box|empty messages send nothing|\n \t \n,\n, symbol a ,, symbol b,\n|0|<a>\n<b>|
box|after a semicolon a receiver is named|symbol a; r 1, 2\n|0|<a>|r: no such object\n2: no such object
box|a zero byte skips its line|symbol a\nsymbol \0b\nsymbol c\n|1|<a>\n<c>|quorfel-run: standard input:2: a zero byte: this is not a text file
words|lines|1\n2\r\n3|0|<1>\n<2>\n<3>|
words|padded number|  7  \n|0|<7>|
words|tabs and a line end|\t-2.5\t\r\n|0|<-2>|
words|symbol|  kick \n|0|<kick>|
words|list of numbers|1 2 3\n|0|<1>|
words|list of symbols|kick  snare\n|0|<kick>|
words|number then symbol|5 kick\n|0|<5>|
words|commas stay in words|1, 2\nsymbol a,b\n|0|<1,>\n<symbol>|
words|not numbers|0x10\ninf\n1e\n|0|<0x10>\n<inf>\n<1e>|
words|blank lines act as bang|kick\n\n \t \nsnare|0|<kick>\n<snare>|quorfel: no method for 'bang'\nquorfel: no method for 'bang'
EOF_ROWS
expect "no input" "" bash -c '"$0" "file.%d" </dev/null' "$run"

# In a pipe, each result is out before the next line comes: read through a
# fifo while the writer still holds standard input open.  The read's limit
# only keeps a run that holds its output back from hanging the suite.
piped() {
    local name=$1 option=$2 line
    mkfifo "$fifos/in" "$fifos/out"
    "$run" $option 'file.%d' <"$fifos/in" >"$fifos/out" 2>/dev/null &
    local pid=$!
    exec 3>"$fifos/in" 4<"$fifos/out"
    echo 7 >&3
    if IFS= read -r -t 60 line <&4 && [ "$line" == file.7 ]; then
        echo 8 >&3
        IFS= read -r -t 60 line <&4 && [ "$line" == file.8 ] || fail "$name: second line [$line]"
    else
        fail "$name: no first line while standard input was open [$line]"
    fi
    exec 3>&-
    IFS= read -r -t 60 line <&4 && fail "$name: more after the input ended [$line]"
    exec 4<&-
    wait "$pid" || fail "$name: exit status $?"
    rm -f "$fifos/in" "$fifos/out"
}
piped "pipe, message boxes" ""
piped "pipe, words" --words
# With both streams in one pipe, error lines stand where they happened.
expect "errors in order, message boxes" $'file.7\nquorfel: no method for \'kick\'\nfile.8' \
    bash -c 'printf "7\nkick\n8\n" | "$0" "file.%d" 2>&1 | cat' "$run"
expect "errors in order, words" $'file.7\nquorfel: no method for \'bang\'\nfile.8' \
    bash -c 'printf "7\n\n8\n" | "$0" --words "file.%d" 2>&1 | cat' "$run"
expect "errors in order, a patch" \
    $'out: symbol <1>\nquorfel: no method for \'kick\'\nout: symbol <>\nout: symbol <0>\nout: symbol <1>\nout: symbol <a b>\nout: symbol <-2>\nout: 4\nsomewhere: no such object\nelsewhere: no such object\nout: symbol <12>\ninner: -0.25\nout: symbol <last>' \
    bash -c '"$0" --patch "$1" 2>&1 | cat' "$run" "$patches/messages.pd"
# Before FORMAT every word that begins with '-' is an option, so a mistyped
# or misplaced one is refused, not taken for the format; after "--", and
# after FORMAT, such words are the format and values.
expect "format after --" "-1" "$run" -- '-%d' 1
expect "after FORMAT, no word is an option" $'-inf\n-3\n--\n-h\n--module' "$run" '%s' -inf -3 -- -h --module
expect "a value that is a negative number" $'-3\n--3' bash -c '"$0" %d -3 && "$0" -- -%d -3' "$run"
for word in -x - -inf; do
    refuse "format $word without --" \
        "quorfel-run: unknown option '$word' (quorfel-run --help lists them; a FORMAT that begins with '-' goes after '--': quorfel-run -- '$word' ...)" \
        "$run" "$word" 1
done
for option in -f -s; do
    refuse "$option before FORMAT" \
        "quorfel-run: $option comes after FORMAT (quorfel-run FORMAT $option ...); a FORMAT that begins with '-' goes after '--': quorfel-run -- '$option' ..." \
        "$run" "$option" -inf
done

expect "module in the current folder" "ff" \
    env -C "$(dirname "$module")" "$run" --module "$(basename "$module")" '%x' 255
for option in --help -h; do
    help=$("$run" "$option" </dev/null)
    [ $? -eq 0 ] && [[ $help == usage:* && $help == *"standard input"* && $help == *"[--] FORMAT"* ]] ||
        fail "$option: [$help]"
done
# A format is read as a box's text, so one that a box holds differently, or
# not at all, is refused as the host refuses the box.
expect "format with escaped space, trimmed" "a b.1" "$run" ' a\ b.%d ' 1
expect "empty format" "" "$run" '' 1
refuse "format with a space" $'quorfel: too many arguments (at most 1)\nquorfel file %d ... couldn\'t create' \
    "$run" 'file %d' 1
refuse "format that is a number" $'quorfel: argument 1 must be a symbol\nquorfel 5 ... couldn\'t create' \
    "$run" 5 7
refuse "format that is an exponent" $'quorfel: argument 1 must be a symbol\nquorfel 1000 ... couldn\'t create' \
    "$run" 1e3 7
refuse "format with a comma" $'quorfel: too many arguments (at most 1)\nquorfel a , b ... couldn\'t create' \
    "$run" 'a,b' 1
refuse "format that is a semicolon" $'quorfel: argument 1 must be a symbol\nquorfel ; ... couldn\'t create' \
    "$run" ';' 1
refuse "format with a dollar sign" "quorfel-run: *no format holds a dollar sign: 'file\$1.%d'" \
    "$run" 'file$1.%d' 1

refuse "missing module" "quorfel-run: /nonexistent/quorfel.pd_linux: cannot open: No such file or directory" \
    "$run" --module /nonexistent/quorfel.pd_linux 'file.%d' 1
# The loader's library path is not searched for a bare name.
refuse "bare name elsewhere" "quorfel-run: libc.so.6: cannot open: No such file or directory" \
    env -C / "$run" --module libc.so.6 'file.%d' 1
refuse "module without setup" "quorfel-run: $nosetup: no function nosetup_setup" \
    "$run" --module "$nosetup" 'file.%d' 1
refuse "no format" $'usage: *\n*\n*' "$run"
refuse "no module file" "quorfel-run: --module needs a module FILE" "$run" --module
refuse "no patch file" "quorfel-run: --patch needs a PATCH file" "$run" --patch
refuse "missing patch" "quorfel-run: /nonexistent/a.pd: cannot open: No such file or directory" \
    "$run" --patch /nonexistent/a.pd
refuse "unknown option" "quorfel-run: unknown option '--frobnicate' *" "$run" --frobnicate 'file.%d' 1
refuse "-s without word" "quorfel-run: -s needs a WORD" "$run" 'file.%d' 1 -s
refuse "-f without number" "quorfel-run: -f needs a NUMBER" "$run" 'file.%d' 1 -f
for word in x infinity NaN 0x10 inf1 --inf; do
    refuse "-f $word" "quorfel-run: -f needs a decimal number, nan or inf, not '$word'" "$run" 'file.%d' -f "$word"
done
refuse "--patch with a value" "quorfel-run: --patch runs the patch alone, and takes no FORMAT or VALUE: '5'" \
    "$run" --patch "$patches/messages.pd" 5

finish "all quorfel-run checks passed"
