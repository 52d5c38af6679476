#!/usr/bin/env bash
# Runs a command beside a throw-away PostgreSQL server: a cluster made with initdb in a temporary
# folder, listening on a Unix socket in that folder only (no TCP port), stopped and removed when
# the command ends. The command finds the server through libpq's environment (PGHOST, PGPORT,
# PGUSER) and the database to test in through PTL_TEST_DATABASE; its exit code is this script's.
#
#   bash scripts/with_postgres.sh ctest --test-dir build
#
# The server refuses to run as root: under root (as in CI) it runs as the `postgres` user that
# Debian's package makes.
set -euo pipefail

bin=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)
if [ -z "$bin" ] || [ ! -x "$bin/initdb" ]; then
  echo "with_postgres: no PostgreSQL server installed (Debian's postgresql package)" >&2
  exit 2
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/ptl-pg.XXXXXX")
as_server=()
if [ "$(id -u)" -eq 0 ]; then
  chown postgres: "$work"
  as_server=(runuser -u postgres --)
fi

stop() {
  "${as_server[@]}" "$bin/pg_ctl" -D "$work/data" -m immediate -w stop >/dev/null 2>&1 || true
  rm -rf "$work"
}
trap stop EXIT

"${as_server[@]}" "$bin/initdb" -D "$work/data" -U ptl -A trust -E UTF8 --locale=C.UTF-8 \
  >"$work/initdb.log" 2>&1 || { cat "$work/initdb.log" >&2; exit 2; }
# Throw-away data: nothing needs to survive a crash, so nothing waits for the disk; with
# PTL_PG_DURABLE=1 the server keeps its defaults and every commit waits for the disk, as on a
# yard's server (what the clerk's benchmark measures). The buffers are a server's for a big yard
# (the README's advice), so the benchmarks read from its memory as a yard's server would; memory
# is taken only as it is used. A machine that cannot give them gets the server's default.
no_disk_waits="-c fsync=off -c synchronous_commit=off -c full_page_writes=off"
[ "${PTL_PG_DURABLE:-0}" = 1 ] && no_disk_waits=""
start_server() {
  "${as_server[@]}" "$bin/pg_ctl" -D "$work/data" -l "$work/server.log" -w -o \
    "-c listen_addresses='' -c unix_socket_directories='$work' -c max_connections=300 \
     $no_disk_waits $1" start >/dev/null
}
start_server "-c shared_buffers=1GB" || start_server "" \
  || { cat "$work/server.log" >&2; exit 2; }

export PGHOST="$work" PGPORT=5432 PGUSER=ptl
export PTL_TEST_DATABASE=ptl_test
"$bin/createdb" ptl_test

set +e
"$@"
status=$?
set -e
exit $status
