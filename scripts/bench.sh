#!/usr/bin/env bash
# Builds and runs the benchmark programs (not part of the test command). A program ends non-zero
# when one of its ratios is over its target (or it failed); every program still runs, and those
# are named at the end.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
BUILD_DIR=${BUILD_DIR:-build-bench}
cmake -S . -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=Release -DPTL_BUILD_TESTS=OFF \
  -DPTL_BUILD_BENCH=ON >/dev/null
cmake --build "$BUILD_DIR" --parallel "$(nproc)"
failed=()
for b in "$BUILD_DIR"/bench/bench_*; do
  [ -x "$b" ] || continue
  status=0
  if [ "${b##*/}" = bench_clerk_waits ] && [ -z "${PTL_TEST_DATABASE:-}" ] &&
    ls /usr/lib/postgresql/*/bin/initdb >/dev/null 2>&1; then
    # A clerk's waits are measured on a server of its own that writes every commit to disk.
    PTL_PG_DURABLE=1 bash scripts/with_postgres.sh "$b" "$@" || status=$?
  else
    "$b" "$@" || status=$?
  fi
  [ "$status" -eq 0 ] || failed+=("${b##*/} (exit $status)")
done
if [ ${#failed[@]} -gt 0 ]; then
  echo
  echo "bench: over target or failed: ${failed[*]}"
  exit 1
fi
echo
echo "bench: every ratio within its target"
