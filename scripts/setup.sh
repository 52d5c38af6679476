#!/usr/bin/env bash
# Installs every Debian package that building, running and testing the system needs.
# Idempotent: when everything is present it returns at once without touching apt.
set -euo pipefail

PACKAGES=(
  # build
  build-essential cmake ninja-build pkg-config
  # tests and benchmarks
  libgtest-dev libgmock-dev libbenchmark-dev
  # windows, printing, graphs
  qt6-base-dev qt6-charts-dev libqt6opengl6-dev libgl-dev
  # the window system's own events (the backup program's frame, its window destroyed elsewhere)
  libxcb1-dev
  # record files, documents, passwords
  libsqlite3-dev libxlsxwriter-dev libzip-dev zlib1g-dev libsodium-dev
  # a long report's pages kept in a temporary file, compressed as fast as they are laid out
  liblz4-dev
  # data sets on a server: the client library, and a server for the tests (scripts/with_postgres.sh)
  libpq-dev postgresql
  # outside programs the system starts
  zip unzip xdg-utils
  # headless runs, screenshots and report checks
  xvfb xauth poppler-utils fonts-dejavu-core
  # Arial's metrics for report documents (Liberation Sans), so pages look alike everywhere
  fonts-liberation
  # a locale that writes a decimal comma, under which the tests prove files and the store keep '.'
  locales
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
SUDO=""
[ "$(id -u)" -ne 0 ] && SUDO="sudo"
if [ ${#missing[@]} -ne 0 ]; then
  echo "setup: installing ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  $SUDO apt-get update -qq
  $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# German writes a decimal comma: the tests run the store's reads and the exports under it.
if ! locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$'; then
  echo "setup: making the locale de_DE.UTF-8"
  $SUDO localedef -i de_DE -f UTF-8 de_DE.UTF-8
fi
