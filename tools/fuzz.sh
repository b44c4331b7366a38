#!/usr/bin/env bash
# Builds the libFuzzer targets with clang under AddressSanitizer and UBSan into build-fuzz/ and
# runs each for FUZZ_SECONDS seconds (default 10), after the unit tests built there under the same
# sanitizers (bin/*_sanitized_tests). Seeds come from fuzz/corpus/NAME when present,
# a dictionary from fuzz/NAME.dict, libFuzzer flags of the target's own (input size, time and
# memory per input) from fuzz/NAME.flags; FUZZ_ARGS adds flags to every run (given later, they
# win over the target's).
#   tools/fuzz.sh                    all targets
#   FUZZ_SECONDS=3600 tools/fuzz.sh htmldoc_tokenizer_fuzz
#   FUZZ_ARGS="-max_len=400000 -timeout=10" tools/fuzz.sh htmldoc_qt_builder_fuzz
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=${FUZZ_BUILD_DIR:-build-fuzz}
SAN="-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer"
CC=clang CXX=clang++ cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DBUILD_FUZZERS=ON -DCMAKE_CXX_FLAGS="$SAN -fsanitize=fuzzer-no-link" \
    -DCMAKE_EXE_LINKER_FLAGS="$SAN" > /dev/null
cmake --build "$BUILD" -j "$(nproc)"
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
    for f in fuzz/*_fuzz.cpp; do [ -e "$f" ] && targets+=("$(basename "$f" .cpp)"); done
fi
export QT_QPA_PLATFORM=offscreen
# The unit tests built under the sanitizers come first.
for t in "$BUILD"/bin/*_sanitized_tests; do
    [ -x "$t" ] || continue
    echo "running $(basename "$t") under AddressSanitizer and UBSan"
    "$t" --gtest_brief=1 > "$BUILD/$(basename "$t").log" 2>&1 || {
        tail -n 60 "$BUILD/$(basename "$t").log"
        exit 1
    }
done
for t in "${targets[@]}"; do
    [ -x "$BUILD/bin/$t" ] || { echo "fuzz target $t was not built" >&2; exit 1; }
    work="$BUILD/corpus/$t"
    mkdir -p "$work"
    seeds=()
    [ -d "fuzz/corpus/$t" ] && seeds+=("fuzz/corpus/$t")
    flags=()
    [ -f "fuzz/$t.dict" ] && flags+=("-dict=fuzz/$t.dict")
    [ -f "fuzz/$t.flags" ] && read -r -a own < "fuzz/$t.flags" && flags+=("${own[@]}")
    read -r -a extra <<< "${FUZZ_ARGS:-}" && flags+=("${extra[@]}")
    echo "fuzzing $t for ${FUZZ_SECONDS:-10} s"
    "$BUILD/bin/$t" -max_total_time="${FUZZ_SECONDS:-10}" -print_final_stats=0 \
        -artifact_prefix="$BUILD/$t-" "${flags[@]}" "$work" "${seeds[@]}" \
        > "$BUILD/$t.log" 2>&1 || { tail -n 40 "$BUILD/$t.log"; exit 1; }
done
echo "fuzzing: ${#targets[@]} targets ran without a finding"
