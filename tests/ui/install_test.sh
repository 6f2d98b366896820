#!/bin/sh
# Installs the build into a temporary prefix, checks what lands where, and starts the installed programs
# from an unrelated folder: --version and --help without any window system, then the window (offscreen),
# which must find its language file in share/kavelora and close cleanly.
# Usage: install_test.sh BUILD_DIR SOURCE_DIR [CMAKE]
set -eu
build=$1
src=$2
cmake=${3:-cmake}
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

"$cmake" --install "$build" --prefix "$prefix" >/dev/null

for f in bin/kavelora bin/kavelora-cli share/applications/kavelora.desktop \
         share/icons/hicolor/scalable/apps/kavelora.svg share/metainfo/kavelora.metainfo.xml \
         share/man/man1/kavelora.1.gz share/man/man1/kavelora-cli.1.gz \
         share/bash-completion/completions/kavelora-cli share/doc/kavelora/README.md share/doc/kavelora/copyright; do
    [ -e "$prefix/$f" ] || fail "not installed: $f"
done
[ -x "$prefix/bin/kavelora" ] || fail "bin/kavelora is not executable"
desktop="$prefix/share/applications/kavelora.desktop"
grep -q '^Exec=kavelora %F$' "$desktop" || fail "desktop entry does not start kavelora with its files"
grep -q '^Icon=kavelora$' "$desktop" || fail "desktop entry names another icon"
grep -q '^MimeType=image/jpeg;' "$desktop" || fail "desktop entry names no JPEG type"
if command -v desktop-file-validate >/dev/null 2>&1; then
    desktop-file-validate "$desktop" || fail "desktop entry is not valid"
fi
ls "$prefix"/bin | grep -q '\.lng$' && fail "language files installed beside the program, not in share/kavelora"

# --version and --help need no window system.
for program in kavelora kavelora-cli; do
    version=$(cd / && env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$prefix/bin/$program" --version) ||
        fail "$program --version failed"
    printf '%s\n' "$version" | grep -Eq "^$program [0-9]+(\.[0-9]+)+\$" || fail "$program --version printed '$version'"
done
(cd / && env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$prefix/bin/kavelora" --help) | grep -q '^Usage: kavelora' ||
    fail "kavelora --help printed no usage"

# Every shipped language file lies in share/kavelora.
lng=""
for shipped in "$src"/data/*.lng; do
    [ -e "$shipped" ] || continue
    [ -f "$prefix/share/kavelora/$(basename "$shipped")" ] || fail "language file not installed: $(basename "$shipped")"
    lng=$(basename "$shipped")
done
# Without a shipped one, a file of our own shows the same thing.
if [ -z "$lng" ]; then
    lng=KaveloraTT.lng
    mkdir -p "$prefix/share/kavelora"
    printf '<TT>Test\r\n<01>Bestand\r\n' >"$prefix/share/kavelora/$lng"
fi
expected=$(grep -a '^<01>' "$prefix/share/kavelora/$lng" | head -n 1 | cut -c5- | tr -d '\r')
[ -n "$expected" ] || fail "$lng has no caption for the first menu"
# A prefix of the user's own (not /usr): the settings stay beside the program.
printf 'LANGUAGE=%s\r\nBACKUP=TRUE\r\nDIAINTERVAL=2\r\n' "$lng" >"$prefix/bin/Kavelora.ini"

home="$prefix/home"
mkdir -p "$home"
out=$(cd / && HOME="$home" XDG_CONFIG_HOME="$home/.config" QT_QPA_PLATFORM=offscreen \
      KAVELORA_EXIT_AFTER_START=1 timeout 60 "$prefix/bin/kavelora" 2>/dev/null) || fail "the installed program did not start and close (status $?)"
first=$(printf '%s\n' "$out" | head -n 1)
[ "$first" = "$expected" ] || fail "first menu reads '$first', expected '$expected' from share/kavelora/$lng"
grep -aq "^LANGUAGE=$lng" "$prefix/bin/Kavelora.ini" || fail "settings file not written back beside the program"
echo "installed programs answered --version; the window started with share/kavelora/$lng: first menu '$first'"
