#!/usr/bin/env bash
# Installs what is missing, builds, and runs the whole test suite (default preset: release).
set -euo pipefail
cd "$(dirname "$0")/.."
preset=${1:-release}
scripts/install-deps.sh
scripts/build.sh "$preset"
ctest --preset "$preset" -j2
