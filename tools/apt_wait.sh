# Sourced by the set-up scripts: apt-get that waits for the package manager's lock.
# When another program holds the lock (a system update that started at boot), apt-get stops at
# once with exit status 100; apt_get_waiting tries again every few seconds, saying so once, for
# at most APT_LOCK_WAIT seconds (default 600), then gives up with apt-get's own message.
#   apt_get_waiting [sudo] apt-get ARGS...   (the command as it is to run)

apt_get_waiting() {
    local limit=${APT_LOCK_WAIT:-600} waited=0 status errors
    errors=$(mktemp "${TMPDIR:-/tmp}/apt_wait.XXXXXX")
    while true; do
        status=0
        "$@" 2> "$errors" || status=$?
        if [ "$status" -eq 0 ] || ! grep -qE 'Could not get lock|Unable to acquire|Unable to lock' "$errors"; then
            cat "$errors" >&2
            rm -f "$errors"
            return "$status"
        fi
        if [ "$waited" -ge "$limit" ]; then
            cat "$errors" >&2
            echo "Another program still holds the package manager's lock after ${limit} s;" \
                "try again when it has ended (APT_LOCK_WAIT sets the wait in seconds)." >&2
            rm -f "$errors"
            return "$status"
        fi
        [ "$waited" -eq 0 ] && echo "Another program holds the package manager's lock (a system" \
            "update?): waiting for it, at most ${limit} s (APT_LOCK_WAIT)." >&2
        sleep 5
        waited=$((waited + 5))
    done
}
