#!/usr/bin/env bash
# Runs a window test program on a real X server without a window manager: a throw-away Xvfb with
# one laptop-sized screen (1366x768), the program on Qt's X platform. Exits 77 (a skip to CTest)
# where Xvfb is not installed (scripts/setup.sh installs it).
#
#   bash scripts/under_xvfb.sh build/platform/windows/platform_windows_tests --gtest_filter='PickersOnX.*'
set -euo pipefail
if ! command -v xvfb-run >/dev/null 2>&1 || ! command -v Xvfb >/dev/null 2>&1; then
  echo "under_xvfb: Xvfb is not installed (Debian's xvfb package): skipped" >&2
  exit 77
fi
exec xvfb-run -a -s "-screen 0 1366x768x24" env QT_QPA_PLATFORM=xcb "$@"
