#!/usr/bin/env bash
# A throwaway PostgreSQL server for the ledger's tests: Debian's PostgreSQL 15 binaries, a data
# folder of its own under DIR, a Unix socket in DIR/socket and a loopback port.
#
#   pg-server.sh start DIR...     make a fresh cluster, start it, write DIR/url and DIR/port
#   pg-server.sh stop DIR...      stop it (fast shutdown); quiet when it is not running
#   pg-server.sh restart DIR...   start it again on the same port and data, after a stop
#
# The superuser "tarnis_test" connects without a password, and only over the socket; every other
# role needs its password (scram-sha-256), over the socket or the port.
#
# PostgreSQL refuses to run as root. Run as root, every server command runs as the "postgres"
# account that Debian's package creates (or "nobody" when there is none), through setpriv, with
# DIR/pg owned by that account and closed to everyone else; the socket folder is that account's
# too, so only it and root can connect over the socket.
set -euo pipefail

bin=${PG_BIN:-/usr/lib/postgresql/15/bin}
usage="usage: pg-server.sh start|stop|restart DIR..."
action=${1:?$usage}
shift
[ $# -gt 0 ] || { echo "$usage" >&2; exit 2; }

as_server_user() {
  if [ "$(id -u)" = 0 ]; then
    local account=postgres
    getent passwd postgres >/dev/null || account=nobody
    setpriv --reuid="$account" --regid="$(id -g "$account")" --clear-groups \
      env HOME="$dir/pg" "$@"
  else
    "$@"
  fi
}

# A loopback port that nothing listens on, in the dynamic range; the socket name carries it too.
free_port() {
  local port
  for _ in $(seq 1 50); do
    port=$((49152 + RANDOM % 16000))
    if ! (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; then
      echo "$port"
      return
    fi
  done
  echo "no free loopback port found" >&2
  return 1
}

make_cluster() {
  rm -rf "$dir/pg"
  mkdir -p "$data" "$sockets"
  if [ "$(id -u)" = 0 ]; then
    local account=postgres
    getent passwd postgres >/dev/null || account=nobody
    chown -R "$account:" "$dir/pg"
  fi
  chmod 700 "$dir/pg" "$data"
  as_server_user "$bin/initdb" -D "$data" -U tarnis_test --auth=trust \
    --encoding=UTF8 --locale=C.UTF-8 >"$dir/pg/initdb.log" 2>&1 || {
    cat "$dir/pg/initdb.log" >&2
    return 1
  }
  # The superuser over the socket without a password; everyone else with one. First match wins.
  as_server_user sh -c "cat >'$data/pg_hba.conf'" <<'EOF'
local all tarnis_test trust
local all all scram-sha-256
host all all 127.0.0.1/32 scram-sha-256
EOF
  free_port >"$dir/port"
}

start_server() {
  local port
  port=$(cat "$dir/port")
  as_server_user "$bin/pg_ctl" -D "$data" -l "$log" -w -t 60 \
    -o "-c listen_addresses=127.0.0.1 -p $port -k $sockets -c fsync=off -c max_connections=60" \
    start >/dev/null || {
    tail -n 20 "$log" >&2
    return 1
  }
  echo "postgresql:///postgres?host=$sockets&port=$port&user=tarnis_test" >"$dir/url"
}

stop_server() {
  [ -f "$data/postmaster.pid" ] || return 0
  as_server_user "$bin/pg_ctl" -D "$data" -w -t 60 -m fast stop >/dev/null
}

status=0
for dir in "$@"; do
  mkdir -p "$dir"
  dir=$(cd "$dir" && pwd)
  data=$dir/pg/data
  sockets=$dir/pg/socket
  log=$dir/pg/server.log
  case $action in
    start) { stop_server || true; } && make_cluster && start_server || status=1 ;;
    restart) start_server || status=1 ;;
    # Every server is stopped even when one of them fails to stop.
    stop) stop_server || status=1 ;;
    *)
      echo "$usage" >&2
      exit 2
      ;;
  esac
done
exit $status
