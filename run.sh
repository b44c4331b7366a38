#!/usr/bin/env bash
# Installs what is missing, builds, and starts vornichtml with the given arguments.
set -euo pipefail
cd "$(dirname "$0")"
tools/build.sh >&2
BIN="${BUILD_DIR:-build}/bin/vornichtml"
if [ ! -x "$BIN" ]; then
    echo "Built the engine; the vornichtml program is not part of this build yet." >&2
    exit 0
fi
[ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] && export QT_QPA_PLATFORM=offscreen
exec "$BIN" "$@"
