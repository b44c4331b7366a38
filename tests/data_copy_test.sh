#!/usr/bin/env bash
# The build copies a data file beside the programs only when its source is newer: what the user
# changed there (through the Options dialog: a style, trim.ini) survives the next build, a data
# file the user removed comes back, and a data file whose source changed is copied again.
#   tests/data_copy_test.sh SOURCE_DIR CMAKE GENERATOR
# Works on a copy of the project, so that it may change a source file.
set -euo pipefail
src=$1 cmake=$2 generator=$3
work=$(mktemp -d "${TMPDIR:-/tmp}/data_copy_test.XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir "$work/src"
tar -C "$src" --exclude='./build*' --exclude=./.git -cf - . | tar -C "$work/src" -xf -
bin="$work/build/bin"

# What tools/build.sh does, but building only the data.
build() {
    "$cmake" -S "$work/src" -B "$work/build" -G "$generator" > /dev/null
    "$cmake" --build "$work/build" --target copy_data > /dev/null
}
fail() { echo "FAILED: $*" >&2; exit 1; }
same() { cmp -s "$1" "$2" || fail "$2 differs from $1"; }

build
same "$work/src/data/trim.ini" "$bin/trim.ini"
same "$work/src/data/styles/_default/options.ini" "$bin/styles/_default/options.ini"
same "$work/src/data/help/help.ini" "$bin/help/help.ini"

# The user's changes, a while after the build.
sleep 1
printf '1<MY-TAG>\r\n' >> "$bin/trim.ini"
printf '[GENERAL]\r\nLineSize=200\r\n' > "$bin/styles/_default/options.ini"
printf '[OPTIONS]\r\nLanguage=ger\r\n' > "$bin/help/help.ini"
cp "$bin/trim.ini" "$work/user_trim.ini"
cp "$bin/styles/_default/options.ini" "$work/user_options.ini"
cp "$bin/help/help.ini" "$work/user_help.ini"
rm "$bin/tagsyntax.txt"

build
same "$work/user_trim.ini" "$bin/trim.ini"
same "$work/user_options.ini" "$bin/styles/_default/options.ini"
same "$work/user_help.ini" "$bin/help/help.ini"
same "$work/src/data/tagsyntax.txt" "$bin/tagsyntax.txt"

# A changed source replaces its copy, and only its copy.
sleep 1
printf '1<NEW-TAG>\r\n' >> "$work/src/data/trim.ini"
build
same "$work/src/data/trim.ini" "$bin/trim.ini"
same "$work/user_options.ini" "$bin/styles/_default/options.ini"
same "$work/user_help.ini" "$bin/help/help.ini"
echo "data files: changes beside the programs kept, changed sources copied"
