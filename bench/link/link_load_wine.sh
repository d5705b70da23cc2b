#!/bin/sh
# The link load run against the Windows receiver under Wine beside the Linux
# receiver, on this machine in one run: the Linux korvel-phone drives
# `korvel --headless` and then `wine korvelc.exe --headless`, each on a fresh
# storage folder and a loopback port, with P phones sending M adds each.
# Prints korvel-phone's line (adds/s, p50/p99 round trip) and the rows stored.
# Beside each, the floor: a plain SQLite commit loop (sqlite_commit_loop.c, one
# insert per transaction, WAL, synchronous NORMAL) built with the same compiler
# and SQLite as that receiver, run on the same machine in the same run.
#
# Usage: bench/link/link_load_wine.sh [P] [M]     (default 10 phones x 500 adds)
# Needs build/ (Linux) and build-win/ (scripts/build-windows); a figure, not a test.
set -u
cd "$(dirname "$0")/../.."
PHONES=${1:-10}
ADDS=${2:-500}
LINUX=${KORVEL_BUILD_DIR:-build}
WIN=${KORVEL_WIN_BUILD_DIR:-build-win}
PHONE="$LINUX/tools/phone/korvel-phone"
# The prefix scripts/test-windows uses (scripts/wine-env): nothing in the home folder.
BUILD=$WIN
. scripts/wine-env

# run NAME STORAGE_ARG COMMAND...: one receiver, one load run, its rows.
run() {
    name=$1; folder=$2; storage=$3; shift 3
    port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
    "$@" --headless --storage "$storage" --port "$port" --service-url http://127.0.0.1:9 \
        >/dev/null 2>"$folder.err" &
    pid=$!
    i=0
    until grep -q "正在监听端口 $port" "$folder.err" 2>/dev/null; do
        i=$((i + 1)); [ $i -gt 600 ] && { echo "$name: did not start" >&2; kill $pid; return 1; }
        sleep 0.1
    done
    line=$("$PHONE" --port "$port" load --phones "$PHONES" --adds "$ADDS" --tag bench)
    kill -INT $pid
    wait $pid
    rows=$(sqlite3 "$folder/data/content.db" "SELECT count(*) FROM tiaoma WHERE user LIKE 'bench%'")
    printf '%-22s %s rows=%s\n' "$name" "$line" "$rows"
}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/linux" "$work/wine"
# A first start of the prefix is slow; it is not part of the figure.
"$WINE" "$WIN/korvelc.exe" --help >/dev/null 2>&1
run "linux korvel" "$work/linux" "$work/linux" "$LINUX/src/app/korvel"
run "wine korvelc.exe" "$work/wine" "$(winepath -w "$work/wine")" "$WINE" "$WIN/korvelc.exe"

# The floor: as many commits as the load run made adds.
COMMITS=$((PHONES * ADDS))
gcc -O2 -o "$work/commit_loop" bench/link/sqlite_commit_loop.c -lsqlite3
x86_64-w64-mingw32-gcc-posix -O2 -static -I"$WIN/sqlite" -o "$work/commit_loop.exe" \
    bench/link/sqlite_commit_loop.c "$WIN/libkorvel_sqlite3.a"
printf '%-22s %s\n' "linux sqlite loop" "$("$work/commit_loop" "$work/linux-loop.db" "$COMMITS")"
printf '%-22s %s\n' "wine sqlite loop" \
    "$("$WINE" "$work/commit_loop.exe" "$(winepath -w "$work/wine-loop.db")" "$COMMITS" | tr -d '\r')"
