#!/bin/sh
# Pictures of every window in the five languages and both operating modes.
#
#   tools/screenshots.sh BUILD/test_ui [OUTPUT_FOLDER]
#
# Builds nothing: it runs the GUI test that opens the main window once per
# language and mode (each in a temporary program folder with its own settings
# file, on the simulated machine) under a virtual X server, and that test saves
# a picture of each tab, overlay panel and dialog into OUTPUT_FOLDER (default
# ./screenshots). The same test fails when a text is cut off or two controls
# overlap, so the exit status says whether the pictures need a look.
set -eu

if [ $# -lt 1 ] || [ ! -x "$1" ]; then
    echo "usage: $0 PATH/TO/test_ui [OUTPUT_FOLDER]" >&2
    exit 2
fi
program=$1
output=${2:-screenshots}
mkdir -p "$output"
output=$(cd "$output" && pwd)

command -v xvfb-run >/dev/null 2>&1 || { echo "xvfb-run is missing (apt-get install xvfb)" >&2; exit 2; }

status=0
xvfb-run -a -s "-screen 0 1280x800x24" \
    env QT_QPA_PLATFORM=xcb PLENZOR_SCREENSHOTS="$output" \
    "$program" --gtest_filter='Layout.*' || status=$?

count=$(find "$output" -name '*.png' | wc -l)
echo "$count pictures in $output"
exit $status
