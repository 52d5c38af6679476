#!/usr/bin/env bash
# Builds the system. Once the main program exists this also starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
BUILD_DIR=${BUILD_DIR:-build}
cmake -S . -B "$BUILD_DIR" -G Ninja >/dev/null
cmake --build "$BUILD_DIR" --parallel "$(nproc)"
echo "Built in $BUILD_DIR. The main program is not part of the build yet."
