#!/bin/sh
# A server kept running between CTest tests (a Python stand-in, an X
# server), for Windows programs under wine, which can neither start one nor
# read what it prints. The server prints its address (a port, a display
# number) as its first line on stdout.
#   background_fixture.sh start DIR COMMAND...       starts it; the address in DIR/address
#   background_fixture.sh stop DIR                   stops it
#   background_fixture.sh run DIR VAR PREFIX CMD...  runs CMD with VAR=PREFIX<address>
#                                                    (without VAR when none is running)
set -eu
action=$1 dir=$2
shift 2
case $action in
start)
  mkdir -p "$dir"
  rm -f "$dir/address" "$dir/pid" "$dir/out"
  # Its own session, and no pipe of CTest's held open: the setup test ends
  # while the server goes on.
  setsid "$@" >"$dir/out" 2>"$dir/err" </dev/null &
  echo $! >"$dir/pid"
  for _ in $(seq 1 600); do
    address=$(head -n1 "$dir/out" 2>/dev/null || true)
    if [ -n "$address" ]; then
      echo "$address" >"$dir/address"
      echo "$1: $address"
      exit 0
    fi
    kill -0 "$(cat "$dir/pid")" 2>/dev/null || { cat "$dir/err" >&2; exit 1; }
    sleep 0.1
  done
  echo "$1 printed no address within a minute" >&2
  exit 1
  ;;
stop)
  if [ -f "$dir/pid" ]; then kill "$(cat "$dir/pid")" 2>/dev/null || true; fi
  rm -f "$dir/pid" "$dir/address"
  ;;
run)
  variable=$1 prefix=$2
  shift 2
  # Without the server (CTest lists a program's cases before any fixture
  # runs) the program goes without the address; a test that needs it says so.
  if [ -f "$dir/address" ]; then
    export "$variable=$prefix$(cat "$dir/address")"
  fi
  exec "$@"
  ;;
esac
