#!/usr/bin/python3
"""Peak memory and time of `korvel check` on small workbooks that ask a list
reader for gigabytes (made by tests/support/workbooks.py). The peak is the
largest sum of the resident memory of korvel and its reading child, sampled
every 2 ms. Target: under 300 MB and 5 s each.

  hostile_lists.py KORVEL_BIN [STORAGE]
"""
import os
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
WORKBOOKS = os.path.join(HERE, "..", "..", "tests", "support", "workbooks.py")


def rss_kb(pid):
    try:
        with open("/proc/%d/status" % pid) as f:
            for line in f:
                if line.startswith("VmRSS:"):
                    return int(line.split()[1])
    except OSError:
        pass
    return 0


def children(pid):
    try:
        with open("/proc/%d/task/%d/children" % (pid, pid)) as f:
            return [int(p) for p in f.read().split()]
    except OSError:
        return []


def measure(korvel, storage, workbook):
    start = time.monotonic()
    p = subprocess.Popen([korvel, "check", workbook, "--day", "20260101", "--storage", storage],
                         stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    peak = 0
    while p.poll() is None:
        peak = max(peak, rss_kb(p.pid) + sum(rss_kb(c) for c in children(p.pid)))
        time.sleep(0.002)
    elapsed = time.monotonic() - start
    err = p.stderr.read().decode("utf-8", "replace").strip()
    return p.returncode, peak, elapsed, err


def main():
    korvel = sys.argv[1]
    with tempfile.TemporaryDirectory() as work:
        storage = sys.argv[2] if len(sys.argv) > 2 else os.path.join(work, "store")
        os.makedirs(os.path.join(storage, "data"), exist_ok=True)
        import sqlite3
        db = sqlite3.connect(os.path.join(storage, "data", "content.db"))
        db.execute("create table if not exists tiaoma(id integer primary key, Date text, time text,"
                   " user text not null default '', tiaoma text not null default '',"
                   " beizhu text not null default '')")
        db.close()
        for kind in ("empty-strings", "one-long-string", "far-row"):
            book = os.path.join(work, kind + ".xlsx")
            subprocess.run([sys.executable, WORKBOOKS, "hostile", kind, book], check=True)
            code, peak, elapsed, err = measure(korvel, storage, book)
            print("%-16s %7d bytes  exit %d  peak %6.1f MB  %5.2f s  %s" %
                  (kind, os.path.getsize(book), code, peak / 1024, elapsed, err))


if __name__ == "__main__":
    main()
