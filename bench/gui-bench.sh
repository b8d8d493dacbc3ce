#!/usr/bin/env bash
# The window against the headless scanner on the same tree, interleaved (../shared/bench/ratio):
# zentrova under Xvfb walks the tree as its only drive (ZENTROVA_DRIVES), with an empty home,
# the agreement pre-accepted in a temporary settings folder, and ZENTROVA_BENCH_AUTOSCAN=1
# pressing START at load and quitting at the end; zentrova-scan walks the same tree with the
# same category (Porn, the window's default) and the same empty home. Then STOP: the window is
# stopped ZENTROVA_BENCH_STOP_MS into a scan and reports how long the scan took to end.
#
#   bench/gui-bench.sh [--runs K] BUILD_DIR [FILES]
#
# FILES: tree size (default 200000); the tree comes from ../shared/bench/make-tree and is kept
# under ${ZENTROVA_BENCH_TREES:-/tmp/zentrova-bench-trees}.
# Goals: window <= 1.3x zentrova-scan; STOP ends the scan within 100 ms.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
shared=${ZENTROVA_SHARED_DIR:-$here/../../shared}
runs=5
if [ "${1:-}" = --runs ]; then runs=$2; shift 2; fi
[ $# -ge 1 ] || { sed -n '2,13p' "$0"; exit 2; }
build=$(cd "$1" && pwd)
files=${2:-200000}
gui=$build/app/zentrova
scan=$build/cli/zentrova-scan
for b in "$gui" "$scan"; do [ -x "$b" ] || { echo "no $b: build first" >&2; exit 2; }; done

trees=${ZENTROVA_BENCH_TREES:-/tmp/zentrova-bench-trees}
tree=$trees/t$files
mkdir -p "$trees"
[ -d "$tree" ] || "$shared/bench/make-tree" --files "$files" "$tree" >/dev/null

work=$(mktemp -d)
xpid=""
cleanup() {
    if [ -n "$xpid" ]; then kill "$xpid" 2>/dev/null || true; wait "$xpid" 2>/dev/null || true; fi
    rm -rf "$work"
}
trap cleanup EXIT
mkdir -p "$work/home" "$work/settings/machine"
printf 'REGEDIT4\n\n[SOFTWARE\\KALDERIN]\n"ScannerAgreementFlag"=dword:00000001\n' \
    >"$work/settings/machine/system.reg"

# One X server for every run of the window.
for n in $(seq 90 120); do [ -e /tmp/.X11-unix/X$n ] || { display=:$n; break; }; done
Xvfb "$display" -screen 0 1024x768x24 -dpi 96 -nolisten tcp >/dev/null 2>&1 &
xpid=$!
for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X${display#:}" ] && break; sleep 0.1; done
export DISPLAY=$display

env_gui="ZENTROVA_DRIVES=$tree ZENTROVA_HOME=$work/home ZENTROVA_SETTINGS_DIR=$work/settings"
window_cmd="env $env_gui ZENTROVA_BENCH_AUTOSCAN=1 $gui"
headless_cmd="$scan --category porn --home $work/home --drive $tree --no-progress"

echo "== $files files: one scan in the window (in-process figure)"
env $env_gui ZENTROVA_BENCH_AUTOSCAN=1 "$gui" 2>/dev/null | grep '^zentrova:'
echo "== $files files: window / zentrova-scan, whole programs (goal <= 1.3)"
"$shared/bench/ratio" --runs "$runs" "$headless_cmd > /dev/null" "$window_cmd"

echo "== STOP (goal: the scan ends within 100 ms of the press)"
for ms in 250 500 750; do
    env $env_gui ZENTROVA_BENCH_AUTOSCAN=1 ZENTROVA_BENCH_STOP_MS=$ms "$gui" 2>/dev/null |
        grep 'STOP' || echo "scan ended before $ms ms: use a larger tree"
done
