#!/bin/bash
# isql as an outside referee: "help" (SQLTables) and "help TABLE" (SQLColumns) give the
# same rows through the bridge, with and without the BulkRowset key, as directly
# against the server's own data source: SQLite, and PostgreSQL when the fixture has it;
# through both builds of the driver.
# PostgreSQL's driver names text types and their octet lengths by how it was connected
# (SQL_WVARCHAR after a wide connect) and by the character set of the locale, so this
# also checks that the server opens the back end the way an 8-bit application does.
set -u
# The server reads text as UTF-8 whatever its environment; so does the direct client.
export LC_ALL=C.UTF-8
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
printf 'help\nhelp isql_ref\n' > "$work/in.sql"
status=0
# direct data source, then the bridge's
for pair in "srvdb quill" "pgdb quillpg" "srvdb quillw" "pgdb quillwpg"; do
    set -- $pair
    direct=$1 bridge=$2
    if ! grep -q "^\[$direct\]" "$ODBCINI" || ! grep -q "^\[$bridge\]" "$ODBCINI"; then
        echo "$direct through $bridge: not in this fixture, skipped"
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
