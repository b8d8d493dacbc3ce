#!/usr/bin/env bash
# Makes the synthetic tree (once, under /tmp) and runs the matcher benchmark on it.
#   bench/matcher-bench.sh [BUILD_DIR] [extra matcher_bench arguments...]
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
build="${1:-$here/../build/release}"
shift || true
shared="${ZENTROVA_SHARED_DIR:-$here/../../shared}"
tree="${MATCHER_BENCH_TREE:-/tmp/zentrova-matcher-bench-tree}"
if [ ! -d "$tree" ]; then
    python3 "$shared/bench/make-tree" --seed 1 --files 100000 "$tree" >/dev/null
fi
exec "$build/bench/matcher_bench" --tree "$tree" "$@"
