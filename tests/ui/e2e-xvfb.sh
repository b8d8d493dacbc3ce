#!/usr/bin/env bash
# End-to-end run of the real window under Xvfb: first start, the agreement, a scan.
# Clicks with xdotool and saves screenshots (first-start.png, agreement.png, scan-finished.png)
# into $ZENTROVA_SHOTS (default /tmp/zentrova-shots). Usage: e2e-xvfb.sh [path/to/zentrova]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
bin=${1:-$here/../../build/release/app/zentrova}
bin=$(cd "$(dirname "$bin")" && pwd)/$(basename "$bin")
shots=${ZENTROVA_SHOTS:-/tmp/zentrova-shots}

if [ -z "${ZENTROVA_E2E_INNER:-}" ]; then
    exec env ZENTROVA_E2E_INNER=1 xvfb-run -a -s "-screen 0 1024x768x24 -dpi 96" "$0" "$bin"
fi

work=$(mktemp -d)
pid=""
cleanup() {
    local status=$?
    if [ -n "$pid" ]; then kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; fi
    rm -rf "$work"
    exit "$status"
}
trap cleanup EXIT
fail() { echo "e2e: $*" >&2; exit 1; }

mkdir -p "$shots" "$work/drive/sub" "$work/home" "$work/settings"
for f in anal.txt sub/essex.txt sub/bigpimp.gif class.png notes.txt; do echo x > "$work/drive/$f"; done

export ZENTROVA_DRIVES=$work/drive ZENTROVA_HOME=$work/home ZENTROVA_SETTINGS_DIR=$work/settings
"$bin" >"$work/out.log" 2>&1 &
pid=$!

# Waits for a visible window whose title matches, prints its id.
window() {
    for _ in $(seq 100); do
        id=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -1 || true)
        [ -n "$id" ] && { echo "$id"; return 0; }
        sleep 0.1
    done
    return 1
}
# Clicks at a point given in twips inside a window whose client is `design` twips wide.
click_twips() {
    local id=$1 design=$2 x=$3 y=$4 X Y WIDTH HEIGHT
    eval "$(xdotool getwindowgeometry --shell "$id")"
    xdotool mousemove --sync $((X + x * WIDTH / design)) $((Y + y * WIDTH / design)) click 1
}

main=$(window '^Zentrova - ') || fail "the main window did not appear"
sleep 0.5
import -window root "$shots/first-start.png"

click_twips "$main" 7080 $((300 + 6465 / 2)) $((3510 + 435 / 2))     # cmdAgreement
dialog=$(window '^Obrelle Agreement$') || fail "the agreement window did not open"
sleep 0.3
import -window root "$shots/agreement.png"
click_twips "$dialog" 5655 $((210 + 2505 / 2)) $((2970 + 435 / 2))   # I agree
sleep 0.5
grep -q '"ScannerAgreementFlag"=dword:00000001' "$work/settings/machine/system.reg" ||
    fail "the agreement was not stored"

before=$(import -window root png:- | md5sum)
click_twips "$main" 7080 $((1140 + 1125 / 2)) $((3510 + 435 / 2))    # START
sleep 2
import -window root "$shots/scan-finished.png"
after=$(md5sum <"$shots/scan-finished.png")
[ "$before" != "$after" ] || fail "nothing changed on screen after START"
kill -0 "$pid" || fail "zentrova ended unexpectedly: $(cat "$work/out.log")"
echo "e2e: screenshots in $shots"
