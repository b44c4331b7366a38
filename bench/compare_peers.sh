#!/usr/bin/env bash
# Times vornichtml's unattended runs against its peers, end to end, one process per run:
#   - format node-all.html (-fa) against tidy -q -i -w 80,
#   - compress it (-ca) against minify,
#   - peak memory of both formatters on that page,
#   - an 80-byte page formatted unattended,
#   - the page taken 1 and 8 times (the 8x page should cost at most 9 times the 1x page).
# A peer that is not installed is skipped. Needs the built program (BUILD_DIR, default build)
# and the real pages (REAL_PAGES_DIR or the first argument). Uses hyperfine when installed.
#   bench/compare_peers.sh [PAGES_DIR]
set -euo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
BUILD="${BUILD_DIR:-build}"
case "$BUILD" in /*) ;; *) BUILD="$ROOT/$BUILD" ;; esac
PAGES="${1:-${REAL_PAGES_DIR:-}}"
RUNS="${RUNS:-20}"
if [ -z "$PAGES" ] || [ ! -f "$PAGES/node-all.html" ]; then
    echo "Name the folder of the real pages (node-all.html) in REAL_PAGES_DIR or as argument." >&2
    exit 2
fi
if [ ! -x "$BUILD/bin/vornichtml" ]; then
    echo "Build first: tools/build.sh" >&2
    exit 2
fi
have() { command -v "$1" > /dev/null 2>&1; }

# A program folder of its own, so that the runs leave the build's settings alone.
WORK="$(mktemp -d "${TMPDIR:-/tmp}/vornichtml_peers.XXXXXX")"
trap 'rm -rf "$WORK"' EXIT
mkdir -p "$WORK/program"
cp "$BUILD/bin/vornichtml" "$WORK/program/"
cp -r "$BUILD/bin/styles" "$BUILD/bin/trim.ini" "$WORK/program/"
VH="$WORK/program/vornichtml"
cp "$PAGES/node-all.html" "$WORK/page.html"
for _ in 1 2 3 4 5 6 7 8; do cat "$PAGES/node-all.html"; done > "$WORK/page8.html"
printf '<html><body><p>Hello   world, a page of eighty bytes.</p></body></html>\n' \
    > "$WORK/small.htm"

# Median wall time in milliseconds of a command (the file it rewrites restored before each run).
median_ms() {
    local prepare="$1"
    shift
    if have hyperfine; then
        hyperfine -N -i --warmup 2 --runs "$RUNS" --prepare "$prepare" --export-json "$WORK/t.json" \
            "$*" > /dev/null 2>&1
        python3 -c "import json;print('%.1f' % (json.load(open('$WORK/t.json'))['results'][0]['median']*1000))"
    else
        local times=()
        for _ in $(seq "$RUNS"); do
            bash -c "$prepare"
            local start end
            start=$(date +%s%N)
            "$@" > /dev/null 2>&1 || true
            end=$(date +%s%N)
            times+=($(((end - start) / 1000)))
        done
        printf '%s\n' "${times[@]}" | sort -n | awk '{a[NR]=$1} END {printf "%.1f\n", a[int((NR+1)/2)]/1000}'
    fi
}

peak_kb() {
    if [ -x /usr/bin/time ]; then
        /usr/bin/time -f %M "$@" 2>&1 > /dev/null | tail -n 1
    else
        echo "?"
    fi
}

restore="cp $PAGES/node-all.html $WORK/page.html"
printf '%-44s %10s\n' "run (node-all.html, $(stat -c %s "$PAGES/node-all.html") bytes)" "median ms"
fa=$(median_ms "$restore" "$VH" -fa "$WORK/page.html")
printf '%-44s %10s\n' "vornichtml -fa" "$fa"
if have tidy; then
    t=$(median_ms "true" tidy -q -i -w 80 "$PAGES/node-all.html")
    printf '%-44s %10s   (vornichtml %.1fx faster)\n' "tidy -q -i -w 80" "$t" \
        "$(awk "BEGIN { print $t / $fa }")"
else
    echo "tidy: not installed, skipped"
fi
ca=$(median_ms "$restore" "$VH" -ca "$WORK/page.html")
printf '%-44s %10s\n' "vornichtml -ca" "$ca"
if have minify; then
    m=$(median_ms "true" minify -o "$WORK/minified.html" "$PAGES/node-all.html")
    printf '%-44s %10s   (vornichtml %.1fx faster)\n' "minify" "$m" "$(awk "BEGIN { print $m / $ca }")"
else
    echo "minify: not installed, skipped"
fi

echo
printf '%-44s %10s\n' "peak memory (node-all.html)" "KB"
cp "$PAGES/node-all.html" "$WORK/page.html"
printf '%-44s %10s\n' "vornichtml -fa" "$(peak_kb "$VH" -fa "$WORK/page.html")"
have tidy && printf '%-44s %10s\n' "tidy -q -i -w 80" "$(peak_kb tidy -q -i -w 80 "$PAGES/node-all.html")"
have minify && printf '%-44s %10s\n' "minify" "$(peak_kb minify -o "$WORK/minified.html" "$PAGES/node-all.html")"

echo
small=$(RUNS=$((RUNS * 5)) median_ms "true" "$VH" -fa "$WORK/small.htm")
printf '%-44s %10s\n' "vornichtml -fa on an 80-byte page" "$small"
if have tidy; then
    t=$(RUNS=$((RUNS * 5)) median_ms "true" tidy -q -i -w 80 "$WORK/small.htm")
    printf '%-44s %10s   (vornichtml takes %.2f times as long)\n' \
        "tidy -q -i -w 80 on an 80-byte page" "$t" "$(awk "BEGIN { print $small / $t }")"
fi

echo
one=$(median_ms "$restore" "$VH" -fa "$WORK/page.html")
restore8="cp $WORK/page8.html $WORK/page8.work.html"
eight=$(RUNS=$((RUNS / 2 > 3 ? RUNS / 2 : 3)) median_ms "$restore8" "$VH" -fa "$WORK/page8.work.html")
printf '%-44s %10s\n' "vornichtml -fa, page 1x" "$one"
printf '%-44s %10s   (%.2f times the 1x page)\n' "vornichtml -fa, page 8x" "$eight" \
    "$(awk "BEGIN { print $eight / $one }")"
