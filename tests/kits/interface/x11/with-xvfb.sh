#!/bin/sh
# Runs a command under a private Xvfb server on a free display; DISPLAY names it while the
# command runs. The server's answer and log stay in the current folder.
#
#   with-xvfb.sh [--screen WIDTHxHEIGHT] [--wm openbox] command ...
#     --screen: the screen's size, 1280x1024 unless given; --wm: with that window manager running
set -u
wm=""
screen="1280x1024"
while [ "${1:-}" = "--wm" ] || [ "${1:-}" = "--screen" ]; do
	if [ "$1" = "--wm" ]; then
		wm="$2"
	else
		screen="$2"
	fi
	shift 2
done
number_file="./xvfb-display.$$"
log_file="./xvfb.log"
rm -f "$number_file"
Xvfb -displayfd 1 -screen 0 "${screen}x24" -nolisten tcp -noreset >"$number_file" 2>"$log_file" &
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
	# Ready once it has taken in the windows already there and waits for new ones: openbox
	# runs its start-up command only then (its check window on the root comes earlier).
	if [ "$wm" != openbox ]; then
		echo "with-xvfb: only openbox is supported as window manager" >&2
		kill "$server" 2>/dev/null
		exit 1
	fi
	ready_file="$(pwd)/wm-ready.$$"
	rm -f "$ready_file"
	openbox --startup "touch '$ready_file'" >./wm.log 2>&1 &
	manager=$!
	tries=0
	while [ ! -e "$ready_file" ]; do
		tries=$((tries + 1))
		if [ "$tries" -gt 300 ] || ! kill -0 "$manager" 2>/dev/null; then
			echo "with-xvfb: openbox did not start" >&2
			cat ./wm.log >&2
			break
		fi
		sleep 0.1
	done
	rm -f "$ready_file"
fi
"$@"
status=$?
[ -n "$manager" ] && kill "$manager" 2>/dev/null
kill "$server" 2>/dev/null
wait "$server" 2>/dev/null
exit $status
