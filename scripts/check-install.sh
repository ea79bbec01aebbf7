#!/usr/bin/env bash
# Installs a configured, built tree into a temporary prefix and checks what a
# desktop and Debian expect of it: the layout, the desktop entry, the
# AppStream metainfo, the handhelds' types (update-mime-database and
# xdg-mime on the sample disc's files) and the thumbnailer run on every
# sample-disc installer, then the .deb built from it (lintian, no errors).
#
#   scripts/check-install.sh [BUILD-DIR]      (make install-check)
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
command=discshell
thumbnailer=discshell-thumbnailer
app_id=com.example.DiscShell
source=$(cd "$(dirname "$0")/.." && pwd)
sample=$source/sample-disc

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

# The files of an installation under $1 (a prefix).
check_layout() {
    local prefix=$1
    local expected=(
        "bin/$command"
        "bin/$thumbnailer"
        "share/mime/packages/$command.xml"
        "share/thumbnailers/$command.thumbnailer"
        "share/man/man1/$thumbnailer.1.gz"
        "share/applications/$app_id.desktop"
        "share/metainfo/$app_id.metainfo.xml"
        "share/man/man1/$command.1.gz"
        "share/doc/$command/copyright"
        "share/doc/$command/changelog.Debian.gz"
        "share/icons/hicolor/scalable/apps/$app_id.svg"
    )
    for size in 16 22 24 32 48 64 128 256; do
        expected+=("share/icons/hicolor/${size}x${size}/apps/$app_id.png")
    done
    # The module is in a private folder of the library folder, lib/ or the
    # architecture's lib/<multiarch>/.
    local modules module
    modules=$(find "$prefix/lib" -name discshell_webengine.so 2>/dev/null || true)
    module=$(grep -E "^$prefix/lib(/[^/]+)?/$command/discshell_webengine.so\$" <<<"$modules" || true)
    [ -n "$module" ] && [ "$module" = "$modules" ] || fail "the module is not in lib/[ARCH/]$command/ alone: $modules"
    for file in "${expected[@]}"; do
        [ -f "$prefix/$file" ] || fail "missing $prefix/$file"
    done
    [ -x "$prefix/bin/$command" ] || fail "$prefix/bin/$command is not executable"
    # Each PNG is as large as the folder it is in says.
    for png in "$prefix"/share/icons/hicolor/*x*/apps/*.png; do
        local folder size
        folder=$(basename "$(dirname "$(dirname "$png")")")
        size=$(file -b "$png" | sed -n 's/.*, \([0-9]*\) x \([0-9]*\),.*/\1x\2/p')
        [ "$size" = "$folder" ] || fail "$png is $size, not $folder"
    done
    desktop-file-validate "$prefix/share/applications/$app_id.desktop" || fail "desktop-file-validate"
    appstreamcli validate --no-net "$prefix/share/metainfo/$app_id.metainfo.xml" || fail "appstreamcli validate"
    grep -q "^Exec=$command\\b" "$prefix/share/applications/$app_id.desktop" || fail "the desktop entry does not start $command"
    # Offered for disc images in "Open with", never made their default.
    grep -qx "MimeType=application/x-cd-image;application/x-iso9660-image;application/zip;" \
        "$prefix/share/applications/$app_id.desktop" || fail "the desktop entry does not declare the disc images' types"
    [ -z "$(find "$prefix" -name '*mimeapps.list')" ] || fail "the installation makes itself a default"
    grep -q "<launchable type=\"desktop-id\">$app_id.desktop</launchable>" \
        "$prefix/share/metainfo/$app_id.metainfo.xml" || fail "the metainfo does not name the desktop entry"
    zcat "$prefix/share/man/man1/$command.1.gz" | grep -q "^\\.TH DISCSHELL 1" || fail "no manual page in section 1"
    zcat "$prefix/share/man/man1/$thumbnailer.1.gz" | grep -q "^\\.TH DISCSHELL-THUMBNAILER 1" ||
        fail "no manual page of the thumbnailer in section 1"
    # Nothing of the build tree is left in the installed program: it finds its
    # module from its own folder.
    if [ -n "$module" ]; then
        local relative
        relative=$(realpath --relative-to="$prefix/bin" "$(dirname "$module")")
        # The path is a UTF-16 string in the program.
        strings -e l "$prefix/bin/$command" | grep -q -F "/$relative/discshell_webengine.so" ||
            fail "$prefix/bin/$command does not look for its module in $relative"
    fi
    for binary in "$prefix/bin/$command" "$prefix/bin/$thumbnailer" ${module:+"$module"}; do
        if grep -q -a -F "$build" "$binary"; then fail "$binary names the build folder $build"; fi
        file -b "$binary" | grep -q ", stripped" || fail "$binary is not stripped"
    done
}

# An environment of our own for the desktop's tools: the given data folders
# and a home of its own, no display, no session.
desktop_env() {
    local data=$1
    shift
    env -i PATH=/usr/bin:/bin HOME="$tmp/home" XDG_DATA_HOME="$tmp/home/.local/share" XDG_DATA_DIRS="$data" \
        XDG_CONFIG_HOME="$tmp/home/.config" XDG_CONFIG_DIRS="$tmp/home/etc" GIO_USE_VFS=local LC_ALL=C.UTF-8 "$@"
}

# The installed shared-mime-info package beside the desktop's own, compiled
# in a folder of our own; each sample file told by xdg-mime.
check_types() {
    local prefix=$1 data
    data=$(mktemp -d "$tmp/types.XXXXXX")
    mkdir -p "$data/mime/packages" "$tmp/home"
    cp /usr/share/mime/packages/freedesktop.org.xml "$prefix/share/mime/packages/$command.xml" "$data/mime/packages/"
    local says
    says=$(desktop_env "$data" update-mime-database "$data/mime" 2>&1) || fail "update-mime-database failed"
    [ -z "$says" ] || fail "update-mime-database: $says"
    local file type expected
    for file in "$sample"/Coll/*.sis "$sample"/Coll/*.app "$sample"/Coll/Series3/*.app \
        "$source"/tests/data/installers/*.mbm "$source"/tests/data/installers/*.MBM; do
        case "$file" in
        *.sis) expected=application/vnd.symbian.install ;;
        */gomoku.app) expected=application/x-sibo-executable ;;
        *.app) expected=application/x-sibo-opl-application ;;
        *) expected=application/x-epoc-mbm ;;
        esac
        for desktop in "" GNOME; do
            type=$(desktop_env "$data" env XDG_CURRENT_DESKTOP="$desktop" xdg-mime query filetype "$file")
            [ "$type" = "$expected" ] || fail "xdg-mime (${desktop:-no desktop}) gives $file as '$type', not $expected"
        done
    done
}

# The installed thumbnailer on every sample-disc installer and SIBO program,
# as its entry runs it: a PNG no larger than asked, or (a SIBO native
# program, whose icon is not read) one line and no file.
check_thumbnailer() {
    local prefix=$1
    local entry=$prefix/share/thumbnailers/$command.thumbnailer
    grep -qx "TryExec=$thumbnailer" "$entry" || fail "the thumbnailer entry does not try $thumbnailer"
    grep -qx "Exec=$thumbnailer -s %s %i %o" "$entry" || fail "the thumbnailer entry does not run $thumbnailer -s %s %i %o"
    local file out size width height errors count=0
    for file in "$sample"/Coll/*.sis "$sample"/Coll/*.app "$sample"/Coll/Series3/*.app; do
        out=$tmp/thumbnail.png
        rm -f "$out"
        if errors=$(desktop_env /usr/share "$prefix/bin/$thumbnailer" -s 128 "$file" "$out" 2>&1); then
            size=$(file -b "$out" | sed -n 's/^PNG image data, \([0-9]*\) x \([0-9]*\),.*/\1 \2/p')
            read -r width height <<<"$size"
            [ -n "$size" ] && [ "$width" -le 128 ] && [ "$height" -le 128 ] ||
                fail "the thumbnail of $file is not a PNG within 128 pixels: $(file -b "$out")"
            count=$((count + 1))
        else
            # The sample disc's programs without an icon: a SIBO program that
            # has none, and a library, which shows nothing on the handheld.
            case $(basename "$file") in
            gomoku.app | graphlib.sis) ;;
            *) fail "no thumbnail of $file: $errors" ;;
            esac
            [ ! -e "$out" ] && [ "$(wc -l <<<"$errors")" = 1 ] || fail "$file refused without one line, or wrote: $errors"
        fi
    done
    [ "$count" -ge 20 ] || fail "only $count thumbnails of the sample disc"
    echo "$count thumbnails of the sample disc's programs"
}

echo "== cmake --install $build --prefix $tmp/install"
cmake --install "$build" --prefix "$tmp/install" --strip >/dev/null
check_layout "$tmp/install"
check_types "$tmp/install"
check_thumbnailer "$tmp/install"

echo "== the Debian package"
rm -f "$build"/"$command"_*.deb
cmake --build "$build" --parallel "${JOBS:-$(nproc)}" --target package >/dev/null
debs=("$build"/"$command"_*.deb)
deb=${debs[0]}
[ -f "$deb" ] || { echo "FAIL: no .deb in $build" >&2; exit 1; }
echo "$deb"
dpkg-deb -x "$deb" "$tmp/deb"
check_layout "$tmp/deb/usr"
check_types "$tmp/deb/usr"
check_thumbnailer "$tmp/deb/usr"
# The library dependencies are computed, so the web engine's is among them.
depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
for package in libqt6webenginewidgets6 libqt6widgets6 libjpeg62-turbo libpng16-16 libarchive13 xdg-utils; do
    grep -q "\\b$package\\b" <<<"$depends" || fail "the package does not depend on $package"
done
lintian --fail-on error "$deb" || fail "lintian"

if [ "$failures" -gt 0 ]; then
    echo "$failures check(s) failed" >&2
    exit 1
fi
echo "install check passed"
