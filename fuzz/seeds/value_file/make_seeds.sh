#!/bin/sh
# Makes the value files' seed corpus: files as the engine writes them ("%d",
# no newline) at the ends of the int range, and as a user or another program
# may leave them: a newline, blanks and a sign, numbers out of range, a
# number followed by text, hex, a fraction, no number at all, nothing.
set -e
cd "$(dirname "$0")"
v() { printf '%s' "$2" > "$1"; }
v zero.dat 0
v score.dat 12345
v negative.dat -7
v max.dat 2147483647
v min.dat -2147483648
v over.dat 2147483648
v under.dat -2147483649
v huge.dat 99999999999999999999999
v newline.dat "$(printf '42\n')"
printf ' \t+12\n' > blanks_sign.dat
v trailing.dat 12abc
v hex.dat 0x1F
v fraction.dat 3.75
v exponent.dat 1e5
v text.dat abc
v sign_only.dat -
: > empty.dat
