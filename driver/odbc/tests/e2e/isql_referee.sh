#!/bin/bash
# isql as an outside referee: "help" (SQLTables) and "help TABLE" (SQLColumns) give the
# same rows through the bridge, with and without the BulkRowset key, as directly
# against the server's own data source. PostgreSQL is left out for now: the server
# opens its back end with the wide calls, and psqlodbc's SQLColumns rows then name
# varchar columns SQL_WVARCHAR (-9, half the octet length), where an 8-bit client
# connected directly reads SQL_VARCHAR.
set -u
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
printf 'help\nhelp isql_ref\n' > "$work/in.sql"
status=0
# direct data source, then the bridge's
for pair in "srvdb quill"; do
    set -- $pair
    direct=$1 bridge=$2
    if ! grep -q "^\[$direct\]" "$ODBCINI"; then
        echo "$direct: not in this fixture, skipped"
        continue
    fi
    printf 'DROP TABLE IF EXISTS isql_ref\nCREATE TABLE isql_ref(id INTEGER PRIMARY KEY, name VARCHAR(30), sold DATE, price FLOAT)\n' |
        isql -b "$direct" > "$work/setup.txt" 2>&1 || { cat "$work/setup.txt"; exit 1; }
    isql -b "$direct" < "$work/in.sql" > "$work/direct.txt" 2>&1
    if ! grep -q "isql_ref" "$work/direct.txt" || ! grep -q "4 rows fetched" "$work/direct.txt"; then
        echo "$direct: direct access did not list the table and its 4 columns:"
        cat "$work/direct.txt"
        exit 1
    fi
    isql -b "$bridge" < "$work/in.sql" > "$work/bridge.txt" 2>&1
    isql -b -k "DSN=$bridge;BulkRowset=50" < "$work/in.sql" > "$work/bulk.txt" 2>&1
    for got in bridge bulk; do
        if ! diff -u "$work/direct.txt" "$work/$got.txt"; then
            echo "isql through $bridge ($got) differs from direct access to $direct" >&2
            status=1
        fi
    done
done
exit $status
