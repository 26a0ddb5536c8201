#!/bin/sh
# Installs a built package in a fresh Debian 12 system (a chroot made with
# debootstrap; needs root and the Debian mirror) and starts the program there
# as an ordinary user, the way the desktop menu does, on a virtual display.
# The screenshots are left in CHROOT/tmp/menu-start-*.png.
#   sudo packaging/try-in-chroot.sh build-package/rockvisor_1.5.0_amd64.deb [CHROOT]
set -eu
deb="$(realpath "$1")"
root="${2:-/tmp/rockvisor-bookworm}"
[ -d "$root/usr" ] || debootstrap --variant=minbase bookworm "$root" http://deb.debian.org/debian
cp /etc/resolv.conf "$root/etc/resolv.conf"
cp "$deb" "$root/tmp/"
mountpoint -q "$root/proc" || mount -t proc proc "$root/proc"
trap 'umount "$root/proc"' EXIT
chroot "$root" sh -c "apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq /tmp/$(basename "$deb") \
  xvfb xauth imagemagick xdotool >/dev/null && (id engineer >/dev/null 2>&1 || useradd -m engineer)"
chroot "$root" dpkg -s rockvisor | sed -n 's/^\(Version\|Depends\): /\1: /p'
cat >"$root/tmp/menu-start.sh" <<'SCRIPT'
#!/bin/sh
cmd=$(sed -n 's/^Exec=//p' /usr/share/applications/com.quellstone.rockvisor.desktop)
echo "the menu entry runs: $cmd"
Xvfb :5 -screen 0 1400x900x24 >/dev/null 2>&1 & xvfb=$!
sleep 2
export DISPLAY=:5
$cmd & program=$!
sleep 6
import -window root /tmp/menu-start-1.png   # the offer of a new database
xdotool key Return                          # its default: an empty database
sleep 4
xdotool key Return                          # "There are no sensors …"
sleep 2
import -window root /tmp/menu-start-2.png
ls -l ~/.local/share/Quellstone/Rockvisor
kill $program $xvfb
SCRIPT
chmod +x "$root/tmp/menu-start.sh"
rm -rf "$root/home/engineer/.local/share/Quellstone"
chroot "$root" su - engineer -c /tmp/menu-start.sh
