#!/bin/sh
# The Debian package on a fresh Debian 12: installed with its dependencies, found by the desktop
# for PNG files, both programs started from it, and removed without a trace. Heavy (a debootstrap
# of its own), so not part of the test suite: run it as root after `make deb`.
#   chroot-test.sh PACKAGE.deb [FOLDER]   (FOLDER: where the new system goes, a new one by default)
set -eu
deb="$(realpath "$1")"
root="${2:-$(mktemp -d)}"
mirror="${DEBIAN_MIRROR:-http://deb.debian.org/debian}"
step() { echo "== $*"; }

if [ ! -x "$root/bin/sh" ]; then
	step "debootstrap bookworm into $root"
	debootstrap --variant=minbase bookworm "$root" "$mirror" >"$root.debootstrap.log" 2>&1 ||
		{ tail -20 "$root.debootstrap.log"; exit 1; }
fi
cp /etc/resolv.conf "$root/etc/resolv.conf"
mount -t proc proc "$root/proc"
mount -t devpts devpts "$root/dev/pts"
trap 'umount "$root/dev/pts"; umount "$root/proc"' EXIT
in_root() { chroot "$root" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root "$@"; }

step "the desktop's tools and a display, as a desktop has them"
in_root apt-get update -qq
in_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends \
	xvfb xauth x11-utils libglib2.0-bin shared-mime-info desktop-file-utils >/dev/null

step "installing $(basename "$deb")"
cp "$deb" "$root/tmp/quernix.deb"
in_root env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq /tmp/quernix.deb >/dev/null
in_root sh -c 'command -v quernix && command -v quernix-batch'

step "found by the desktop for PNG files"
in_root gio mime image/png | tee "$root/tmp/gio.txt"
grep -q "quernix.desktop" "$root/tmp/gio.txt"
in_root sh -c 'grep -q "text/x-vnd.Quernix-imagelist" /usr/share/mime/types'

step "quernix-batch converts a picture"
printf 'P6\n2 2\n255\n\377\0\0\0\377\0\0\0\377\377\377\377' >"$root/tmp/in.ppm"
in_root env HOME=/tmp/home quernix-batch --no-settings --flat -o /tmp/out -f "PNG image" /tmp/in.ppm
[ "$(head -c 4 "$root/tmp/out/in.ppm" | tail -c 3)" = "PNG" ] ||
	[ "$(head -c 4 "$root/tmp/out/in.png" | tail -c 3)" = "PNG" ]

step "quernix starts and shows its window"
cat >"$root/tmp/start.sh" <<'START'
#!/bin/sh
export HOME=/tmp/home
mkdir -p "$HOME"
Xvfb :7 -screen 0 1280x1024x24 -nolisten tcp >/tmp/xvfb.log 2>&1 &
server=$!
sleep 1
DISPLAY=:7 quernix >/tmp/quernix.log 2>&1 &
program=$!
found=""
for i in $(seq 1 100); do
	if DISPLAY=:7 xwininfo -root -tree | grep -q '"Quernix"'; then
		found=yes
		break
	fi
	sleep 0.1
done
kill "$program" 2>/dev/null
wait "$program" 2>/dev/null
kill "$server"
cat /tmp/quernix.log
[ -n "$found" ]
START
in_root sh /tmp/start.sh
echo "the window showed"

step "removed"
in_root env DEBIAN_FRONTEND=noninteractive apt-get purge -y -qq quernix >/dev/null
in_root sh -c '! command -v quernix && [ ! -e /usr/lib/Quernix ] &&
	! grep -q quernix /usr/share/applications/mimeinfo.cache 2>/dev/null &&
	! grep -q Quernix /usr/share/mime/types'
echo "== all passed"
