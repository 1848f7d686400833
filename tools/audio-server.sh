#!/usr/bin/env bash
# audio-server.sh start|stop DIR: a PulseAudio server of the tests' own, with
# one null sink "quirnel_null" that takes what is played and records it on
# its monitor "quirnel_null.monitor". It keeps everything (socket, pid file,
# log) in DIR, which stop removes, and is reached at unix:DIR/native. It
# needs no session bus, no login session and no sound card, and runs as
# root. CTest starts it before the sound tests and stops it after them
# (tests/CMakeLists.txt).
set -euo pipefail
action=$1 dir=$2

stop() {
  [ -f "$dir/pid" ] || return 0
  local pid
  pid=$(cat "$dir/pid")
  # Only the server this script started: the pid file's process, if it is
  # still a PulseAudio.
  if [ "$(cat "/proc/$pid/comm" 2>/dev/null)" = pulseaudio ]; then
    kill "$pid"
    for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
  fi
  rm -f "$dir/pid"
}

case $action in
  start)
    stop  # one left over from an interrupted run
    rm -rf "$dir"
    mkdir -p "$dir/home"
    # The server's runtime and state folders are DIR; it would otherwise look
    # for a user session's, and for D-Bus, which it can do without.
    env -u DBUS_SESSION_BUS_ADDRESS -u PULSE_SERVER \
      HOME="$dir/home" XDG_RUNTIME_DIR="$dir" XDG_CONFIG_HOME="$dir/home" \
      PULSE_RUNTIME_PATH="$dir" PULSE_STATE_PATH="$dir/home" \
      pulseaudio --daemonize=yes --use-pid-file=yes --exit-idle-time=-1 --realtime=no --high-priority=no \
        -n --log-target=file:"$dir/server.log" \
        --load="module-native-protocol-unix socket=$dir/native auth-anonymous=1" \
        --load="module-null-sink sink_name=quirnel_null rate=44100 channels=2"
    for _ in $(seq 100); do
      PULSE_SERVER="unix:$dir/native" pactl info >/dev/null 2>&1 && exit 0
      sleep 0.1
    done
    echo "The audio server did not start; its log:" >&2
    cat "$dir/server.log" >&2 || true
    stop
    exit 1
    ;;
  stop)
    stop
    rm -rf "$dir"
    ;;
  *) echo "usage: $0 start|stop DIR" >&2; exit 2 ;;
esac
