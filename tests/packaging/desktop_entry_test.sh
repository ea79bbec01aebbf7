#!/bin/sh
# desktop_entry_test.sh DESKTOP-FILE-VALIDATE ENTRY PACKAGING-DIR
set -u
validate=$1
entry=$2
packaging=$3
status=0
"$validate" "$entry" || { echo "FAIL: $entry is not a valid desktop entry"; status=1; }
# Each disc image type, once.
types=$(sed -n 's/^MimeType=//p' "$entry")
for type in application/x-cd-image application/x-iso9660-image application/zip; do
    count=$(printf '%s\n' "$types" | tr ';' '\n' | grep -cx "$type")
    [ "$count" = 1 ] || { echo "FAIL: MimeType= names $type $count times: '$types'"; status=1; }
done
# The shell is offered for them, never made their default.
if find "$packaging" -name '*mimeapps.list' | grep -q .; then
    echo "FAIL: a mimeapps.list in $packaging would make the shell a default"
    status=1
fi
if grep -rqs 'xdg-mime default\|xdg-settings' "$packaging"; then
    echo "FAIL: the package sets a default application"
    status=1
fi
exit $status
