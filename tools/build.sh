#!/usr/bin/env bash
# Installs what is missing (Debian packages), then configures and builds into build/.
#   tools/build.sh             everything: the programs, tests, benchmarks (and the packages that
#                              the tests, benchmarks and tools/fuzz.sh need)
#   tools/build.sh --programs  only the programs (vornichtml, its window program, Tolmer) and their
#                              data files, with only the packages they need
set -euo pipefail
cd "$(dirname "$0")/.."
. tools/apt_wait.sh

PROGRAM_PACKAGES=(cmake ninja-build g++ qt6-base-dev libgl-dev fonts-dejavu-core fonts-liberation2)
TEST_PACKAGES=(libgtest-dev libgmock-dev libbenchmark-dev clang libclang-rt-14-dev poppler-utils)
PROGRAM_TARGETS=(vornichtml vornichtml_window Tolmer copy_data)

case "${1:-}" in
    "") packages=("${PROGRAM_PACKAGES[@]}" "${TEST_PACKAGES[@]}"); targets=() ;;
    --programs) packages=("${PROGRAM_PACKAGES[@]}"); targets=("${PROGRAM_TARGETS[@]}") ;;
    *) echo "usage: tools/build.sh [--programs]" >&2; exit 2 ;;
esac

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    SUDO=""
    [ "$(id -u)" -ne 0 ] && SUDO="sudo"
    apt_get_waiting $SUDO apt-get update -qq
    DEBIAN_FRONTEND=noninteractive apt_get_waiting $SUDO apt-get install -y -qq "${missing[@]}"
fi

BUILD_DIR=${BUILD_DIR:-build}
# Configure every time (cheap when cached) so that newly added folders are picked up.
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo > /dev/null
if [ ${#targets[@]} -gt 0 ]; then
    cmake --build "$BUILD_DIR" -j "$(nproc)" --target "${targets[@]}"
else
    cmake --build "$BUILD_DIR" -j "$(nproc)"
fi
