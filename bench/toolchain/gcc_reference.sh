#!/bin/sh
# Instructions one call of each kernel executes when built by a host cross compiler for 32-bit
# little-endian MIPS at -O2 and run on a user-mode emulator: the reference the compiler's own
# figures (lcc_records) are read against. A measurement aid only; nothing in the build uses it.
# Needs gcc-mipsel-linux-gnu and qemu-user. One call = the count with REPS=2 minus REPS=1.
set -eu
here=$(dirname "$0")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
count() { # source reps -> instructions executed by the whole program
    mipsel-linux-gnu-gcc -O2 -fno-pic -mno-abicalls -static -w -DREPS="$2" -o "$work/p" "$1" 2>/dev/null
    qemu-mipsel -singlestep -d exec,nochain -D "$work/log" "$work/p" >/dev/null
    grep -c '^Trace' "$work/log"
}
printf '%-14s %12s\n' kernel gcc-O2
for k in fir matmul crc32 sort float_filter; do
    one=$(count "$here/kernels/$k.c" 1)
    two=$(count "$here/kernels/$k.c" 2)
    printf '%-14s %12d\n' "$k" $((two - one))
done
