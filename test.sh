#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test.
# Robustness tests and benchmarks read large real pages from REAL_PAGES_DIR; when it is unset,
# tools/fetch_real_pages.sh fetches them once into build/real-pages (Debian documentation
# packages, downloaded and unpacked, never installed); without a package source those tests skip.
set -euo pipefail
cd "$(dirname "$0")"
tools/build.sh
export QT_QPA_PLATFORM=offscreen
if [ -z "${REAL_PAGES_DIR:-}" ]; then
    build="${BUILD_DIR:-build}"
    case "$build" in /*) ;; *) build="$(pwd)/$build" ;; esac
    pages="$build/real-pages"
    [ -f "$pages/.complete" ] || echo "test.sh: fetching the real pages into $pages"
    if tools/fetch_real_pages.sh "$pages"; then
        export REAL_PAGES_DIR="$pages"
    fi
fi
results="${BUILD_DIR:-build}/test-results.xml"
status=0
ctest --test-dir "${BUILD_DIR:-build}" --output-on-failure -j "$(nproc)" \
    --output-junit "$(realpath -m "$results")" || status=$?
# The robustness tests on real pages skip themselves, saying "REAL_PAGES_DIR", without pages.
skipped=$(awk '/: Skipped$/ { getline; if (/^REAL_PAGES_DIR/) n++ } END { print n + 0 }' \
    "$results" 2> /dev/null || echo 0)
if [ "$skipped" -gt 0 ]; then
    echo "test.sh: $skipped tests on real pages were skipped: REAL_PAGES_DIR names no folder," \
        "and tools/fetch_real_pages.sh could not fetch the pages (it needs a package source" \
        "for apt-get download). To run them: REAL_PAGES_DIR=/path/to/pages ./test.sh, with the" \
        "folder that tools/fetch_real_pages.sh fills on a machine that has one."
fi
exit "$status"
