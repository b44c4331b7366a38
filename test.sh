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
ctest --test-dir "${BUILD_DIR:-build}" --output-on-failure -j "$(nproc)"
