#!/usr/bin/env bash
# Services the tests need: a private MariaDB server on a loopback port.
# build.sh sources this file, calls `services_start DIR` before ctest and
# `services_stop` at exit. Tests read the server from ZYM_MYSQL_HOST, _PORT,
# _USER, _PASSWORD and _SOCKET; without them they skip (and fail under CI=true).

_zym_mariadb_pid=""
_zym_mariadb_dir=""
_zym_mariadb_sockdir=""

_zym_services_fail() {
  echo "services: $*" >&2
  if [ "${CI:-}" = "true" ]; then
    return 1
  fi
  echo "services: MariaDB tests will be skipped" >&2
  return 0
}

_zym_free_port() {
  python3 - <<'PY'
import socket
s = socket.socket()
s.bind(("127.0.0.1", 0))
print(s.getsockname()[1])
s.close()
PY
}

services_start() {
  local dir=${1:?services_start DIR}
  local bin_install bin_server bin_client
  bin_install=$(command -v mariadb-install-db || true)
  bin_server=$(command -v mariadbd || echo /usr/sbin/mariadbd)
  bin_client=$(command -v mariadb || command -v mysql || true)
  if [ -z "$bin_install" ] || [ ! -x "$bin_server" ] || [ -z "$bin_client" ]; then
    _zym_services_fail "mariadb-server is not installed"
    return $?
  fi

  mkdir -p "$dir"
  dir=$(cd "$dir" && pwd)
  _zym_mariadb_dir=$dir/mariadb
  rm -rf "$_zym_mariadb_dir"
  mkdir -p "$_zym_mariadb_dir/data" "$_zym_mariadb_dir/tmp"

  # A Unix socket path must stay short.
  local sock=$_zym_mariadb_dir/mysqld.sock
  if [ ${#sock} -gt 100 ]; then
    _zym_mariadb_sockdir=$(mktemp -d /tmp/zym-mariadb.XXXXXX)
    sock=$_zym_mariadb_sockdir/mysqld.sock
  fi

  local user_opt=()
  if [ "$(id -u)" -eq 0 ]; then
    user_opt=(--user=root)
  fi

  if ! "$bin_install" --no-defaults "${user_opt[@]}" --datadir="$_zym_mariadb_dir/data" \
      --auth-root-authentication-method=normal --skip-test-db --skip-name-resolve \
      >"$_zym_mariadb_dir/install.log" 2>&1; then
    _zym_services_fail "mariadb-install-db failed (see $_zym_mariadb_dir/install.log)"
    return $?
  fi

  local port
  port=$(_zym_free_port)
  "$bin_server" --no-defaults "${user_opt[@]}" \
    --datadir="$_zym_mariadb_dir/data" --tmpdir="$_zym_mariadb_dir/tmp" \
    --socket="$sock" --port="$port" --bind-address=127.0.0.1 \
    --pid-file="$_zym_mariadb_dir/mysqld.pid" --log-error="$_zym_mariadb_dir/error.log" \
    --skip-name-resolve --lower-case-table-names=1 \
    --innodb-buffer-pool-size=64M --max-connections=200 \
    >/dev/null 2>&1 &
  _zym_mariadb_pid=$!

  local i
  for i in $(seq 1 120); do
    if "$bin_client" --no-defaults --socket="$sock" -uroot -e "SELECT 1" >/dev/null 2>&1; then
      break
    fi
    if ! kill -0 "$_zym_mariadb_pid" 2>/dev/null; then
      _zym_mariadb_pid=""
      _zym_services_fail "mariadbd exited at start (see $_zym_mariadb_dir/error.log)"
      return $?
    fi
    sleep 0.5
  done

  local password
  password=$(head -c 12 /dev/urandom | od -An -tx1 | tr -d ' \n')
  if ! "$bin_client" --no-defaults --socket="$sock" -uroot >/dev/null 2>&1 <<SQL
CREATE USER 'zymtest'@'127.0.0.1' IDENTIFIED BY '$password';
CREATE USER 'zymtest'@'localhost' IDENTIFIED BY '$password';
GRANT ALL PRIVILEGES ON *.* TO 'zymtest'@'127.0.0.1' WITH GRANT OPTION;
GRANT ALL PRIVILEGES ON *.* TO 'zymtest'@'localhost' WITH GRANT OPTION;
FLUSH PRIVILEGES;
SQL
  then
    services_stop
    _zym_services_fail "the MariaDB server did not answer on $sock"
    return $?
  fi

  export ZYM_MYSQL_HOST=127.0.0.1
  export ZYM_MYSQL_PORT=$port
  export ZYM_MYSQL_USER=zymtest
  export ZYM_MYSQL_PASSWORD=$password
  export ZYM_MYSQL_SOCKET=$sock
  echo "services: MariaDB on 127.0.0.1:$port (pid $_zym_mariadb_pid)"
}

services_stop() {
  if [ -n "$_zym_mariadb_pid" ] && kill -0 "$_zym_mariadb_pid" 2>/dev/null; then
    kill "$_zym_mariadb_pid" 2>/dev/null || true
    local i
    for i in $(seq 1 60); do
      kill -0 "$_zym_mariadb_pid" 2>/dev/null || break
      sleep 0.5
    done
    kill -9 "$_zym_mariadb_pid" 2>/dev/null || true
  fi
  _zym_mariadb_pid=""
  if [ -n "$_zym_mariadb_sockdir" ]; then
    rm -rf "$_zym_mariadb_sockdir"
    _zym_mariadb_sockdir=""
  fi
  unset ZYM_MYSQL_HOST ZYM_MYSQL_PORT ZYM_MYSQL_USER ZYM_MYSQL_PASSWORD ZYM_MYSQL_SOCKET
}
