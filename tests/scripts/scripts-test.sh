#!/bin/sh
# The front door's scripts, run against stand-in programs: what `make run` hands the program,
# and how install-deps meets a package manager that another run holds locked.
set -u
source_dir="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
	echo "FAIL: $*" >&2
	failures=$((failures + 1))
}

# make run: the program gets the arguments given after its path, and nothing of its own.
cat >"$work/program" <<'PROGRAM'
#!/bin/sh
printf '%s\n' "$#" "$@" >"$(dirname "$0")/arguments"
PROGRAM
chmod +x "$work/program"
DISPLAY=:99 sh "$source_dir/scripts/run-program" "$work/program"
[ "$(cat "$work/arguments")" = "0" ] || fail "run-program passed: $(cat "$work/arguments")"
DISPLAY=:99 sh "$source_dir/scripts/run-program" "$work/program" "a b.png"
[ "$(cat "$work/arguments")" = "$(printf '1\na b.png')" ] ||
	fail "run-program lost its argument: $(cat "$work/arguments")"

# install-deps, with a stand-in apt-get: the first LOCKED_CALLS calls find the locks held by
# another run; with UNKNOWN set, no package can be found.
mkdir "$work/bin"
cat >"$work/bin/dpkg-query" <<'QUERY'
#!/bin/sh
[ "$3" = xvfb ] && exit 1
echo "install ok installed"
QUERY
cat >"$work/bin/apt-get" <<'APT'
#!/bin/sh
calls="$(dirname "$0")/../apt-calls"
echo "$*" >>"$calls"
if [ "$(wc -l <"$calls")" -le "$LOCKED_CALLS" ]; then
	echo "E: Could not get lock /var/lib/apt/lists/lock. It is held by process 4242 (apt-get)" >&2
	exit 100
fi
case "$UNKNOWN$*" in yes*install*)
	echo "E: Unable to locate package xvfb" >&2
	exit 100
esac
exit 0
APT
cat >"$work/bin/id" <<'ID'
#!/bin/sh
echo 0
ID
chmod +x "$work/bin/"*
install_deps() {
	rm -f "$work/apt-calls"
	PATH="$work/bin:$PATH" INSTALL_DEPS_RETRY_SECONDS=0 LOCKED_CALLS="$1" UNKNOWN="$2" \
		sh "$source_dir/scripts/install-deps" >"$work/out" 2>&1
}

if ! install_deps 2 no; then
	fail "install-deps gave up on a held lock: $(cat "$work/out")"
fi
[ "$(grep -c '^-o .* update' "$work/apt-calls")" = 3 ] ||
	fail "update not retried: $(cat "$work/apt-calls")"
grep -q "install -y -qq *xvfb" "$work/apt-calls" || fail "xvfb not installed: $(cat "$work/apt-calls")"

# Any other failure ends it at once, with apt-get's own words.
if install_deps 0 yes; then
	fail "install-deps hid a failed install"
fi
grep -q "Unable to locate package" "$work/out" || fail "apt-get's error not shown: $(cat "$work/out")"
[ "$(grep -c install "$work/apt-calls")" = 1 ] || fail "a failure not of locks was retried"

[ "$failures" = 0 ] && echo "scripts: all passed"
exit "$failures"
