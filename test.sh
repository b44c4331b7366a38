#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test.
# Robustness tests and benchmarks read large real pages from REAL_PAGES_DIR; when it is unset and
# the shared fetch tool is beside the project, the pages are fetched once into build/real-pages.
set -euo pipefail
cd "$(dirname "$0")"
tools/build.sh
export QT_QPA_PLATFORM=offscreen
if [ -z "${REAL_PAGES_DIR:-}" ] && [ -x ../shared/tools/fetch-real-pages ]; then
    build="${BUILD_DIR:-build}"
    case "$build" in /*) ;; *) build="$(pwd)/$build" ;; esac
    pages="$build/real-pages"
    if ../shared/tools/fetch-real-pages "$pages" > /dev/null 2>&1; then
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
        "and the page fetcher ../shared/tools/fetch-real-pages is not beside the clone (or" \
        "fetched nothing). To run them: REAL_PAGES_DIR=/path/to/pages ./test.sh, with a folder" \
        "of large HTML pages (node-all.html, R-exts.html, bashref.html, vim-version8.html, pgtree/)."
fi
exit "$status"
