#!/bin/sh
# Run by the desktop when this disc is mounted (the autostart convention for
# removable media): opens the disc in the installed shell, or says how to
# install it. Uses no command but the shell's own until it has to report.

# The disc's folder is this script's. Command substitution would drop
# trailing newlines of a folder name, hence the "x" kept and cut off.
case $0 in
    */*) dir=${0%/*} ;;
    *) dir=. ;;
esac
[ -n "$dir" ] || dir=/
disc=$(cd -P -- "$dir" && pwd -P && echo x) || exit 1
disc=${disc%??}

if command -v discshell >/dev/null 2>&1; then
    exec discshell "$disc"
fi

title="Disc shell is not installed"
message="To browse this disc, install the discshell package (for example: sudo apt install ./discshell_*.deb), or build it from its source and run: cmake --install build. Then open the disc again, or run: discshell '$disc'"
printf '%s: %s\n' "$title" "$message" >&2
if command -v notify-send >/dev/null 2>&1; then
    notify-send --icon=dialog-information -- "$title" "$message"
elif command -v zenity >/dev/null 2>&1; then
    zenity --info --title="$title" --text="$message"
elif command -v xmessage >/dev/null 2>&1; then
    xmessage -center -title "$title" "$message"
fi
exit 127
