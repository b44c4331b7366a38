#!/usr/bin/env bash
# The set-up's apt-get waits while another program holds the package manager's lock, saying so
# once, and gives up with a message after APT_LOCK_WAIT seconds; any other failure of apt-get
# ends at once with its own exit status.
#   tests/apt_wait_test.sh SOURCE_DIR
# Uses a stand-in apt-get that reports a held lock for its first calls.
set -euo pipefail
src=$1
work=$(mktemp -d "${TMPDIR:-/tmp}/apt_wait_test.XXXXXX")
trap 'rm -rf "$work"' EXIT
fail() { echo "FAILED: $*" >&2; exit 1; }
cat > "$work/apt-get" <<'STUB'
#!/usr/bin/env bash
# Exit status 100 with apt's lock message for the first $LOCKED calls, then $THEN.
calls=$(( $(cat "$STUB_DIR/calls" 2> /dev/null || echo 0) + 1 ))
echo "$calls" > "$STUB_DIR/calls"
if [ "$calls" -le "$LOCKED" ]; then
    echo "E: Could not get lock /var/lib/dpkg/lock-frontend. It is held by process 4242 (apt-get)" >&2
    exit 100
fi
[ "$THEN" -eq 0 ] || echo "E: Unable to locate package nothing" >&2
exit "$THEN"
STUB
chmod +x "$work/apt-get"
export STUB_DIR=$work
. "$src/tools/apt_wait.sh"

# run LOCKED THEN WAIT: runs the stand-in; its exit status, the calls and the messages.
run() {
    rm -f "$work/calls"
    status=0
    LOCKED=$1 THEN=$2 APT_LOCK_WAIT=$3 PATH="$work:$PATH" apt_get_waiting apt-get install x \
        2> "$work/err" || status=$?
    calls=$(cat "$work/calls")
}

run 1 0 60
[ "$status" -eq 0 ] || fail "exit status $status after the lock was freed"
[ "$calls" -eq 2 ] || fail "$calls calls, not 2"
grep -q "waiting for it" "$work/err" || fail "no word of the wait"

run 0 100 60
[ "$status" -eq 100 ] && [ "$calls" -eq 1 ] || fail "another failure was tried again"

run 5 0 0
[ "$status" -eq 100 ] && [ "$calls" -eq 1 ] || fail "waited past APT_LOCK_WAIT"
grep -q "still holds the package manager's lock" "$work/err" || fail "no word of giving up"
echo "apt_wait_test: passed"
