#!/bin/bash
# isql as an outside referee: "help" (SQLTables) and "help TABLE" (SQLColumns) give the
# same rows through the bridge, with and without the BulkRowset key, as directly
# against the server's own data source.
set -u
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
printf 'DROP TABLE IF EXISTS isql_ref\nCREATE TABLE isql_ref(id INTEGER PRIMARY KEY, name VARCHAR(30), sold DATE, price DOUBLE)\n' |
    isql -b quill > "$work/setup.txt" 2>&1 || { cat "$work/setup.txt"; exit 1; }
printf 'help\nhelp isql_ref\n' > "$work/in.sql"
isql -b srvdb < "$work/in.sql" > "$work/direct.txt" 2>&1
grep -q "isql_ref" "$work/direct.txt" || { echo "direct access did not list the table:"; cat "$work/direct.txt"; exit 1; }
grep -q "4 rows fetched" "$work/direct.txt" || { echo "direct access did not list 4 columns:"; cat "$work/direct.txt"; exit 1; }
status=0
for dsn in quill quill_bulk; do
    isql -b "$dsn" < "$work/in.sql" > "$work/$dsn.txt" 2>&1
    if ! diff -u "$work/direct.txt" "$work/$dsn.txt"; then
        echo "isql through $dsn differs from direct access" >&2
        status=1
    fi
done
exit $status
