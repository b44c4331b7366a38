#!/usr/bin/env bash
# Fetches the real pages that the robustness tests and benchmarks read: large HTML pages that
# others wrote, from Debian's documentation packages. The packages are downloaded with
# apt-get download and unpacked with dpkg-deb -x into a scratch folder, never installed.
#   tools/fetch_real_pages.sh DIR   ->  DIR/bashref.html      (bash-doc: the Bash manual)
#                                       DIR/R-exts.html       (r-doc-html: Writing R Extensions)
#                                       DIR/R-intro.html      (r-doc-html: An Introduction to R)
#                                       DIR/node-all.html     (nodejs-doc: the whole Node.js API)
#                                       DIR/vim-version8.html (vim-doc: Vim's version 8 notes)
#                                       DIR/pgtree/           (postgresql-doc-15: ~1,100 pages)
# A folder that holds a complete set (DIR/.complete) is kept as it is. Exit status 0 when every
# page is there, 1 when a package could not be had (no package source, no network): the pages
# fetched so far stay, and the message says which are missing.
set -uo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
. "$here/apt_wait.sh"

[ $# -eq 1 ] || { echo "usage: tools/fetch_real_pages.sh DIR" >&2; exit 2; }
mkdir -p "$1" && dir="$(cd "$1" && pwd)" || exit 1
[ -f "$dir/.complete" ] && exit 0
scratch="$(mktemp -d "${TMPDIR:-/tmp}/fetch_real_pages.XXXXXX")" || exit 1
trap 'rm -rf "$scratch"' EXIT
cd "$scratch" || exit 1

# The lists of a fresh machine may be empty or old: read them again once, when a download fails.
updated=no
download() {
    apt-get download "$1" > /dev/null 2>&1 && return 0
    [ "$updated" = yes ] && return 1
    updated=yes
    local sudo=""
    [ "$(id -u)" -ne 0 ] && sudo="sudo"
    apt_get_waiting $sudo apt-get update -qq > /dev/null || true
    apt-get download "$1" > /dev/null 2>&1
}

missing=()
# fetch PACKAGE (PATH-IN-PACKAGE NAME-IN-DIR)...: the first file or folder of the package whose
# path ends with PATH-IN-PACKAGE becomes DIR/NAME-IN-DIR.
fetch() {
    local package=$1
    shift
    if ! download "$package" || ! dpkg-deb -x "$package"_*.deb "x-$package"; then
        while [ $# -gt 0 ]; do missing+=("$2"); shift 2; done
        return
    fi
    while [ $# -gt 0 ]; do
        local found
        found="$(find "x-$package" -path "*$1" \( -type f -o -type d \) | head -n 1)"
        if [ -n "$found" ]; then
            rm -rf "${dir:?}/$2"
            cp -r "$found" "$dir/$2"
        else
            missing+=("$2")
        fi
        shift 2
    done
}

fetch bash-doc /bashref.html bashref.html
fetch r-doc-html /R-exts.html R-exts.html /R-intro.html R-intro.html
fetch nodejs-doc /api/all.html node-all.html
fetch vim-doc /version8.html vim-version8.html
fetch postgresql-doc-15 /html pgtree

if [ ${#missing[@]} -gt 0 ]; then
    echo "fetch_real_pages: could not get ${missing[*]} (no package source for apt-get" \
        "download, or no network); the pages in $dir are incomplete." >&2
    exit 1
fi
touch "$dir/.complete"
