#!/usr/bin/env bash
# Installs what is missing, builds, and runs vornichtml.
#   ./run.sh ARGS...  starts vornichtml with the arguments, e.g. ./run.sh -fab page.htm
#                     (format page.htm in place with a backup, unattended, no display needed)
#   ./run.sh          opens the program on a copy of the sample page when a display is there;
#                     without one it formats a copy of the sample page headless with the
#                     default style and prints where the result is and its first lines.
set -euo pipefail
ROOT="$(cd "$(dirname "$0")" && pwd)"
# Builds only the programs it runs and their data (./test.sh builds everything).
"$ROOT/tools/build.sh" --programs >&2
BUILD="${BUILD_DIR:-build}"
case "$BUILD" in /*) ;; *) BUILD="$ROOT/$BUILD" ;; esac
BIN="$BUILD/bin/vornichtml"
have_display() { [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; }

# Runs with the letter A need no display; without one, the program refuses the others itself.
if [ $# -gt 0 ]; then
    exec "$BIN" "$@"
fi

# The copy of the sample page lives in one folder of the build, made anew by every run.
WORK="$BUILD/sample"
rm -rf "$WORK"
mkdir -p "$WORK"
cp "$ROOT/data/sample/sample.htm" "$WORK/sample.htm"
if have_display; then
    echo "Opening a copy of the sample page: $WORK/sample.htm" >&2
    exec "$BIN" "$WORK/sample.htm"
fi

# No display: a program folder of its own (no prg.ini, so the default style applies), removed
# when the run has ended.
PROGRAM="$WORK/program"
trap 'rm -rf "$PROGRAM"' EXIT
mkdir -p "$PROGRAM"
cp -r "$ROOT/data/." "$PROGRAM/"
cp "$BIN" "$PROGRAM/vornichtml"
status=0
"$PROGRAM/vornichtml" -fab "$WORK/sample.htm" || status=$?
if [ "$status" -ne 0 ]; then
    echo "vornichtml could not format $WORK/sample.htm (exit status $status)." >&2
    exit "$status"
fi
echo "Formatted with the default style: $WORK/sample.htm"
echo "The original is kept as:          $WORK/sample.htm.pbak"
echo "Its first lines:"
head -n 25 "$WORK/sample.htm" | tr -d '\r'
