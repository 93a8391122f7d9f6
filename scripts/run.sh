#!/usr/bin/env bash
# Starts the viewer; says how to start it when there is no display to show it on.
set -euo pipefail
exe=${1:?usage: run.sh PATH-TO-VEMO}
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "vemo: no display here; start it under a virtual one: xvfb-run -a $exe" >&2
  exit 1
fi
exec "$exe"
