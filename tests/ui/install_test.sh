#!/bin/sh
# Installs the build into a temporary prefix, checks what lands where, and starts the installed program
# (offscreen) from an unrelated folder: it must find its language file beside itself and close cleanly.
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
         share/icons/hicolor/scalable/apps/kavelora.svg share/doc/kavelora/README.md; do
    [ -e "$prefix/$f" ] || fail "not installed: $f"
done
[ -x "$prefix/bin/kavelora" ] || fail "bin/kavelora is not executable"
grep -q '^Exec=kavelora$' "$prefix/share/applications/kavelora.desktop" || fail "desktop entry does not start kavelora"
grep -q '^Icon=kavelora$' "$prefix/share/applications/kavelora.desktop" || fail "desktop entry names another icon"
if command -v desktop-file-validate >/dev/null 2>&1; then
    desktop-file-validate "$prefix/share/applications/kavelora.desktop" || fail "desktop entry is not valid"
fi

# Every shipped language file lies beside the installed program.
lng=""
for shipped in "$src"/data/*.lng; do
    [ -e "$shipped" ] || continue
    [ -f "$prefix/bin/$(basename "$shipped")" ] || fail "language file not installed: $(basename "$shipped")"
    lng=$(basename "$shipped")
done
# Without a shipped one, a file of our own shows the same thing.
if [ -z "$lng" ]; then
    lng=KaveloraTT.lng
    printf '<TT>Test\r\n<01>Bestand\r\n' >"$prefix/bin/$lng"
fi
expected=$(grep -a '^<01>' "$prefix/bin/$lng" | head -n 1 | cut -c5- | tr -d '\r')
[ -n "$expected" ] || fail "$lng has no caption for the first menu"
printf 'LANGUAGE=%s\r\nBACKUP=TRUE\r\nDIAINTERVAL=2\r\n' "$lng" >"$prefix/bin/Kavelora.ini"

home="$prefix/home"
mkdir -p "$home"
out=$(cd / && HOME="$home" XDG_CONFIG_HOME="$home/.config" QT_QPA_PLATFORM=offscreen \
      KAVELORA_EXIT_AFTER_START=1 timeout 60 "$prefix/bin/kavelora" 2>/dev/null) || fail "the installed program did not start and close (status $?)"
first=$(printf '%s\n' "$out" | head -n 1)
[ "$first" = "$expected" ] || fail "first menu reads '$first', expected '$expected' from $lng"
grep -aq "^LANGUAGE=$lng" "$prefix/bin/Kavelora.ini" || fail "settings file not written back beside the program"
echo "installed program started with $lng: first menu '$first'"
