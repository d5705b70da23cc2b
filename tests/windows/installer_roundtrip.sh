#!/bin/sh
# The Windows installer under Wine, as a user runs it silently: install (the
# window program korvel.exe, the console program korvelc.exe, Korvel's licence
# and the third-party licences, a Start-menu shortcut starting korvel.exe with
# no arguments and showing korvel.exe's icon), the installed korvelc.exe's --version (the installer's
# version), --help and a short --headless run, install again over itself while that
# runs (an upgrade in place keeps the data), uninstall. The uninstaller leaves
# Documents\Korvel, and takes the files, the Start-menu shortcut and the entry
# in the installed-programs list with it.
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

subsystem() {
    x86_64-w64-mingw32-objdump -p "$INSTDIR/$1" 2>/dev/null | sed -n 's/^Subsystem[[:space:]]*[0-9a-f]*[[:space:]]*//p'
}

# What the shortcut starts, read from the .lnk (MS-SHLLINK): the program named
# in it, its command-line arguments and the icon it shows (file and index).
shortcut() {
    python3 - "$SHORTCUT" <<'PY'
import struct, sys
data = open(sys.argv[1], "rb").read()
flags = struct.unpack_from("<I", data, 20)[0]
at = 0x4C
if flags & 0x01:  # HasLinkTargetIDList
    at += 2 + struct.unpack_from("<H", data, at)[0]
if flags & 0x02:  # HasLinkInfo
    at += struct.unpack_from("<I", data, at)[0]
wide = flags & 0x80  # IsUnicode
strings = {}
for bit in (0x04, 0x08, 0x10, 0x20, 0x40):  # name, relative path, folder, arguments, icon
    if flags & bit:
        n = struct.unpack_from("<H", data, at)[0]
        size = n * 2 if wide else n
        # Wine counts the terminating NUL as a character.
        text = data[at + 2:at + 2 + size].decode("utf-16-le" if wide else "latin-1")
        strings[bit] = text.rstrip("\0")
        at += 2 + size
named = any("\\korvel.exe".encode(e) in data.lower() for e in ("latin-1", "utf-16-le"))
arguments = strings.get(0x20, "")
icon = strings.get(0x40, "")
index = struct.unpack_from("<i", data, 0x38)[0]
print("korvel.exe" if named else "another program",
      f"with arguments '{arguments}'" if arguments else "without arguments",
      f"showing {icon.lower().rsplit(chr(92), 1)[-1]}'s icon {index}" if icon else "showing no icon")
PY
}

registered() { "$WINE" reg query "$KEY" /v DisplayVersion 2>/dev/null | tr -d '\r' | grep -c "$VERSION"; }

install() {
    "$WINE" "$SETUP" /S >/dev/null 2>&1
    code=$?
    [ "$code" = 0 ] || fail "$1: the installer ended with $code"
    [ -f "$INSTDIR/korvel.exe" ] && [ -f "$INSTDIR/korvelc.exe" ] && [ -f "$INSTDIR/uninstall.exe" ] ||
        fail "$1: no programs in $INSTDIR"
    [ "$(subsystem korvel.exe)/$(subsystem korvelc.exe)" = "(Windows GUI)/(Windows CUI)" ] ||
        fail "$1: korvel.exe is not the window program or korvelc.exe not the console one"
    grep -q "^MIT License" "$INSTDIR/LICENSE.txt" 2>/dev/null || fail "$1: no LICENSE.txt"
    # The libraries compiled into the programs, tmpfileplus (MPL-2.0) among them.
    grep -q "third_party/tmpfileplus" "$INSTDIR/third-party-licences.txt" 2>/dev/null &&
        grep -q "Mozilla Public License Version 2.0" "$INSTDIR/third-party-licences.txt" ||
        fail "$1: no third-party-licences.txt with libxlsxwriter's tmpfileplus"
    [ -f "$SHORTCUT" ] || fail "$1: no Start-menu shortcut"
    [ "$(shortcut)" = "korvel.exe without arguments showing korvel.exe's icon 0" ] ||
        fail "$1: the shortcut starts $(shortcut)"
    [ "$(registered)" = 1 ] || fail "$1: not in the installed-programs list as $VERSION"
    ok "$1"
}

install "silent install"
version=$("$WINE" "$INSTDIR/korvelc.exe" --version 2>&1 | tr -d '\r')
[ "$version" = "korvel $VERSION" ] && ok "installed korvelc.exe --version" ||
    fail "installed korvelc.exe --version: $version"
help=$("$WINE" "$INSTDIR/korvelc.exe" --help 2>&1)
case "$help" in *--headless*) ok "installed korvelc.exe --help" ;; *) fail "installed korvelc.exe --help: $help" ;; esac

# A short headless run on a free loopback port, with the default storage
# folder: it makes the user's data, which must outlive what follows. One
# receiver per storage folder: no other Korvel of this prefix (one the
# installer started, or one an earlier step left behind) may hold it.
"$WINE" taskkill /F /IM korvel.exe /IM korvelc.exe >/dev/null 2>&1 || true
sleep 1
PORT=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
"$WINE" "$INSTDIR/korvelc.exe" --headless --port "$PORT" --service-url http://127.0.0.1:9 \
    >"$WORK/out" 2>"$WORK/err" &
PID=$!
i=0
listening=0
until grep -q "正在监听端口 $PORT" "$WORK/err" 2>/dev/null && listening=1; do
    i=$((i + 1))
    if [ $i -gt 600 ] || ! kill -0 "$PID" 2>/dev/null; then
        cat "$WORK/err" >&2
        fail "installed korvelc.exe --headless did not listen on $PORT"
        break
    fi
    sleep 0.1
done
[ $listening = 1 ] && ok "installed korvelc.exe --headless listens"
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
    fail "the installer left the running korvelc.exe running"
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
