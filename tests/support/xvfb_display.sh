#!/usr/bin/env bash
# A virtual X display for the window tests that run under Wine (Wine's
# windows need an X display). Used as a test fixture:
#   xvfb_display.sh start STATE_FOLDER [SCREEN [WORK_AREA]]
#                                        starts Xvfb on a free display number,
#                                        its screen SCREEN (default 1280x1024x24);
#                                        with WORK_AREA (WIDTHxHEIGHT) the
#                                        desktop's work area is that much of it
#                                        from the top left, as a taskbar at the
#                                        bottom leaves it (_NET_WORKAREA, which
#                                        Wine reads)
#   xvfb_display.sh stop STATE_FOLDER    stops it
#   xvfb_display.sh run STATE_FOLDER COMMAND...
#                                        runs COMMAND with DISPLAY set to it
#                                        (without DISPLAY when none runs, as
#                                        when the tests are only listed)
# A display that the caller marked as shared (a file "shared" in the state
# folder) is kept by start and stop: ./test starts one before Wine's server,
# so that Wine's desktop process, started once for the whole suite, has it.
set -euo pipefail
action="${1:?usage: $0 start|stop|run STATE_FOLDER [COMMAND...]}"
state="${2:?usage: $0 start|stop|run STATE_FOLDER [COMMAND...]}"
shift 2
screen="${1:-1280x1024x24}"
workArea="${2:-}"

stop() {
  if [ -f "$state/pid" ]; then
    pid="$(cat "$state/pid")"
    kill "$pid" 2>/dev/null || true
    for _ in $(seq 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    kill -9 "$pid" 2>/dev/null || true
  fi
  rm -f "$state/pid" "$state/display"
}

case "$action" in
  start)
    mkdir -p "$state"
    if [ -f "$state/shared" ] && [ -s "$state/display" ] && kill -0 "$(cat "$state/pid")" 2>/dev/null; then
      echo "Xvfb on $(cat "$state/display") (shared)"
      exit 0
    fi
    stop
    # Xvfb picks a free display number and writes it to the file given as
    # -displayfd. Its output goes to a file so that it holds none of
    # ctest's pipes, and it leaves this script's process group.
    rm -f "$state/number"
    # -noreset: the root window's properties (the work area) stay when the
    # last program leaves.
    setsid Xvfb -displayfd 3 -screen 0 "$screen" -nolisten tcp -noreset \
      3>"$state/number" >"$state/xvfb.log" 2>&1 </dev/null &
    echo $! >"$state/pid"
    for _ in $(seq 300); do
      if [ -s "$state/number" ] && grep -q '[0-9]' "$state/number"; then
        echo ":$(tr -dc '0-9' <"$state/number")" >"$state/display"
        if [ -n "$workArea" ]; then
          DISPLAY="$(cat "$state/display")" xprop -root -format _NET_WORKAREA 32c \
            -set _NET_WORKAREA "0,0,${workArea%x*},${workArea#*x}" || { stop; exit 1; }
        fi
        echo "Xvfb on $(cat "$state/display")"
        exit 0
      fi
      kill -0 "$(cat "$state/pid")" 2>/dev/null || break
      sleep 0.1
    done
    echo "Xvfb did not start:" >&2
    cat "$state/xvfb.log" >&2
    stop
    exit 1
    ;;
  stop)
    [ -f "$state/shared" ] || stop
    ;;
  run)
    if [ -s "$state/display" ]; then
      DISPLAY="$(cat "$state/display")"
      export DISPLAY
    fi
    exec "$@"
    ;;
  *)
    echo "unknown action $action" >&2
    exit 2
    ;;
esac
