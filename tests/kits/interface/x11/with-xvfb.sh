#!/bin/sh
# Runs a command under a private Xvfb server on a free display; DISPLAY names it while the
# command runs. The server's answer and log stay in the current folder.
#
#   with-xvfb.sh [--wm openbox] command ...    (--wm: with that window manager running)
set -u
wm=""
if [ "${1:-}" = "--wm" ]; then
	wm="$2"
	shift 2
fi
number_file="./xvfb-display.$$"
log_file="./xvfb.log"
rm -f "$number_file"
Xvfb -displayfd 1 -screen 0 1280x1024x24 -nolisten tcp -noreset >"$number_file" 2>"$log_file" &
server=$!
tries=0
while [ ! -s "$number_file" ]; do
	tries=$((tries + 1))
	if [ "$tries" -gt 100 ] || ! kill -0 "$server" 2>/dev/null; then
		echo "with-xvfb: the X server did not start" >&2
		cat "$log_file" >&2
		kill "$server" 2>/dev/null
		exit 1
	fi
	sleep 0.1
done
DISPLAY=":$(head -n 1 "$number_file")"
export DISPLAY
rm -f "$number_file"
manager=""
if [ -n "$wm" ]; then
	"$wm" >./wm.log 2>&1 &
	manager=$!
	# Ready once it has claimed the screen; a loaded machine may take a while.
	tries=0
	while ! xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id"; do
		tries=$((tries + 1))
		if [ "$tries" -gt 300 ]; then
			echo "with-xvfb: $wm did not start" >&2
			break
		fi
		sleep 0.1
	done
fi
"$@"
status=$?
[ -n "$manager" ] && kill "$manager" 2>/dev/null
kill "$server" 2>/dev/null
wait "$server" 2>/dev/null
exit $status
