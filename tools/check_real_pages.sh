#!/usr/bin/env bash
# Runs the built vornichtml on copies of every .html/.htm page below the folders given, as a
# user runs it from a shell, and checks each result the way a reader would see it:
#   - every job (-fab -cab -tab -ftab -ctab) under both shipped styles, with the page's own line
#     ends and with CR LF, exits 0 and leaves the backup byte for byte the page;
#   - the result means what the page meant (tools: page_meaning_diff: the text each block shows,
#     every attribute value, every raw-text block, and the content of the elements whose
#     whitespace the page's stylesheets keep; the local stylesheets a page links are copied
#     beside its copies, so the program and the check read them);
#   - the job run again on its result changes nothing.
# A file the program refuses as no HTML page (no "<HTML" in it) must stay as it was.
# usage: tools/check_real_pages.sh DIR...      (BUILD_DIR: the build, default build/)
# Prints one line per fault and a count at the end; exit status 1 when there was a fault.
set -uo pipefail
ROOT="$(cd "$(dirname "$0")/.." && pwd)"
BUILD="${BUILD_DIR:-$ROOT/build}"
BIN="$BUILD/bin"
[ -x "$BIN/vornichtml" ] && [ -x "$BIN/page_meaning_diff" ] || {
    echo "build vornichtml and page_meaning_diff first (tools/build.sh)" >&2
    exit 2
}
[ $# -gt 0 ] || { echo "usage: $0 DIR..." >&2; exit 2; }
WORK="$(mktemp -d "${TMPDIR:-/tmp}/check_real_pages.XXXXXX")"
trap 'rm -rf "$WORK"' EXIT

# A program folder per style, its date and time left out of the header so two runs agree.
for style in _default compact; do
    program="$WORK/program-$style"
    mkdir -p "$program"
    cp -r "$BIN/styles" "$BIN/trim.ini" "$BIN/vornichtml" "$BIN/vornichtml_window" "$program/"
    sed -i 's/^DoIncludeDate=1/DoIncludeDate=0/; s/^DoIncludeTime=1/DoIncludeTime=0/' \
        "$program"/styles/*/options.ini
    printf '[OPTIONS]\r\nStyleName=%s\r\nPopUpStyleName=%s\r\n' "$style" "$style" > "$program/prg.ini"
done

# One page, all jobs; prints its faults.
check_page() {
    local page=$1 work=$2 n=$3
    # Deep enough that the sheets a page links with "../" land inside the page's own folder.
    local dir="$work/p$n/d/d/d/d/d/d/d/d"
    mkdir -p "$dir"
    local sheet
    grep -oiE '<link[^>]*>' "$page" | grep -i stylesheet |
        sed -nE 's/.*[hH][rR][eE][fF][[:space:]]*=[[:space:]]*["'"'"']?([^"'"'"' >?#]*).*/\1/p' |
        while IFS= read -r sheet; do
            case "$sheet" in '' | /* | *:*) continue ;; esac
            mkdir -p "$(dirname "$dir/$sheet")"
            cp "$(dirname "$page")/$sheet" "$dir/$sheet" 2> /dev/null
        done
    cp "$page" "$dir/lf.htm"
    sed 's/\r*$/\r/' "$page" > "$dir/crlf.htm"
    local style job ends src copy status
    for style in _default compact; do
        for job in -fab -cab -tab -ftab -ctab; do
            for ends in lf crlf; do
                src="$dir/$ends.htm"
                copy="$dir/run.htm"
                cp "$src" "$copy"
                rm -f "$copy.pbak"
                status=0
                "$work/program-$style/vornichtml" "$job" "$copy" > /dev/null 2> "$dir/errors" ||
                    status=$?
                local where="$page ($style $job $ends)"
                if [ "$status" -eq 2 ] && grep -q "not an HTML file" "$dir/errors"; then
                    cmp -s "$src" "$copy" || echo "FAULT a refused page changed: $where"
                    echo "SKIPPED not an HTML page: $where"
                    continue
                fi
                if [ "$status" -ne 0 ]; then echo "FAULT exit $status: $where"; continue; fi
                cmp -s "$src" "$copy.pbak" || echo "FAULT backup differs: $where"
                local diff
                diff=$("$BIN/page_meaning_diff" "$src" "$copy") ||
                    echo "FAULT meaning: $where: $diff"
                cp "$copy" "$dir/once.htm"
                "$work/program-$style/vornichtml" "${job/b/}" "$copy" > /dev/null 2>&1
                cmp -s "$copy" "$dir/once.htm" || echo "FAULT second run differs: $where"
            done
        done
    done
    rm -rf "$work/p$n"
}
export -f check_page
export BIN

find "$@" -type f \( -name '*.html' -o -name '*.htm' \) -print0 |
    awk 'BEGIN { RS = "\0"; ORS = "\0" } { print NR "\t" $0 }' |
    xargs -0 -P "$(nproc)" -I{} bash -c 'line="{}"; check_page "${line#*	}" "'"$WORK"'" "${line%%	*}"' \
    > "$WORK/faults.txt"
pages=$(find "$@" -type f \( -name '*.html' -o -name '*.htm' \) | wc -l)
grep -v "^SKIPPED" "$WORK/faults.txt"
faults=$(grep -c '^FAULT' "$WORK/faults.txt")
refused=$(grep '^SKIPPED' "$WORK/faults.txt" | sed 's/^[^:]*: \(.*\) (.*/\1/' | sort -u | wc -l)
echo "$pages pages ($refused refused as no HTML page), $((pages * 20)) jobs: $faults faults"
[ "$faults" -eq 0 ]
