#!/usr/bin/env bash
# Builds the system and starts the main program in its program directory (./run by default, or
# $PTL_PROGRAM_DIR), created when missing. The first start asks for the supervisor's name and
# password, then shows the data sets.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
BUILD_DIR=${BUILD_DIR:-build}
PROG_DIR=${PTL_PROGRAM_DIR:-$(pwd)/run}
cmake -S . -B "$BUILD_DIR" -G Ninja >/dev/null
cmake --build "$BUILD_DIR" --parallel "$(nproc)"
mkdir -p "$PROG_DIR"
# The programs live together: the main program starts the others from its own folder.
for p in app/ptlapp tools/integrity/ptlconv tools/backup/ptlback; do
  if [ -x "$BUILD_DIR/$p" ]; then
    install -m 755 "$BUILD_DIR/$p" "$PROG_DIR/"
  fi
done
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  echo "No display: run this from a desktop session (or set QT_QPA_PLATFORM)." >&2
  exit 1
fi
cd "$PROG_DIR"
exec ./ptlapp
