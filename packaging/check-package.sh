#!/bin/sh
# Builds the Debian package from a finished build folder and checks it: the
# files it installs and their permissions, its computed dependencies, the menu
# entry and the software-centre description, and the programs as installed.
#   check-package.sh BUILD_DIR
set -eu
build="$(cd "$1" && pwd)"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
fail() { echo "FAILED: $*"; exit 1; }

cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log"; fail "cpack could not build the package"; }
deb="$(ls "$work"/out/rockvisor_*.deb)"
echo "package: $(basename "$deb")"

# Every file with its permissions.
dpkg-deb -c "$deb" >"$work/contents"
while read -r mode path; do
  grep -Eq "^$mode [^ ]+ +[0-9]+ [0-9-]+ [0-9:]+ \\.$path\$" "$work/contents" || fail "$path ($mode) is not in the package"
done <<'FILES'
-rwxr-xr-x /usr/bin/rockvisor
-rwxr-xr-x /usr/bin/rockvisor-tool
-rw-r--r-- /usr/share/doc/rockvisor/RockvisorManual.pdf
-rw-r--r-- /usr/share/doc/rockvisor/copyright
-rw-r--r-- /usr/share/rockvisor/qslogo.jpg
-rw-r--r-- /usr/share/man/man1/rockvisor.1.gz
-rw-r--r-- /usr/share/man/man1/rockvisor-tool.1.gz
-rw-r--r-- /usr/share/applications/com.quellstone.rockvisor.desktop
-rw-r--r-- /usr/share/metainfo/com.quellstone.rockvisor.metainfo.xml
-rw-r--r-- /usr/share/icons/hicolor/scalable/apps/com.quellstone.rockvisor.svg
-rw-r--r-- /usr/share/icons/hicolor/256x256/apps/com.quellstone.rockvisor.png
FILES
# Nothing else: no test programs, no build leftovers.
extra="$(grep -v '/$' "$work/contents" | grep -Ev ' \./usr/(bin/rockvisor(-tool)?|share/(doc/rockvisor|rockvisor|man/man1|applications|metainfo|icons/hicolor)/.*)$' || true)"
[ -z "$extra" ] || fail "unexpected files in the package: $extra"

# The dependencies are those dpkg-shlibdeps found in the programs.
depends="$(dpkg-deb -f "$deb" Depends)"
echo "Depends: $depends"
for lib in libc6 libqt6core6 libqt6gui6 libqt6widgets6 libqt6svg6 libxlsxwriter libzip4; do
  echo "$depends" | grep -q "$lib" || fail "the package does not depend on $lib"
done
echo "$depends" | grep -q 'libsqlite3' && fail "the package depends on the system's SQLite, which the programs do not use"
[ "$(dpkg-deb -f "$deb" Package)" = rockvisor ] || fail "the package is not named rockvisor"

# The installed files as the desktop reads them.
dpkg-deb -x "$deb" "$work/root"
share="$work/root/usr/share"
desktop-file-validate "$share/applications/com.quellstone.rockvisor.desktop" ||
  fail "the menu entry is not valid"
appstreamcli validate --no-net "$share/metainfo/com.quellstone.rockvisor.metainfo.xml" ||
  fail "the software-centre description is not valid"
grep -q '^Exec=rockvisor$' "$share/applications/com.quellstone.rockvisor.desktop" || fail "the menu entry does not start rockvisor"
# A PNG picture of 256 by 256 pixels (width and height at bytes 16 to 23).
size="$(od -An -tx1 -j16 -N8 "$share/icons/hicolor/256x256/apps/com.quellstone.rockvisor.png" | tr -d ' \n')"
[ "$size" = 0000010000000100 ] || fail "the icon picture is not 256 by 256 pixels ($size)"
head -c 5 "$share/doc/rockvisor/RockvisorManual.pdf" | grep -q '%PDF-' || fail "the manual is not a PDF file"
gzip -t "$share/man/man1/rockvisor.1.gz" "$share/man/man1/rockvisor-tool.1.gz"

# The programs as installed: both name the installed manual, and the
# companion delivers a data folder.
"$work/root/usr/bin/rockvisor" --help >"$work/help.txt"
grep -q "installed as $work/root/usr/share/doc/rockvisor/RockvisorManual.pdf" "$work/help.txt" ||
  { cat "$work/help.txt"; fail "rockvisor --help does not name the installed manual"; }
"$work/root/usr/bin/rockvisor-tool" --help >"$work/tool-help.txt" 2>&1 || true
grep -q "installed as $work/root/usr/share/doc/rockvisor/RockvisorManual.pdf" "$work/tool-help.txt" ||
  { cat "$work/tool-help.txt"; fail "rockvisor-tool --help does not name the installed manual"; }
"$work/root/usr/bin/rockvisor-tool" init --demo --data-folder "$work/data" >/dev/null ||
  fail "the installed rockvisor-tool cannot deliver a data folder"
for f in RockvisorVIREVOZA.mdb RockvisorManual.pdf qslogo.jpg; do
  [ -s "$work/data/$f" ] || fail "the installed rockvisor-tool did not deliver $f"
done
echo "the package is complete"
