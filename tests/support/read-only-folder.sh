#!/bin/sh
# Runs a command where the folder DIR and all below it cannot be written in,
# as on a CD (tests/support/ReadOnlyFolder.h does the same in a test's own
# process). Permission bits do not stop root: for root DIR is bound
# read-only onto itself in a mount namespace of the command's own, which
# goes with it; for another user DIR's write bits are taken away, for the
# caller to give back. The command runs in this process (its id stays).
# Exits 77 when DIR cannot be made read-only here.
#
#   read-only-folder.sh DIR COMMAND [ARGUMENT...]
set -u
dir=$1
shift
if [ "$(id -u)" != 0 ]; then
    chmod -R a-w "$dir" || exit 77
    exec "$@"
fi
# Without the tools, or the right to a mount namespace, it cannot be done.
command -v mount >/dev/null && unshare --mount true 2>/dev/null || exit 77
exec unshare --mount --propagation private sh -c 'mount --bind -o ro "$0" "$0" || exit 77; exec "$@"' "$dir" "$@"
