#!/usr/bin/env bash
# The Debian package as a user meets it. Built with scripts/package, it is installed with apt into a
# new, minimal Debian 12 root of its own (debootstrap), with its Depends only (no Recommends, so no
# desktop calendar service and no film decoders), as a user's computer would get it. There an
# ordinary user's start of the installed program answers --version, opens its window under Xvfb on
# a session bus of its own, shows on the Calendar page that the desktop calendar service is missing,
# takes a second start's hand-over (exit 0) and quits on SIGTERM with the chats saved; then the
# package is purged with nothing of it left behind. Run as root on a Debian 12 machine (the shared
# fresh-machine check runs it in a fresh root): tests/install/package_check.sh
#   BRISEL_PACKAGE_ROOT=dir  where the install root is made (default /var/tmp/brisel-package-root;
#                            removed first and afterwards)
#   BRISEL_PACKAGE_DEB=file  check this package instead of building one
#   BRISEL_PACKAGE_KEEP=1    leave the install root (unmounted) for a look afterwards
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
cd "$root"
fail() { echo "package_check: $*" >&2; exit 1; }
[ "$(id -u)" = 0 ] || fail "run it as root: it installs packages and makes a Debian root"

if [ -n "${BRISEL_PACKAGE_DEB:-}" ]; then
  deb=$(realpath "$BRISEL_PACKAGE_DEB")
  mkdir -p "$root/build-package"
else
  scripts/package
  deb=$(ls "$root"/build-package/brisel_*.deb)
fi
echo "package_check: $(basename "$deb"): $(du -k "$deb" | cut -f1) KiB"
dpkg-deb -f "$deb" Depends Recommends

# A new minimal root from the mirror this machine installs from, with its certificates and apt
# settings.
command -v debootstrap >/dev/null || DEBIAN_FRONTEND=noninteractive apt-get install -y -q debootstrap >/dev/null
mirror=$(grep -h '^URIs' /etc/apt/sources.list.d/*.sources 2>/dev/null | head -1 | awk '{print $2}' || true)
mirror=${mirror:-$(awk '/^deb /{print $2; exit}' /etc/apt/sources.list 2>/dev/null || true)}
target=${BRISEL_PACKAGE_ROOT:-/var/tmp/brisel-package-root}
unmount() {
  for m in dev proc; do
    while mountpoint -q "$target/$m" 2>/dev/null; do umount -l "$target/$m" || break; done
  done
}
# Every process of the install root's: the check's X server, session and programs.
stop_root() {
  local signal proc
  for signal in TERM KILL; do
    for proc in /proc/[0-9]*; do
      [ "$(readlink "$proc/root" 2>/dev/null)" = "$target" ] && kill "-$signal" "${proc#/proc/}" 2>/dev/null
    done
    [ "$signal" = TERM ] && sleep 1
  done
  return 0
}
cleanup() {
  stop_root
  unmount
  [ "${BRISEL_PACKAGE_KEEP:-0}" = 1 ] || rm -rf "$target"
}
unmount
rm -rf "$target"
trap cleanup EXIT
echo "package_check: making a minimal Debian 12 root in $target"
debootstrap --variant=minbase bookworm "$target" ${mirror:+"$mirror"} >"$root/build-package/debootstrap.log" 2>&1 ||
  { tail -20 "$root/build-package/debootstrap.log"; fail "debootstrap failed"; }
cp /etc/resolv.conf "$target/etc/resolv.conf"
for f in /etc/apt/apt.conf.d/*; do [ -f "$f" ] && cp "$f" "$target/etc/apt/apt.conf.d/"; done
if ls /usr/local/share/ca-certificates/*.crt >/dev/null 2>&1; then
  mkdir -p "$target/usr/local/share/ca-certificates"
  cp /usr/local/share/ca-certificates/*.crt "$target/usr/local/share/ca-certificates/"
fi
mount --bind /dev "$target/dev"
mount -t proc proc "$target/proc"
inside() { chroot "$target" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin LANG=C.UTF-8 "$@"; }
installed() { inside dpkg-query -W -f='${db:Status-Abbrev} ${Installed-Size}\n' | awk '$1 == "ii" { n++; s += $2 } END { printf "%d packages, %d MB", n, s / 1024 }'; }
inside apt-get update -q >/dev/null

# The package with its Depends only.
before=$(installed)
cp "$deb" "$target/tmp/"
DEBIAN_FRONTEND=noninteractive inside apt-get install -y -q --no-install-recommends "/tmp/$(basename "$deb")" \
  >"$root/build-package/install.log" 2>&1 || { tail -30 "$root/build-package/install.log"; fail "apt couldn't install the package"; }
echo "package_check: the root held $before; with the package and its Depends, $(installed)"
for absent in evolution-data-server gstreamer1.0-plugins-good gstreamer1.0-libav; do
  if inside dpkg-query -W -f='${Status}' "$absent" 2>/dev/null | grep -q 'install ok installed'; then
    fail "$absent came with the package's Depends; it is only recommended"
  fi
done
inside dpkg -L brisel | sort >"$root/build-package/brisel-files"
inside brisel --version | grep -qx "brisel $(dpkg-deb -f "$deb" Version)" || fail "brisel --version doesn't name the package's version"

# The check's own tools, after the count: an X server and a way to press keys.
DEBIAN_FRONTEND=noninteractive inside apt-get install -y -q --no-install-recommends xvfb xdotool >/dev/null
inside useradd --create-home --uid 4242 --shell /bin/bash ada
as_ada() {
  chroot --userspec=4242:4242 "$target" /usr/bin/env -i PATH=/usr/bin:/bin HOME=/home/ada LANG=C.UTF-8 \
    XDG_RUNTIME_DIR=/tmp/ada-run DISPLAY="${display:-}" "$@"
}
as_ada mkdir -p -m 700 /tmp/ada-run /home/ada/.config/Brisel
printf '{"brisel.userName": "Ada", "brisel.model.autoStarted": true}' >"$target/home/ada/.config/Brisel/defaults.json"
chown -R 4242:4242 "$target/home/ada/.config"
# A display number no other X server of this machine has (their sockets are seen from the root too).
chroot "$target" /usr/bin/env -i PATH=/usr/bin:/bin Xvfb -displayfd 3 -screen 0 1320x822x24 -nolisten tcp -noreset \
  3>"$target/tmp/display" >/dev/null 2>&1 &
for _ in $(seq 1 100); do [ -s "$target/tmp/display" ] && break; sleep 0.1; done
display=":$(head -1 "$target/tmp/display")"
[ "$display" != ":" ] || fail "Xvfb did not start"

# The window, on a session bus of its own (Depends bring one), where nothing provides a calendar.
hook="$target/home/ada/hook"
cat >"$target/home/ada/session" <<'SESSION'
echo "$DBUS_SESSION_BUS_ADDRESS" > /home/ada/bus
BRISEL_TEST_HOOK=/home/ada/hook brisel &
echo $! > /home/ada/brisel.pid
wait $!
echo $? > /home/ada/brisel.status
SESSION
as_ada sh -c 'cd /home/ada && exec dbus-run-session -- sh /home/ada/session' >"$root/build-package/brisel.log" 2>&1 &
session=$!
state() { grep "^$1=" "$hook" 2>/dev/null | cut -d= -f2-; }
wait_for() {  # what, condition (a command), seconds
  local what=$1 seconds=$3
  for _ in $(seq 1 $((seconds * 10))); do
    eval "$2" && return 0
    kill -0 "$session" 2>/dev/null || { tail -30 "$root/build-package/brisel.log"; fail "brisel ended by itself, waiting for $what"; }
    sleep 0.1
  done
  tail -30 "$root/build-package/brisel.log"
  fail "timed out waiting for $what"
}
wait_for "the window's first frame" '[ "$(state frames)" -gt 0 ] 2>/dev/null' 120
window=$(as_ada xdotool search --onlyvisible --name '^Brisel$' | head -1)
[ -n "$window" ] || fail "no Brisel window on the display"
as_ada xdotool windowfocus --sync "$window"
wait_for "the window to have the keyboard" '[ "$(state active)" = 1 ]' 30
# Ctrl+8 opens the Calendar page; pressed again should the first press come before the window takes keys.
for _ in 1 2 3 4 5; do
  as_ada xdotool key ctrl+8
  for _ in $(seq 1 30); do [ "$(state route)" = calendar ] && break 2; sleep 0.1; done
done
wait_for "the Calendar page" '[ "$(state route)" = calendar ]' 10
wait_for "the missing calendar service on the page" 'state texts | grep -q "No desktop calendar on this computer"' 30
echo "package_check: the Calendar page says the desktop calendar service is missing"

# A second start on the same session hands over to the running one and ends with 0.
pid=$(cat "$target/home/ada/brisel.pid")
status=0
as_ada DBUS_SESSION_BUS_ADDRESS="$(cat "$target/home/ada/bus")" brisel >>"$root/build-package/brisel.log" 2>&1 || status=$?
[ "$status" = 0 ] || fail "a second start ended with $status"
kill -0 "$pid" || fail "the first brisel ended with the second start"
echo "package_check: a second start handed over and ended with 0"

kill -TERM "$pid"
wait_for "brisel to quit" '[ -f "$target/home/ada/brisel.status" ]' 30
[ "$(cat "$target/home/ada/brisel.status")" = 0 ] || fail "SIGTERM ended brisel with $(cat "$target/home/ada/brisel.status")"
wait "$session" || true
[ -f "$target/home/ada/.local/share/Brisel/chats.json" ] || fail "no chats saved"
echo "package_check: the installed brisel ran as an ordinary user and quit on SIGTERM"

DEBIAN_FRONTEND=noninteractive inside apt-get purge -y -q brisel >/dev/null
left=()
while read -r path; do
  [ -d "$target$path" ] && continue  # shared folders (/usr/share/icons/...) stay
  [ -e "$target$path" ] && left+=("$path")
done <"$root/build-package/brisel-files"
((${#left[@]} == 0)) || fail "left behind: ${left[*]}"
# The user's own data stays in their home.
[ -f "$target/home/ada/.local/share/Brisel/chats.json" ] || fail "the removal took the user's data"
echo "package_check: the package installed with its Depends only, ran, and went away without leaving files"
