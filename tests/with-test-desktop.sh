#!/usr/bin/env bash
# Runs a command on the tests' own desktop, so that nothing of the machine's
# desktop can change what a test sees (README, "The same desktop
# everywhere"). with-xvfb.sh starts every display and end-to-end test here.
#
# The command gets an environment of its own. Of the one given, it keeps
# only PATH, the user's name, TMPDIR, TERM, LD_LIBRARY_PATH and what the
# build sets for a test (DISCSHELL_*, QT_QPA_PLATFORM, QT_XCB_GL_INTEGRATION,
# FONTCONFIG_FILE, AT_SPI_BUS_LAUNCHER, the sanitizers' options, GTEST_*).
# The rest is the desktop's:
# - a home and XDG folders made empty for this run; the shared data folder
#   ($DISCSHELL_TEST_DATA_DIRS, made by tests/CMakeLists.txt) holds
#   shared-mime-info's own database and two GSettings schemas alone, read
#   at their defaults (GSETTINGS_BACKEND=memory), and the shared
#   configuration folder nothing, so no association, mimeapps.list,
#   user-dirs.dirs, icon theme, D-Bus service, Qt or GLib setting of the
#   machine is read;
# - stand-ins for xdg-open and xdg-mime first on PATH, which open nothing
#   and know nothing, as on a machine without xdg-utils; a test that means
#   another case puts stand-ins of its own before them
#   (support/DesktopStandIns.h);
# - a session bus that starts no service (support/session-bus.conf), so no
#   file manager answers unless a test starts its own, and no system bus;
# - no desktop named (XDG_CURRENT_DESKTOP and DESKTOP_SESSION unset, which
#   would make Qt load a desktop's platform theme), Qt's generic platform
#   theme and the Fusion style, no session manager, no input method, no
#   accessibility bus unless a test starts one;
# - no handheld on the link: DISCSHELL_NCPD_PORT at 127.0.0.1:1, where
#   nothing listens, so that an ncpd of the machine's is never reached; a
#   test that means a device sets its own (the simulated one's port);
# - the C.UTF-8 locale and UTC.
# DISCSHELL_TEST_DESKTOP names the desktop's folder, removed at the end; a
# command started on a test desktop already runs on that one.
set -u
here=$(cd "$(dirname "$0")" && pwd)
if [ -n "${DISCSHELL_TEST_DESKTOP:-}" ] && [ -d "$DISCSHELL_TEST_DESKTOP" ]; then
    exec "$@"
fi
desktop=$(mktemp -d "${TMPDIR:-/tmp}/discshell-desktop.XXXXXX") || exit 1
for folder in home config data cache state runtime config-dirs bin; do
    mkdir "$desktop/$folder"
done
chmod 700 "$desktop/runtime"
# The build's shared data folder; run by hand, the machine's MIME database
# and GSettings schemas alone.
data_dirs=${DISCSHELL_TEST_DATA_DIRS:-}
if [ -z "$data_dirs" ]; then
    data_dirs="$desktop/data-dirs"
    mkdir "$data_dirs"
    ln -s /usr/share/mime "$data_dirs/mime"
    ln -s /usr/share/glib-2.0 "$data_dirs/glib-2.0"
fi

# Each notes its call in $desktop/NAME.calls, says on standard error that it
# was reached, and exits 3, xdg-utils' "a required tool could not be found".
stand_in() {
    cat >"$desktop/bin/$1" <<EOF
#!/bin/sh
printf '%s\n' "\$*" >>'$desktop/$1.calls'
echo "$1 of the test desktop: $2" >&2
exit 3
EOF
    chmod 755 "$desktop/bin/$1"
}
stand_in xdg-open "nothing opens here"
stand_in xdg-mime "no association is known here"

kept=()
while IFS= read -r -d '' variable; do
    case "${variable%%=*}" in
    PATH | USER | LOGNAME | TMPDIR | TERM | LD_LIBRARY_PATH | DISCSHELL_* | GTEST_* | QT_QPA_PLATFORM | \
        QT_XCB_GL_INTEGRATION | FONTCONFIG_FILE | AT_SPI_BUS_LAUNCHER | ASAN_OPTIONS | LSAN_OPTIONS | UBSAN_OPTIONS)
        kept+=("$variable")
        ;;
    esac
done < <(env -0)

env -i "${kept[@]}" \
    PATH="$desktop/bin:${PATH:-/usr/bin:/bin}" \
    HOME="$desktop/home" \
    XDG_CONFIG_HOME="$desktop/config" \
    XDG_DATA_HOME="$desktop/data" \
    XDG_CACHE_HOME="$desktop/cache" \
    XDG_STATE_HOME="$desktop/state" \
    XDG_RUNTIME_DIR="$desktop/runtime" \
    XDG_CONFIG_DIRS="$desktop/config-dirs" \
    XDG_DATA_DIRS="$data_dirs" \
    GSETTINGS_BACKEND=memory \
    DBUS_SYSTEM_BUS_ADDRESS="unix:path=$desktop/no-system-bus" \
    QT_QPA_PLATFORMTHEME=generic \
    QT_STYLE_OVERRIDE=Fusion \
    LANG=C.UTF-8 \
    LC_ALL=C.UTF-8 \
    TZ=UTC \
    DISCSHELL_TEST_DESKTOP="$desktop" \
    DISCSHELL_NCPD_PORT=127.0.0.1:1 \
    dbus-run-session --config-file="$here/support/session-bus.conf" -- "$@"
rc=$?
rm -rf "$desktop"
exit $rc
