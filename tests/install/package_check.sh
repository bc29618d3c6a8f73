#!/usr/bin/env bash
# The Debian package as a user meets it: built with scripts/package, installed with apt, the installed
# program started offscreen in a throw-away home and quit with SIGTERM, then the package removed with
# nothing of it left behind. Run as root on a Debian 12 machine (fresh-machine-check runs it in a new
# root): tests/install/package_check.sh
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
cd "$root"
scripts/package
deb=$(ls "$root"/build-package/brisel_*.deb)
echo "package_check: $(basename "$deb"): $(du -k "$deb" | cut -f1) KiB"
dpkg-deb -f "$deb" Depends Recommends
DEBIAN_FRONTEND=noninteractive apt-get install -y -q "$deb"
dpkg -L brisel | sort > /tmp/brisel-files
command -v brisel

scratch=$(mktemp -d)
mkdir -p "$scratch/home" "$scratch/run"
chmod 700 "$scratch/run"
(cd "$scratch" && exec env -i PATH=/usr/bin:/bin HOME="$scratch/home" XDG_RUNTIME_DIR="$scratch/run" \
  BRISEL_TEST_HOOK="$scratch/hook" brisel --offscreen >"$scratch/log" 2>&1) &
app=$!
for _ in $(seq 1 600); do
  grep -q '^frames=[1-9]' "$scratch/hook" 2>/dev/null && break
  kill -0 "$app" 2>/dev/null || { cat "$scratch/log"; echo "package_check: brisel ended by itself"; exit 1; }
  sleep 0.1
done
grep -q '^frames=[1-9]' "$scratch/hook" || { cat "$scratch/log"; echo "package_check: no first frame"; exit 1; }
kill -TERM "$app"
status=0
wait "$app" || status=$?
[ "$status" = 0 ] || { cat "$scratch/log"; echo "package_check: SIGTERM ended brisel with $status"; exit 1; }
[ -f "$scratch/home/.local/share/Brisel/chats.json" ] || { echo "package_check: no chats saved"; exit 1; }
echo "package_check: the installed brisel started and quit on SIGTERM"

DEBIAN_FRONTEND=noninteractive apt-get purge -y -q brisel
left=()
while read -r path; do
  [ -d "$path" ] && continue  # shared folders (/usr/share/icons/...) stay
  [ -e "$path" ] && left+=("$path")
done < /tmp/brisel-files
if ((${#left[@]})); then
  echo "package_check: left behind: ${left[*]}"
  exit 1
fi
# The user's own data stays in their home.
[ -f "$scratch/home/.local/share/Brisel/chats.json" ] || { echo "package_check: the removal took the user's data"; exit 1; }
rm -rf "$scratch"
echo "package_check: the package installed, ran and went away without leaving files"
