#!/bin/sh
# The whole `plenzor-cli vectorise` command against `potrace -t 0`, as whole
# processes side by side in one run: a 4000 x 3000 drawing as an uncompressed
# 24-bit BMP for plenzor-cli and as PBM for potrace (every outline traced,
# no speckle dropped). Then the peak memory of the command, less that of the
# program doing nothing, in bytes per pixel of the picture.
#
#   bench/vectorise-vs-potrace.sh [path/to/plenzor-cli]    (default build/plenzor-cli)
#
# Needs hyperfine, potrace, ImageMagick's convert and GNU time. Goals: the
# command no slower than potrace, its picture memory under 2 bytes a pixel.
set -eu
cli=${1:-build/plenzor-cli}
[ -x "$cli" ] || { echo "no $cli: build it first (make build)" >&2; exit 1; }
for tool in hyperfine potrace convert /usr/bin/time; do
    command -v "$tool" >/dev/null || { echo "$tool is missing" >&2; exit 1; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# A sign maker's drawing: lettering, a ring and a frame, anti-aliased edges.
convert -size 4000x3000 xc:white -fill black -font DejaVu-Sans-Bold \
    -pointsize 600 -draw "text 150,800 'FOAM'" -pointsize 300 -draw "text 200,1400 'Hot wire 42'" \
    -draw "circle 3000,2200 3000,1500" -fill white -draw "circle 3000,2200 3000,1900" \
    -fill black -draw "rectangle 300,1800 1800,2800" -fill white -draw "rectangle 600,2000 1500,2600" \
    -type truecolor BMP3:"$work/drawing.bmp"
convert "$work/drawing.bmp" -threshold 50% "$work/drawing.pbm"
pixels=$((4000 * 3000))

hyperfine -N --warmup 3 --runs 20 --export-json "$work/times.json" \
    -n plenzor-cli "$cli vectorise $work/drawing.bmp" \
    -n potrace "potrace -t 0 $work/drawing.pbm -o $work/drawing.eps"

python3 - "$work/times.json" <<'EOF'
import json, sys
runs = {r["command"]: r for r in json.load(open(sys.argv[1]))["results"]}
ours, theirs = runs["plenzor-cli"]["median"], runs["potrace"]["median"]
print(f"median: plenzor-cli {ours * 1000:.1f} ms, potrace {theirs * 1000:.1f} ms, ratio {ours / theirs:.2f}"
      + ("  (goal met)" if ours <= theirs else "  (goal: ratio 1.00 or less)"))
EOF

peak() { /usr/bin/time -f %M "$@" 2>&1 >/dev/null | tail -n 1; }
idle=$(peak "$cli" --version)
busy=$(peak "$cli" vectorise "$work/drawing.bmp")
input=$(stat -c %s "$work/drawing.bmp")
python3 - "$idle" "$busy" "$pixels" "$input" <<'EOF'
import sys
idle, busy, pixels, input_bytes = (int(v) for v in sys.argv[1:])
picture = (busy - idle) * 1024
print(f"peak memory: {busy} KB, {idle} KB doing nothing; picture {picture / pixels:.2f} bytes a pixel"
      f" (input file {input_bytes / pixels:.2f} bytes a pixel)"
      + ("  (goal met)" if picture < 2 * pixels + input_bytes else "  (goal: under 2 bytes a pixel plus the input)"))
EOF
