#!/usr/bin/env bash
# The program writes, byte for byte, the job file that the plug-in wrote for the same sheet:
#   same_job_as_plugin.sh <tarnis> <sheet.svg> <end-to-end run folder>
# The folder holds the plug-in's job.plt and number.txt (the job number Q issued). The program
# runs marks, then qr from a counter one below that number, then cut.
set -euo pipefail
tarnis=$(realpath "$1")
sheet=$2
run=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
number=$(cat "$run/number.txt")
printf '[TARNISAIOP]\r\nQRCODE=%d\r\n' $((number - 1)) >"$work/counter.ini"

cp "$sheet" "$work/sheet.svg"
"$tarnis" marks "$work/sheet.svg"
"$tarnis" qr "$work/sheet.svg" --counter "$work/counter.ini"
(cd "$work" && "$tarnis" cut sheet.svg)
[ -f "$work/$number.plt" ] || { echo "no $number.plt: the job was not named after the plug-in's number"; exit 1; }
cmp "$run/job.plt" "$work/$number.plt" || { echo "the job files differ"; exit 1; }
echo "identical to the plug-in's job file: $number.plt, $(wc -c <"$work/$number.plt") bytes"
