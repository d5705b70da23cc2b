#!/bin/sh
# End to end under Wine: korvelc.exe --headless on a loopback port, served to
# the Linux korvel-phone; the stored rows are read back with the Linux sqlite3
# tool. Ctrl+C (SIGINT to the Wine process) must end it like SIGTERM on
# Linux: "loginout" to every phone, exit code 0. Last, korvel qr writes a
# picture to a Chinese file name and zbarimg reads it back.
#
# Usage: headless_e2e.sh KORVEL_EXE LINUX_KORVEL_PHONE
# Environment: WINE (the loader), WINEPREFIX.
set -u
EXE=$1
PHONE=$2
WINE=${WINE:-wine}
WORK=$(mktemp -d)
STORAGE="$WORK/${KORVEL_E2E_FOLDER:-存储}"
PID=""

cleanup() {
    [ -n "$PID" ] && kill -KILL "$PID" 2>/dev/null
    rm -rf "$WORK"
}
trap cleanup EXIT

. "$(dirname "$0")/checks.sh"

# A loopback port nobody listens on now.
PORT=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
mkdir -p "$STORAGE"
WIN_STORAGE=$(winepath -w "$STORAGE" 2>/dev/null)

"$WINE" "$EXE" --headless --storage "$WIN_STORAGE" --port "$PORT" \
    --service-url http://127.0.0.1:9 >"$WORK/out" 2>"$WORK/err" &
PID=$!

# Bounded wait: the first start of a Wine prefix takes a while.
i=0
until grep -q "正在监听端口 $PORT" "$WORK/err" 2>/dev/null; do
    i=$((i + 1))
    if [ $i -gt 900 ] || ! kill -0 "$PID" 2>/dev/null; then
        cat "$WORK/err" >&2
        echo "FAIL: the receiver did not listen on $PORT" >&2
        exit 1
    fi
    sleep 0.1
done
echo "ok: listening on $PORT"

phone() { "$PHONE" --port "$PORT" --timeout 5000 "$@"; }

# A phone that stays connected until the receiver says goodbye. The roster
# keeps one entry per address, so it comes from an address of its own.
printf 'register Listener 62\nreceive 30000\n' |
    phone --source 127.0.0.2 --device listener script - >"$WORK/listener" 2>&1 &
LISTENER=$!

replies=$(phone --device PhoneA script - <<'SCRIPT'
register PhoneA 62
add 6901234567890
add 条码试
add GONE
del GONE
upload --chunks 3 "20250101|08:00:00|p|A1|r1" "20250101|08:00:01|p|A2|" "20250102|09:00:00|p|条码3|r'3"
SCRIPT
)
expect "phone replies" "$replies" "loginin
success
success
success
success_del
upload_alldata_continue
upload_alldata_continue
success_upload_alldata"

# The history lines on standard output, UTF-8, one per stored or deleted barcode.
sleep 0.5
lines=$(sed 's/^[0-9]\{8\}, [0-9:]\{8\}, //' "$WORK/out" | tr -d '\r')
expect "history lines" "$(printf '%s\n' "$lines" | head -n 3)" "phonea, 6901234567890
phonea, 条码试
phonea, GONE"

# Ctrl+C: loginout to the listener, then the end with code 0.
i=0
until grep -q loginin "$WORK/listener" 2>/dev/null; do
    i=$((i + 1)); [ $i -gt 100 ] && break; sleep 0.1
done
kill -INT "$PID"
i=0
while kill -0 "$PID" 2>/dev/null; do
    i=$((i + 1))
    if [ $i -gt 300 ]; then fail "the receiver still runs 30 s after Ctrl+C"; break; fi
    sleep 0.1
done
wait "$PID"
code=$?
PID=""
expect "exit code after Ctrl+C" "$code" "0"
wait "$LISTENER"
expect "listener heard" "$(tr -d '\r' <"$WORK/listener")" "loginin
loginout"

rows=$(sqlite3 -separator '|' "$STORAGE/data/content.db" \
    "SELECT Date, time, user, tiaoma, beizhu FROM tiaoma ORDER BY id" | sed 's/^[0-9]\{8\}|[0-9:]\{8\}|\(phonea|\)/TODAY|\1/')
expect "rows in content.db" "$rows" "TODAY|phonea|6901234567890|
TODAY|phonea|条码试|
20250101|08:00:00|p|A1|r1
20250101|08:00:01|p|A2|
20250102|09:00:00|p|条码3|r'3"

# korvel qr: the picture written to a Chinese file name, read by the Linux zbarimg.
"$WINE" "$EXE" qr --out "$(winepath -w "$WORK/码.bmp")" "条码 QR 6901234567890" >/dev/null 2>&1
expect "korvel qr read back by zbarimg" \
    "$(zbarimg -q --raw -Sbinary "$WORK/码.bmp" 2>/dev/null | tr -d '\r')" "条码 QR 6901234567890"

[ $failures -eq 0 ] || { echo "headless_e2e: $failures failure(s)" >&2; cat "$WORK/err" >&2; exit 1; }
echo "headless_e2e: all passed"
