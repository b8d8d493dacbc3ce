#!/usr/bin/env bash
# Installs what is missing, builds, and starts Zentrova. Without a display it says so and
# runs the headless scanner on your home folder instead.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh release
bin=build/release
if [ -x "$bin/app/zentrova" ] && { [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; }; then
    exec "$bin/app/zentrova" "$@"
fi
if [ -x "$bin/app/zentrova" ]; then
    echo "No display found (DISPLAY and WAYLAND_DISPLAY are unset): scanning your home folder" \
         "with the headless scanner instead." >&2
fi
if [ -x "$bin/cli/zentrova-scan" ]; then
    exec "$bin/cli/zentrova-scan" --drive "$HOME" "$@"
fi
echo "Zentrova is built, but neither the window nor the headless scanner exists yet." >&2
exit 2
