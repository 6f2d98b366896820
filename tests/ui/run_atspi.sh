#!/bin/sh
# Runs a program with an accessibility bus of its own: a private D-Bus session (dbus-run-session) and
# the AT-SPI bus launcher in it, so that Qt programs started by the program publish their windows'
# accessibility trees and pyatspi reads them. Meant to run inside run_under_wm.sh (an X screen).
# Usage: run_atspi.sh program [arguments...]
# Exits 77 (CTest's skip) only when D-Bus or the AT-SPI bus cannot be had at all.
set -u
skip() { echo "skipped: $*"; exit 77; }

if [ -z "${KAVELORA_ATSPI_SESSION:-}" ]; then
    command -v dbus-run-session >/dev/null 2>&1 || skip "dbus-run-session not installed"
    KAVELORA_ATSPI_SESSION=1 exec dbus-run-session -- sh "$0" "$@"
fi

launcher=
for candidate in /usr/libexec/at-spi-bus-launcher /usr/lib/at-spi2-core/at-spi-bus-launcher \
                 /usr/lib/at-spi2/at-spi-bus-launcher; do
    [ -x "$candidate" ] && launcher=$candidate && break
done
[ -n "$launcher" ] || skip "the AT-SPI bus launcher (at-spi2-core) is not installed"

"$launcher" --launch-immediately >/dev/null 2>&1 &
launcher_pid=$!
trap 'kill "$launcher_pid" 2>/dev/null; wait 2>/dev/null' EXIT INT TERM

# The launcher is up once it answers on the session bus with the accessibility bus's address.
i=0
address=
while [ $i -lt 100 ]; do
    address=$(dbus-send --session --print-reply=literal --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress 2>/dev/null)
    [ -n "$address" ] && break
    sleep 0.1
    i=$((i + 1))
done
[ -n "$address" ] || skip "the AT-SPI bus did not start"

QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 QT_ACCESSIBILITY=1 "$@"
