#!/bin/sh
# The Windows installer under Wine, as a user runs it silently: install, the
# installed program's --help and a short --headless run, install again over
# itself (an upgrade in place keeps the data), uninstall. The uninstaller
# leaves Documents\Korvel, and takes the files, the Start-menu shortcut and
# the entry in the installed-programs list with it.
#
# Usage: installer_roundtrip.sh SETUP_EXE VERSION
# Environment: WINE (the loader), WINEPREFIX.
set -u
SETUP=$1
VERSION=$2
WINE=${WINE:-wine}
KEY='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\Korvel'
WORK=$(mktemp -d)
PID=""
failures=0
cleanup() {
    [ -n "$PID" ] && kill -KILL "$PID" 2>/dev/null
    rm -rf "$WORK"
}
trap cleanup EXIT

fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}
ok() { echo "ok: $*"; }

# A Windows folder of this user, as a Linux path.
folder() {
    w=$("$WINE" cmd /c echo "%$1%" 2>/dev/null | tr -d '\r')
    winepath -u "$w" 2>/dev/null
}
LOCAL=$(folder LOCALAPPDATA)
ROAMING=$(folder APPDATA)
PROFILE=$(folder USERPROFILE)
INSTDIR="$LOCAL/Programs/Korvel"
SHORTCUT="$ROAMING/Microsoft/Windows/Start Menu/Programs/Korvel.lnk"
# The storage folder as the program finds it (the Documents known folder).
DOCS="$PROFILE/Documents/Korvel"
[ -n "$LOCAL" ] && [ -n "$ROAMING" ] && [ -n "$PROFILE" ] || { echo "FAIL: no user folders in the prefix" >&2; exit 1; }

registered() { "$WINE" reg query "$KEY" /v DisplayVersion 2>/dev/null | tr -d '\r' | grep -c "$VERSION"; }

install() {
    "$WINE" "$SETUP" /S >/dev/null 2>&1
    code=$?
    [ "$code" = 0 ] || fail "$1: the installer ended with $code"
    [ -f "$INSTDIR/korvel.exe" ] && [ -f "$INSTDIR/uninstall.exe" ] || fail "$1: no program in $INSTDIR"
    [ -f "$SHORTCUT" ] || fail "$1: no Start-menu shortcut"
    [ "$(registered)" = 1 ] || fail "$1: not in the installed-programs list as $VERSION"
    ok "$1"
}

install "silent install"
help=$("$WINE" "$INSTDIR/korvel.exe" --help 2>&1)
case "$help" in *--headless*) ok "installed korvel.exe --help" ;; *) fail "installed korvel.exe --help: $help" ;; esac

# A short headless run on a free loopback port, with the default storage
# folder: it makes the user's data, which must outlive what follows. One
# receiver per storage folder: no other korvel.exe of this prefix (one the
# installer started, or one an earlier step left behind) may hold it.
"$WINE" taskkill /F /IM korvel.exe >/dev/null 2>&1 || true
sleep 1
PORT=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
"$WINE" "$INSTDIR/korvel.exe" --headless --port "$PORT" --service-url http://127.0.0.1:9 \
    >"$WORK/out" 2>"$WORK/err" &
PID=$!
i=0
listening=0
until grep -q "正在监听端口 $PORT" "$WORK/err" 2>/dev/null && listening=1; do
    i=$((i + 1))
    if [ $i -gt 600 ] || ! kill -0 "$PID" 2>/dev/null; then
        cat "$WORK/err" >&2
        fail "installed korvel.exe --headless did not listen on $PORT"
        break
    fi
    sleep 0.1
done
[ $listening = 1 ] && ok "installed korvel.exe --headless listens"
[ -f "$DOCS/data/content.db" ] || fail "no history in $DOCS after a start"
echo keep >"$DOCS/mine.txt"

# Installing over the running program closes it first (a silent run answers
# the question with OK), then upgrades in place.
install "install over itself while it runs"
i=0
while kill -0 "$PID" 2>/dev/null && [ $i -lt 100 ]; do
    i=$((i + 1))
    sleep 0.1
done
if kill -0 "$PID" 2>/dev/null; then
    fail "the installer left the running korvel.exe running"
    kill -KILL "$PID" 2>/dev/null
fi
PID=""
[ -f "$DOCS/mine.txt" ] && [ -f "$DOCS/data/content.db" ] || fail "the upgrade touched $DOCS"

# The uninstaller copies itself away and returns at once: wait for its end.
"$WINE" "$INSTDIR/uninstall.exe" /S >/dev/null 2>&1
i=0
while [ -e "$INSTDIR/uninstall.exe" ] && [ $i -lt 300 ]; do
    i=$((i + 1))
    sleep 0.2
done
[ ! -e "$INSTDIR" ] || fail "uninstall left $INSTDIR"
[ ! -e "$SHORTCUT" ] || fail "uninstall left the shortcut"
[ "$(registered)" = 0 ] || fail "uninstall left the installed-programs entry"
[ -f "$DOCS/mine.txt" ] && [ -f "$DOCS/data/content.db" ] || fail "uninstall removed the user's data in $DOCS"
ok "uninstall"
rm -rf "$DOCS"

[ $failures -eq 0 ] || { echo "installer_roundtrip: $failures failure(s)" >&2; exit 1; }
echo "installer_roundtrip: all passed ($(( $(stat -c %s "$SETUP") / 1024 )) KiB installer)"
