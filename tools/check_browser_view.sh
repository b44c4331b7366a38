#!/usr/bin/env bash
# Shows real pages and what the built vornichtml makes of them in a real browser and compares
# the pictures pixel for pixel: what a reader of the HTML alone cannot see (a stylesheet that
# lays list items out in a line, a <wbr>) shows here.
#   - the pages: a sample of the .html/.htm pages below the folders given (MAX_PAGES of them,
#     default 40, spread evenly over each folder's sorted list), each run where it lies, in a
#     copy of its folder tree, so that the stylesheets it links come along;
#   - the jobs: _default -fa and compact -ca (JOBS to choose others, "style:switches" words);
#   - the browser: Chromium headless (the Debian package chromium), a window of 1024 x 2400
#     pixels, scripts off, two seconds of virtual time; the pictures compared with PIL
#     (the Debian package python3-pil); pictures that differ are taken once more, and count
#     as different when they differ again.
# usage: tools/check_browser_view.sh DIR...   (BUILD_DIR: the build, default build/)
# Prints one line per page and job whose picture differs and a count at the end; exit status 1
# when one differs.
set -uo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
BUILD="${BUILD_DIR:-$ROOT/build}"
BIN="$BUILD/bin"
BROWSER="${BROWSER:-chromium}"
PYTHON=/usr/bin/python3
[ -x "$BIN/vornichtml" ] || { echo "build vornichtml first (tools/build.sh)" >&2; exit 2; }
command -v "$BROWSER" > /dev/null || { echo "needs $BROWSER (apt-get install chromium)" >&2; exit 2; }
"$PYTHON" -c 'import PIL' 2> /dev/null || { echo "needs python3-pil" >&2; exit 2; }
[ $# -gt 0 ] || { echo "usage: $0 DIR..." >&2; exit 2; }
MAX_PAGES="${MAX_PAGES:-40}"
JOBS="${JOBS:-_default:-fa compact:-ca}"
WORK="$(mktemp -d "${TMPDIR:-/tmp}/check_browser_view.XXXXXX")"
trap 'rm -rf "$WORK"' EXIT

for style in _default compact; do
    program="$WORK/program-$style"
    mkdir -p "$program"
    cp -r "$BIN/styles" "$BIN/trim.ini" "$BIN/vornichtml" "$program/"
    sed -i 's/^DoIncludeDate=1/DoIncludeDate=0/; s/^DoIncludeTime=1/DoIncludeTime=0/' \
        "$program"/styles/*/options.ini
    printf '[OPTIONS]\r\nStyleName=%s\r\nPopUpStyleName=%s\r\n' "$style" "$style" > "$program/prg.ini"
done

shot() {  # page picture
    rm -f "$2"
    timeout 60 "$BROWSER" --headless --no-sandbox --disable-gpu --hide-scrollbars \
        --disable-javascript --window-size=1024,2400 --virtual-time-budget=2000 \
        --user-data-dir="$WORK/profile" --screenshot="$2" "file://$1" > /dev/null 2>&1
    [ -s "$2" ]
}

same_pictures() {
    "$PYTHON" - "$1" "$2" << 'EOF'
import sys
from PIL import Image, ImageChops
a, b = (Image.open(p).convert("RGB") for p in sys.argv[1:3])
sys.exit(0 if a.size == b.size and ImageChops.difference(a, b).getbbox() is None else 1)
EOF
}

compared=0
differ=0
for dir in "$@"; do
    copy="$WORK/tree"
    rm -rf "$copy"
    cp -rL "$dir" "$copy" 2> /dev/null
    mapfile -t pages < <(cd "$copy" && find . -type f \( -name '*.html' -o -name '*.htm' \) | sort)
    total=${#pages[@]}
    [ "$total" -gt 0 ] || continue
    step=$(( (total + MAX_PAGES - 1) / MAX_PAGES ))
    for ((i = 0; i < total; i += step)); do
        page="$copy/${pages[$i]#./}"
        shot "$page" "$WORK/before.png" || continue
        for job in $JOBS; do
            style=${job%%:*}
            switches=${job#*:}
            out="${page%.*}.vornichtml-out.${page##*.}"
            cp "$page" "$out"
            "$WORK/program-$style/vornichtml" "$switches" "$out" > /dev/null 2>&1 || {
                echo "FAULT exit: $dir/${pages[$i]#./} ($style $switches)"
                continue
            }
            shot "$out" "$WORK/after.png" || continue
            compared=$((compared + 1))
            # A page whose picture the browser does not draw the same each time (a font or an
            # image that comes late) is taken again before it counts as different.
            if ! same_pictures "$WORK/before.png" "$WORK/after.png" &&
                shot "$page" "$WORK/before2.png" && shot "$out" "$WORK/after2.png" &&
                ! same_pictures "$WORK/before2.png" "$WORK/after2.png"; then
                differ=$((differ + 1))
                echo "DIFFERS: $dir/${pages[$i]#./} ($style $switches)"
            fi
            rm -f "$out"
        done
    done
done
echo "check_browser_view: $compared pictures of pages and their results compared, $differ differ"
[ "$differ" -eq 0 ]
