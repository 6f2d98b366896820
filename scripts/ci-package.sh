#!/usr/bin/env bash
# Builds the Debian package and checks it: its name and control fields, its file list, the hardening
# of its programs, lintian (--pedantic, no error and no warning), the manual pages, the AppStream and
# desktop files, the bash completion, and that the programs of a `dpkg -x` unpacking start (--version,
# no window system). The package is built as Debian builds its packages: in a tree of its own
# (BUILD_DIR-deb), with the flags dpkg-buildflags gives with every hardening feature (fortify, stack
# protector, relro and bind-now, PIE), without a build type's flags of its own, and without the tests.
# Usage: scripts/ci-package.sh [BUILD_DIR]   (BUILD_DIR: the tested build, for its version)
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(cd "${1:-build}" && pwd)
pkg="$build-deb"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

export DEB_BUILD_MAINT_OPTIONS=hardening=+all
cxxflags="$(dpkg-buildflags --get CXXFLAGS) $(dpkg-buildflags --get CPPFLAGS)"
ldflags=$(dpkg-buildflags --get LDFLAGS)
echo "== package build: CXXFLAGS=$cxxflags LDFLAGS=$ldflags"
launcher=()
command -v ccache >/dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
cmake -S . -B "$pkg" -G Ninja -DCMAKE_BUILD_TYPE=None -DKAVELORA_BUILD_TESTS=OFF "${launcher[@]}" \
      -DCMAKE_CXX_FLAGS="$cxxflags" -DCMAKE_EXE_LINKER_FLAGS="$ldflags" >"$work/cmake.log" ||
    { cat "$work/cmake.log"; fail "configuring the package build failed"; }
nice cmake --build "$pkg" >"$work/build.log" || { tail -50 "$work/build.log"; fail "the package build failed"; }

rm -f "$pkg"/kavelora_*.deb
(cd "$pkg" && cpack -G DEB >"$work/cpack.log") || { cat "$work/cpack.log"; fail "cpack -G DEB failed"; }
debs=("$pkg"/kavelora_*.deb)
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
recommends=$(dpkg-deb -f "$deb" Recommends)
[[ $recommends == *xdg-utils* ]] || fail "Recommends lacks xdg-utils: $recommends"
echo "Recommends: $recommends"

# The file list: everything under /usr, and each of these present.
dpkg-deb -c "$deb" | awk '{print $6}' | sed 's|^\./|/|' >"$work/files"
grep -v '^/usr\(/\|$\)' "$work/files" | grep -v '^/$' && fail "files outside /usr"
for f in /usr/bin/kavelora /usr/bin/kavelora-cli /usr/share/kavelora/KaveloraNL.lng \
         /usr/share/applications/kavelora.desktop /usr/share/icons/hicolor/scalable/apps/kavelora.svg \
         /usr/share/metainfo/kavelora.metainfo.xml /usr/share/man/man1/kavelora.1.gz \
         /usr/share/man/man1/kavelora-cli.1.gz /usr/share/bash-completion/completions/kavelora-cli \
         /usr/share/doc/kavelora/copyright /usr/share/doc/kavelora/changelog.Debian.gz \
         /usr/share/doc/kavelora/README.md /usr/share/doc/kavelora/ARCHITECTURE.md \
         /usr/share/doc/kavelora/docs/timeline.png; do
    grep -qx "$f" "$work/files" || fail "not in the package: $f"
done
grep '[^/]$' "$work/files"

# lintian, pedantic and with its informational tags shown: any error or warning fails the run.
echo "== lintian"
lintian --pedantic -I --fail-on error,warning "$deb" || fail "lintian reports errors or warnings"

# The unpacked package: the programs are hardened and stripped, start without a window system; the
# data files are valid.
dpkg-deb -x "$deb" "$work/root"
usr="$work/root/usr"
for program in kavelora kavelora-cli; do
    binary="$usr/bin/$program"
    # Read into variables first: grep -q ending a pipe early would fail it under pipefail.
    header=$(readelf -h "$binary"); segments=$(readelf -l "$binary"); dynamic=$(readelf -d "$binary")
    symbols=$(readelf --dyn-syms -W "$binary"); sections=$(readelf -S -W "$binary")
    grep -q 'Type: *DYN' <<<"$header" || fail "$program is not position independent (PIE)"
    grep -q GNU_RELRO <<<"$segments" || fail "$program has no read-only relocations (relro)"
    grep -q 'FLAGS.*BIND_NOW\|FLAGS_1.*NOW' <<<"$dynamic" || fail "$program is not bound now (bind-now)"
    grep -q '__stack_chk_fail' <<<"$symbols" || fail "$program has no stack protector"
    grep -q '__[a-z0-9_]*_chk@' <<<"$symbols" || fail "$program has no fortified functions"
    grep -q ' \.symtab \| \.comment \| \.note ' <<<"$sections" && fail "$program is not stripped as Debian strips"
    echo "$program: PIE, relro, bind-now, stack protector, fortify; stripped"
done
for program in kavelora kavelora-cli; do
    out=$(cd / && env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$usr/bin/$program" --version) ||
        fail "unpacked $program --version failed"
    [ "$out" = "$program $version" ] || fail "unpacked $program --version printed '$out'"
    echo "$out"
    man --warnings -l "$usr/share/man/man1/$program.1.gz" 2>&1 >/dev/null | grep . && fail "man warns on $program(1)"
done
metainfo="$usr/share/metainfo/kavelora.metainfo.xml"
desktop="$usr/share/applications/kavelora.desktop"
echo "== appstreamcli"
appstreamcli validate --no-net --pedantic --override=cid-desktopapp-is-not-rdns=info "$metainfo" ||
    fail "AppStream metadata not valid"
grep -q "<release version=\"$version\" date=\"[0-9]\{4\}-[0-9][0-9]-[0-9][0-9]\"" "$metainfo" ||
    fail "AppStream metadata has no dated release $version"
grep -q '<screenshot type="default">' "$metainfo" || fail "AppStream metadata names no screenshot"
grep -q '<content_rating type="oars-1.1"' "$metainfo" || fail "AppStream metadata has no content rating"
desktop-file-validate "$desktop" || fail "desktop entry not valid"
# The same keywords in both, and those people search with among them.
keywords=$(sed -n 's|.*<keyword>\(.*\)</keyword>.*|\1|p' "$metainfo")
[ "$keywords" = "$(sed -n 's/^Keywords=//p' "$desktop" | tr ';' '\n' | sed '/^$/d')" ] ||
    fail "the desktop entry's keywords differ from the AppStream keywords"
for word in photo date time EXIF camera sort; do
    grep -qx "$word" <<<"$keywords" || fail "keyword $word missing"
done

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
