#!/bin/sh
# A throw-away PostgreSQL server for the tests, in a folder of its own, on a
# local socket only (no network port), run as an unprivileged user when the
# tests run as root. Nothing of the machine's own server is used.
#
#   pg-test-server.sh start DIR   starts it (DIR must not exist yet) and prints its URL
#   pg-test-server.sh stop DIR    stops it and removes DIR
set -e
command=$1
dir=$2
if [ -z "$command" ] || [ -z "$dir" ]; then
  echo "usage: pg-test-server.sh start|stop DIR" >&2
  exit 2
fi
bin=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)
if [ ! -x "$bin/initdb" ]; then
  echo "pg-test-server.sh: the PostgreSQL server programs are missing (Debian package postgresql)" >&2
  exit 1
fi
as_owner() {
  if [ "$(id -u)" -eq 0 ]; then
    runuser -u nobody -- "$@"
  else
    "$@"
  fi
}
case "$command" in
start)
  mkdir "$dir"
  if [ "$(id -u)" -eq 0 ]; then
    chown nobody "$dir"
  fi
  as_owner "$bin/initdb" -D "$dir/data" -U rockvisor --auth=trust -E UTF8 --locale=C.UTF-8 >"$dir/initdb.log" 2>&1 ||
    { cat "$dir/initdb.log" >&2; exit 1; }
  as_owner "$bin/pg_ctl" -D "$dir/data" -l "$dir/server.log" -w \
    -o "-c listen_addresses= -k $dir -c fsync=off -c synchronous_commit=off -c full_page_writes=off" start >/dev/null ||
    { cat "$dir/server.log" >&2; exit 1; }
  as_owner "$bin/createdb" -h "$dir" -U rockvisor rockvisor
  echo "postgresql://rockvisor@/rockvisor?host=$dir"
  ;;
stop)
  if [ -d "$dir/data" ]; then
    as_owner "$bin/pg_ctl" -D "$dir/data" -m immediate -w stop >/dev/null 2>&1 || true
  fi
  rm -rf "$dir"
  ;;
*)
  echo "usage: pg-test-server.sh start|stop DIR" >&2
  exit 2
  ;;
esac
