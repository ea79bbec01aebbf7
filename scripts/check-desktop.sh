#!/usr/bin/env bash
# Checks that what a desktop carries (scripts/packages-check.txt) is active
# for this machine, so that make desktop-test runs the display and
# end-to-end tests beside it: a program of this machine started outside the
# tests' own desktop would meet each of these.
set -uo pipefail
failed=0
problem() {
    echo "check-desktop: $*" >&2
    failed=1
}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# An office suite's fonts: Arial is Liberation Sans.
fc-match --format '%{file}\n' Arial | grep -q Liberation ||
    problem "Arial is not Liberation Sans: fonts-liberation2 missing?"

# xdg-utils' opener and database on PATH.
for program in xdg-open xdg-mime; do
    [ "$(command -v "$program")" = "/usr/bin/$program" ] ||
        problem "$program on PATH is '$(command -v "$program")', not xdg-utils' /usr/bin/$program"
done

# shared-mime-info's database answers through xdg-mime.
touch "$work/disc.iso"
type=$(xdg-mime query filetype "$work/disc.iso" 2>&1)
[ "$type" = application/x-cd-image ] ||
    problem "xdg-mime takes disc.iso for '$type', not application/x-cd-image: shared-mime-info or libfile-mimeinfo-perl missing?"

# Qt's GTK platform theme, for a GNOME-like desktop.
plugins=$(qtpaths6 --query QT_INSTALL_PLUGINS)
[ -f "$plugins/platformthemes/libqgtk3.so" ] ||
    problem "no $plugins/platformthemes/libqgtk3.so: qt6-gtk-platformtheme missing?"

# A file manager a session bus starts on a call: it shows a folder on an
# X server of its own, on a session bus as this machine makes one.
answer=$(timeout 120 xvfb-run -a dbus-run-session -- dbus-send --session --print-reply --reply-timeout=60000 \
    --dest=org.freedesktop.FileManager1 /org/freedesktop/FileManager1 org.freedesktop.FileManager1.ShowFolders \
    "array:string:file://$work" string: 2>"$work/file-manager.log")
# (What the file manager starts on the bus may print there too.)
if ! grep -q '^method return' <<<"$answer"; then
    problem "no file manager answered on the session bus: thunar missing?"
    cat "$work/file-manager.log" >&2
fi

[ $failed -eq 0 ] && echo "check-desktop: fonts, xdg-utils, shared-mime-info, the GTK platform theme and a file manager are active"
exit $failed
