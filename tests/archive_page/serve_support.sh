# Shared by the tests of kelvra archive serve (sourced after cli_test_support.sh, with $kelvra
# and $dir set): a server on a port of the system's choosing, its address, its end.

# start_server DB [OPTIONS...]: serves DB in the background; sets $address and $server_pid.
# Waits (at most 60 s) for the address the server prints once it listens.
start_server() {
  local db=$1; shift
  "$kelvra" archive serve --db "$db" --port 0 "$@" > "$dir/server.out" 2> "$dir/server.err" &
  server_pid=$!
  address=
  for _ in $(seq 600); do
    address=$(head -n 1 "$dir/server.out" 2>/dev/null)
    [ -n "$address" ] && break
    kill -0 "$server_pid" 2>/dev/null || break
    sleep 0.1
  done
  [ -n "$address" ] || { fail "serve printed no address: $(cat "$dir/server.err")"; return 1; }
  trap 'kill "$server_pid" 2>/dev/null; rm -rf "$dir"' EXIT
}

# stop_server: SIGTERM, then its exit status in $server_status.
stop_server() {
  kill -TERM "$server_pid"
  wait "$server_pid"
  server_status=$?
  trap 'rm -rf "$dir"' EXIT
}
