#!/bin/bash
# A throwaway PostgreSQL cluster for the end-to-end tests, from Debian's postgresql
# package, on a free loopback port. Skips quietly (exit 0, no "port" file) when the
# package, the postgres user or psqlODBC is missing.
#   pg_fixture.sh start <dir>    writes <dir>/port once the server accepts connections
#   pg_fixture.sh stop <dir>
set -u
action=$1 dir=$2
initdb=$(ls /usr/lib/postgresql/*/bin/initdb 2>/dev/null | sort -V | tail -n 1)
bin=$(dirname "${initdb:-/nonexistent/x}")

as_postgres() {
    if [ "$(id -u)" = 0 ]; then runuser -u postgres -- "$@"; else "$@"; fi
}

if [ "$action" = stop ]; then
    [ -d "$dir/data" ] && as_postgres "$bin/pg_ctl" -D "$dir/data" -m immediate stop > /dev/null 2>&1
    rm -f "$dir/port"
    exit 0
fi

rm -rf "$dir"
mkdir -p "$dir"
if [ -z "$initdb" ] || [ ! -f /usr/lib/x86_64-linux-gnu/odbc/psqlodbcw.so ] ||
   { [ "$(id -u)" = 0 ] && ! id postgres > /dev/null 2>&1; }; then
    echo "PostgreSQL not available: its tests will be skipped"
    exit 0
fi
[ "$(id -u)" = 0 ] && chown postgres "$dir"
# A fresh cluster is copied from one made once beside the fixture's folder: initdb
# takes seconds, a copy a fraction of one.
template="$(dirname "$(dirname "$dir")")/pg-template"
if [ ! -f "$template/PG_VERSION" ]; then
    rm -rf "$template"
    mkdir -p "$template" && chmod 700 "$template"
    [ "$(id -u)" = 0 ] && chown postgres "$template"
    if ! as_postgres "$initdb" -D "$template" -A trust -U postgres -E UTF8 --locale=C.UTF-8 > "$dir/initdb.log" 2>&1; then
        rm -rf "$template"
        echo "initdb failed; PostgreSQL tests will be skipped (see $dir/initdb.log)"
        exit 0
    fi
fi
as_postgres cp -a "$template" "$dir/data"
port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1])')
if ! as_postgres "$bin/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w -t 30 \
        -o "-p $port -k $dir -c listen_addresses=127.0.0.1 -c fsync=off -c full_page_writes=off" start > /dev/null 2>&1; then
    echo "PostgreSQL did not start; its tests will be skipped (see $dir/server.log)"
    exit 0
fi
# Stops by itself should the fixture's stop never run; a later start in the same folder
# writes another token, and its cluster is left alone.
token="$$-$(date +%s%N)"
echo "$token" > "$dir/token"
setsid bash -c "sleep ${QN_PG_LIFETIME:-1800}; [ \"\$(cat '$dir/token' 2>/dev/null)\" = '$token' ] && bash '$0' stop '$dir'" \
    > /dev/null 2>&1 < /dev/null &
echo "$port" > "$dir/port"
echo "PostgreSQL on port $port"
