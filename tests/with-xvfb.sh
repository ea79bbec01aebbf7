#!/usr/bin/env bash
# Runs a command under a private Xvfb at 96 dots per inch. The server picks a
# free display itself (-displayfd), so tests can start side by side; -noreset
# keeps it up between one test's last client and the next test's first.
# With DISCSHELL_TEST_WM=openbox a window manager runs on it too (make
# check's wm-test); without, none does. The server, the window manager and
# the command all run on the tests' own desktop (with-test-desktop.sh).
set -u
if [ -z "${DISCSHELL_TEST_DESKTOP:-}" ]; then
    exec "$(dirname "$0")/with-test-desktop.sh" "$0" "$@"
fi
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
export DISPLAY=":$(head -n 1 "$tmp/display")"
wm=""
case "${DISCSHELL_TEST_WM:-}" in
'') ;;
openbox)
    # Its start-up command runs once it manages the screen. It draws frames
    # with its own default theme (Clearlooks, of the openbox package), the
    # one thing of the machine's shared data it is shown.
    mkdir -p "$tmp/wm-data/themes"
    ln -s /usr/share/themes/Clearlooks "$tmp/wm-data/themes/Clearlooks"
    XDG_DATA_DIRS="$tmp/wm-data" \
        openbox --sm-disable --config-file /dev/null --startup "touch $tmp/wm-ready" >"$tmp/wm.log" 2>&1 &
    wm=$!
    for _ in $(seq 200); do
        [ -e "$tmp/wm-ready" ] && break
        kill -0 "$wm" 2>/dev/null || break
        sleep 0.05
    done
    if [ ! -e "$tmp/wm-ready" ]; then
        echo "openbox did not start:" >&2
        cat "$tmp/wm.log" >&2
        kill "$wm" "$server" 2>/dev/null
        rm -rf "$tmp"
        exit 1
    fi
    ;;
*)
    echo "unknown window manager DISCSHELL_TEST_WM=$DISCSHELL_TEST_WM (openbox, or none)" >&2
    kill "$server" 2>/dev/null
    rm -rf "$tmp"
    exit 1
    ;;
esac
"$@"
rc=$?
[ -n "$wm" ] && kill "$wm" 2>/dev/null && wait "$wm" 2>/dev/null
kill "$server" 2>/dev/null
wait "$server" 2>/dev/null
rm -rf "$tmp"
exit $rc
