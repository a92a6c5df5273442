#!/bin/sh
# Makes the data-folder file's seed corpus: the one-line file as users write
# it (a folder with and without its trailing backslash, CR LF or no line end,
# a drive root), as this system would write it (a UTF-8 folder with '/'), in
# Shift-JIS with a 0x5C trail byte, and the shapes a reader must bound (an
# empty file, a line of exactly the buffer's size and one longer, a NUL
# inside the line, a second line).
set -e
cd "$(dirname "$0")"
printf 'D:\\Save\\\n' > save_slash.txt
printf 'D:\\Save' > save_no_newline.txt
printf 'D:\\Save\r\n' > save_crlf.txt
printf 'C:\\\n' > root.txt
printf '\\\n' > backslash_only.txt
printf '/home/user/\343\202\273\343\203\274\343\203\226\n' > utf8.txt
printf 'D:\\\203\134\203\164\203\147\\\n' > sjis_5c.txt
: > empty.txt
python3 - <<'PY'
open('line255.txt', 'wb').write(b'D:\\' + b'a' * 252)
open('line300.txt', 'wb').write(b'D:\\' + b'b' * 297 + b'\n')
open('nul.txt', 'wb').write(b'D:\\Sa\0ve\n')
open('two_lines.txt', 'wb').write(b'E:\\Games\n F:\\Other\\\n')
PY
