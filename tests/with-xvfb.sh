#!/usr/bin/env bash
# Runs a command under a private Xvfb at 96 dots per inch. The server picks a
# free display itself (-displayfd), so tests can start side by side; -noreset
# keeps it up between one test's last client and the next test's first.
set -u
tmp=$(mktemp -d)
Xvfb -displayfd 3 -noreset -screen 0 1280x1024x24 -dpi 96 -nolisten tcp 3>"$tmp/display" 2>"$tmp/log" &
server=$!
for _ in $(seq 200); do
    [ -s "$tmp/display" ] && break
    kill -0 "$server" 2>/dev/null || break
    sleep 0.05
done
if [ ! -s "$tmp/display" ]; then
    echo "Xvfb did not start:" >&2
    cat "$tmp/log" >&2
    rm -rf "$tmp"
    exit 1
fi
DISPLAY=":$(head -n 1 "$tmp/display")" "$@"
rc=$?
kill "$server" 2>/dev/null
wait "$server" 2>/dev/null
rm -rf "$tmp"
exit $rc
