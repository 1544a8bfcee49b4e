#!/bin/sh
# The Debian package that `make deb` builds, taken apart: the layout below /usr, the links on
# PATH, the desktop entry naming the installed program, the icons, the dependencies found from
# the linked libraries, and the program's resources kept through the stripping.
#   package-contents-test.sh SOURCE_DIR BUILD_DIR
set -u
source_dir="$1"
build_dir="$2"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
	echo "FAIL: $*" >&2
	failures=$((failures + 1))
}

deb="$(sh "$source_dir/scripts/make-deb" "$build_dir" "$work" 1.2.3)" || {
	echo "FAIL: make-deb failed" >&2
	exit 1
}
[ "$(basename "$deb")" = "quernix_1.2.3_$(dpkg --print-architecture).deb" ] || fail "named $deb"
dpkg-deb -x "$deb" "$work/root"
root="$work/root"

for program in quernix quernix-batch; do
	[ "$(readlink "$root/usr/bin/$program")" = "../lib/Quernix/$program" ] ||
		fail "usr/bin/$program is not a link to the program folder"
	[ -x "$root/usr/lib/Quernix/$program" ] || fail "$program missing"
done
for file in filters/mirror translators/png docs/index.html \
	../../share/mime/packages/quernix-lists.xml \
	../../share/icons/hicolor/16x16/apps/quernix.png \
	../../share/icons/hicolor/256x256/apps/quernix.png \
	../../share/icons/hicolor/32x32/mimetypes/text-x-vnd.Quernix-imagelist.png \
	../../share/icons/hicolor/16x16/mimetypes/text-x-vnd.Quernix-filterlist.png \
	../../share/man/man1/quernix-batch.1.gz; do
	[ -s "$root/usr/lib/Quernix/$file" ] || fail "missing: $file"
done
gzip -t "$root/usr/share/man/man1/quernix-batch.1.gz" 2>/dev/null ||
	fail "the manual page is not compressed"
grep -qx 'Exec="/usr/lib/Quernix/quernix" %F' "$root/usr/share/applications/quernix.desktop" ||
	fail "the desktop entry does not start the installed program"
grep -q '^MimeType=.*image/png;' "$root/usr/share/applications/quernix.desktop" ||
	fail "the desktop entry does not offer PNG files"
# The databases are the package manager's triggers' to build, not the package's to carry.
[ ! -e "$root/usr/share/applications/mimeinfo.cache" ] || fail "carries a desktop database"
[ ! -e "$root/usr/share/mime/types" ] || fail "carries a MIME database"

depends="$(dpkg-deb -f "$deb" Depends)"
# FFmpeg's, HEIF's, AVIF's and JPEG XL's libraries too, though what uses them opens them itself.
for library in libc6 libpng16-16 libx11-6 libfreetype6 libavformat libavcodec libswscale \
	libswresample libavutil libheif libavif libjxl; do
	echo "$depends" | grep -q "$library" || fail "Depends lacks $library: $depends"
done
echo "$depends" | grep -q "qx_" && fail "Depends names the package's own kits: $depends"
[ "$(tail -c 32 "$root/usr/lib/Quernix/quernix" | head -c 8)" = "QXRSRC01" ] ||
	fail "the program lost its resources"
if readelf -S "$root/usr/lib/Quernix/lib/libqx_interface.so" | grep -q debug_info; then
	fail "the kits keep their debugging information"
fi

[ "$failures" = 0 ] && echo "package: all passed"
exit "$failures"
