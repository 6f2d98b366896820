#!/usr/bin/env bash
# Builds the Debian package in the build folder (after ./test) and checks it: its name and control
# fields, its file list, lintian (no error), the manual pages, the AppStream and desktop files, the bash
# completion, and that the programs of a `dpkg -x` unpacking start (--version, no window system).
# Usage: scripts/ci-package.sh [BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(cd "${1:-build}" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

rm -f "$build"/kavelora_*.deb
(cd "$build" && cpack -G DEB >"$work/cpack.log") || { cat "$work/cpack.log"; fail "cpack -G DEB failed"; }
debs=("$build"/kavelora_*.deb)
[ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || fail "cpack made no single kavelora_*.deb"
deb=${debs[0]}
version=$("$build/kavelora-cli" --version | cut -d' ' -f2)
arch=$(dpkg --print-architecture)
[ "$(dpkg-deb -f "$deb" Version)" = "$version-1" ] || fail "package version $(dpkg-deb -f "$deb" Version), programs $version"
[ "$(basename "$deb")" = "kavelora_${version}-1_${arch}.deb" ] || fail "package file named $(basename "$deb")"
echo "== $(basename "$deb")"

# Control fields.
[ "$(dpkg-deb -f "$deb" Section)" = graphics ] || fail "section is not graphics"
depends=$(dpkg-deb -f "$deb" Depends)
for want in libc6 libqt6widgets6 qt6-image-formats-plugins libqt6svg6; do
    [[ $depends == *"$want"* ]] || fail "Depends lacks $want: $depends"
done
echo "Depends: $depends"

# The file list: everything under /usr, and each of these present.
dpkg-deb -c "$deb" | awk '{print $6}' | sed 's|^\./|/|' >"$work/files"
grep -v '^/usr\(/\|$\)' "$work/files" | grep -v '^/$' && fail "files outside /usr"
for f in /usr/bin/kavelora /usr/bin/kavelora-cli /usr/share/kavelora/KaveloraNL.lng \
         /usr/share/applications/kavelora.desktop /usr/share/icons/hicolor/scalable/apps/kavelora.svg \
         /usr/share/metainfo/kavelora.metainfo.xml /usr/share/man/man1/kavelora.1.gz \
         /usr/share/man/man1/kavelora-cli.1.gz /usr/share/bash-completion/completions/kavelora-cli \
         /usr/share/doc/kavelora/copyright /usr/share/doc/kavelora/changelog.Debian.gz \
         /usr/share/doc/kavelora/README.md; do
    grep -qx "$f" "$work/files" || fail "not in the package: $f"
done
grep '[^/]$' "$work/files"

# lintian: any error fails the run; its whole report is shown.
echo "== lintian"
lintian --fail-on error "$deb" || fail "lintian reports errors"

# The unpacked package: the programs start without a window system; the data files are valid.
dpkg-deb -x "$deb" "$work/root"
usr="$work/root/usr"
for program in kavelora kavelora-cli; do
    out=$(cd / && env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$usr/bin/$program" --version) ||
        fail "unpacked $program --version failed"
    [ "$out" = "$program $version" ] || fail "unpacked $program --version printed '$out'"
    echo "$out"
    man --warnings -l "$usr/share/man/man1/$program.1.gz" 2>&1 >/dev/null | grep . && fail "man warns on $program(1)"
done
appstreamcli validate --no-net --override=cid-desktopapp-is-not-rdns=info "$usr/share/metainfo/kavelora.metainfo.xml" ||
    fail "AppStream metadata not valid"
grep -q "<release version=\"$version\"" "$usr/share/metainfo/kavelora.metainfo.xml" ||
    fail "AppStream metadata has no release $version"
desktop-file-validate "$usr/share/applications/kavelora.desktop" || fail "desktop entry not valid"

# Bash completion: verbs, then a project file for sort.
mkdir "$work/comp"
touch "$work/comp/trip.kvo" "$work/comp/photo.JPG" "$work/comp/notes.txt"
completions=$(cd "$work/comp" && bash -c '
    source /usr/share/bash-completion/bash_completion
    source "$1"
    complete_line() { COMP_WORDS=("$@"); COMP_CWORD=$(($# - 1)); COMP_LINE="$*"; COMP_POINT=${#COMP_LINE}
                      COMPREPLY=(); _kavelora_cli kavelora-cli "${COMP_WORDS[-1]}" "${COMP_WORDS[-2]}"; echo "${COMPREPLY[*]}"; }
    complete_line kavelora-cli s
    complete_line kavelora-cli sort ""
    complete_line kavelora-cli info ""
' _ "$usr/share/bash-completion/completions/kavelora-cli")
printf '%s\n' "$completions"
[ "$(sed -n 1p <<<"$completions")" = "shift sort set-shift show" ] || fail "verbs not completed"
[ "$(sed -n 2p <<<"$completions")" = "trip.kvo" ] || fail "sort does not complete the project file"
[ "$(sed -n 3p <<<"$completions")" = "photo.JPG" ] || fail "info does not complete photos only"
echo "== package checks passed"
