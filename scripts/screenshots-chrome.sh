#!/usr/bin/env bash
# Screenshots of the window chrome under a virtual display: the system menu open over the main
# window, and the About box over it.
#   scripts/screenshots-chrome.sh PATH-TO-VEMO [OUTPUT-DIR]   (output defaults to docs/screenshots)
set -euo pipefail
exe=$(realpath "${1:?usage: screenshots-chrome.sh PATH-TO-VEMO [OUTPUT-DIR]}")
out=$(realpath -m "${2:-$(dirname "$0")/../docs/screenshots}")

if [ -z "${VEMO_SHOTS_INSIDE:-}" ]; then
  runtime=$(mktemp -d)
  trap 'rm -rf "$runtime"' EXIT
  XDG_RUNTIME_DIR=$runtime VEMO_SHOTS_INSIDE=1 \
    xvfb-run -a -s "-screen 0 1024x768x24" dbus-run-session -- "$0" "$exe" "$out"
  exit
fi

mkdir -p "$out"
"$exe" &
pid=$!
trap 'kill "$pid" 2>/dev/null || true' EXIT

win=$(xdotool search --sync --onlyvisible --name '^Vemo$' | head -n 1)
sleep 1
xdotool windowfocus --sync "$win"

# Shoots the screen, cut down to what the program shows.
shoot() {
  sleep 1
  import -window root -trim +repage "$out/$1"
  echo "screenshots-chrome: $out/$1"
}

xdotool key --window "$win" alt+space
shoot system-menu.png
xdotool key a  # the About entry's mnemonic
shoot about.png
xdotool key Escape
