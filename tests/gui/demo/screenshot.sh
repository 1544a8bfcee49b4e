#!/bin/sh
# Screenshots the controls demo under a private Xvfb with openbox:
#   screenshot.sh path/to/controls-demo out.png
# Run it from a scratch folder: the X server's log is written to the current folder.
set -eu
demo="$1"
out="$2"
here="$(cd "$(dirname "$0")" && pwd)"
xvfb="$here/../../kits/interface/x11/with-xvfb.sh"
exec sh "$xvfb" --wm openbox sh -c '
	"$1" &
	demo=$!
	tries=0
	while ! window=$(xdotool search --name "Quernix controls" 2>/dev/null | head -n 1) \
		|| [ -z "$window" ]; do
		tries=$((tries + 1))
		[ "$tries" -gt 100 ] && { echo "the demo window did not appear" >&2; kill $demo; exit 1; }
		sleep 0.1
	done
	sleep 1
	import -window root -crop 652x545+54+38 "$2"
	kill $demo
' screenshot "$demo" "$out"
