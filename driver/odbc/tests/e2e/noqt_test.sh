#!/bin/bash
# isql and pyodbc load the driver with no display: the driver library must not bring a
# user interface library into their process.
set -u
unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM
here=$(dirname "$0")
log=$(mktemp)
trap 'rm -f "$log"' EXIT
echo "SELECT 1" | LD_DEBUG=libs isql -b quill > /dev/null 2> "$log"
status=0
if ! grep -q "calling init: .*libquillnet.so" "$log"; then
    echo "isql did not load the driver" >&2
    status=1
fi
if grep -E "calling init: .*(libQt|libquillnetsetup)" "$log"; then
    echo "isql loaded Qt or the setup library with the driver" >&2
    status=1
fi
/usr/bin/python3 - <<'PY' || status=1
import pyodbc
cnxn = pyodbc.connect("DSN=quill", autocommit=True)
assert cnxn.cursor().execute("SELECT 1").fetchone()[0] == 1
maps = open("/proc/self/maps").read()
assert "libquillnet.so" in maps, "the driver is not loaded"
loaded = [line.split()[-1] for line in maps.splitlines() if "libQt" in line or "libquillnetsetup" in line]
assert not loaded, "pyodbc's process holds " + ", ".join(sorted(set(loaded)))
cnxn.close()
PY
exit $status
