#!/bin/sh
# Installs the Debian packages the build, the program and the tests need,
# only those that are missing.
set -e
PACKAGES="cmake ninja-build g++ pkg-config ccache clang-format
  qt6-base-dev qt6-base-dev-tools qt6-svg-dev libqt6svg6
  libsqlitecpp-dev libsqlite3-dev sqlite3
  libqcustomplot-dev libqcustomplot2.1-qt6
  libxlsxwriter-dev libzip-dev
  libpq-dev postgresql
  libgtest-dev libgmock-dev
  locales-all fonts-dejavu-core xvfb xauth imagemagick
  dpkg-dev desktop-file-utils appstream poppler-utils"

missing=""
for p in $PACKAGES; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing="$missing $p"
  fi
done
[ -z "$missing" ] && exit 0

echo "Installing:$missing"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then
  SUDO="sudo"
fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
# shellcheck disable=SC2086
$SUDO apt-get install -y -qq --no-install-recommends $missing
