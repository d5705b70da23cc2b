#!/bin/sh
# The zip that scripts/package-windows makes: one folder named after the
# version, holding the two programs, Korvel's licence and the third-party
# licences, and nothing else.
# Usage: zip_contents.sh ZIP VERSION
set -u
python3 - "$1" "$2" <<'PY'
import sys, zipfile
zip_path, version = sys.argv[1], sys.argv[2]
top = f"korvel-{version}/"
expected = {top + n for n in ("korvel.exe", "korvelc.exe", "LICENSE.txt",
                              "third-party-licences.txt")}
with zipfile.ZipFile(zip_path) as z:
    names = set(z.namelist())
    failures = []
    if names != expected:
        failures.append(f"holds {sorted(names)}, not {sorted(expected)}")
    else:
        if not z.read(top + "LICENSE.txt").startswith(b"MIT License\r\n"):
            failures.append("LICENSE.txt is not the MIT licence with Windows line ends")
        third = z.read(top + "third-party-licences.txt").decode("utf-8-sig")
        for part in ("third_party/tmpfileplus", "Mozilla Public License Version 2.0",
                     "mingw-w64", "GCC RUNTIME LIBRARY EXCEPTION"):
            if part not in third:
                failures.append(f"third-party-licences.txt does not name {part}")
for f in failures:
    print(f"FAIL: {zip_path}: {f}", file=sys.stderr)
if failures:
    sys.exit(1)
print(f"zip_contents: {zip_path} holds the programs and their licences")
PY
