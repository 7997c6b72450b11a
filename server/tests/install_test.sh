#!/bin/bash
# cmake --install lays out the server, quillnet-ping, the configuration example and the
# systemd unit, and the installed programs run.
#   install_test.sh <build dir>
set -eu
build=$1
prefix=$(mktemp -d /tmp/qn-install-XXXXXX)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" > "$prefix.log" 2>&1 || { cat "$prefix.log"; exit 1; }
rm -f "$prefix.log"
fail() { echo "install test: $*" >&2; exit 1; }
for f in bin/quillnet-server bin/quillnet-ping etc/quillnet/server.conf.example \
         share/doc/quillnet-server/README.md lib/systemd/system/quillnet-server.service; do
    [ -f "$prefix/$f" ] || fail "missing $f"
done
unit=$prefix/lib/systemd/system/quillnet-server.service
grep -qx "ExecStart=$prefix/bin/quillnet-server --config $prefix/etc/quillnet/server.conf" "$unit" \
    || fail "ExecStart does not name the installed program: $(grep ExecStart= "$unit")"
grep -q '@' "$unit" && fail "unfilled placeholder in the unit"
if command -v systemd-analyze > /dev/null; then
    out=$(systemd-analyze verify --man=no "$unit" 2>&1) || fail "systemd-analyze: $out"
    [ -z "$out" ] || fail "systemd-analyze: $out"
fi
"$prefix/bin/quillnet-server" --help > /dev/null || fail "installed server does not run"
# The example is valid, but names a data source this machine lacks: the check says so.
export ODBCSYSINI=$prefix ODBCINI=$prefix/odbc.ini
: > "$prefix/odbcinst.ini"
: > "$prefix/odbc.ini"
set +e
out=$("$prefix/bin/quillnet-server" --config "$prefix/etc/quillnet/server.conf.example" --check-config 2>&1)
status=$?
set -e
[ $status -eq 1 ] || fail "--check-config on the example: exit $status, expected 1: $out"
echo "$out" | grep -q "data source sales: exposed, but NOT DEFINED" || fail "unexpected report: $out"
set +e
"$prefix/bin/quillnet-ping" --timeout 1 127.0.0.1:1 > /dev/null 2>&1
status=$?
set -e
[ $status -eq 1 ] || fail "quillnet-ping without a server: exit $status, expected 1"
echo "install layout ok"
