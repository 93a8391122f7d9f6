#!/usr/bin/env bash
# Refreshes the README's screenshots under metacity on a virtual display, so the window shows with
# its frame and title as on a desktop: the main window with a file listed, then (through
# scripts/screenshots-chrome.sh) the system menu and the About box.
#   scripts/screenshots.sh [PATH-TO-VEMO] [OUTPUT-DIR]
# The program defaults to build/app/vemo, the output to docs/screenshots.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
exe=$(realpath "${1:-$root/build/app/vemo}")
out=$(realpath -m "${2:-$root/docs/screenshots}")
[ -x "$exe" ] || { echo "screenshots: no program at $exe: run make build first" >&2; exit 1; }
mkdir -p "$out"

# The e2e harness brings up its own display, window manager and buses, chooses a file as a user
# would, and cuts the framed window out of the screen.
/usr/bin/python3 - "$root/tests/e2e" "$exe" "$out/main-window.png" <<'PY'
import os
import sys

sys.path.insert(0, sys.argv[1])
import harness as h

exe, png = sys.argv[2], sys.argv[3]
with h.Display(wm="metacity") as display:
    sample = os.path.join(display.work, "サンプル.txt")
    with open(sample, "wb") as f:
        text = "Vemo は、ファイルのバイトを16進ダンプで表示します。\n" \
               "左のリストで選んだバイトから40バイトを、下の欄に文字で示します。\n"
        f.write((text * 40).encode("cp932"))
    display.map_characters(sample)
    with h.Vemo(display, exe) as app:
        app.choose(sample)
        app.wait_readout("0")
        app.key("Right", "Right", "Right", "Down", "Down")
        app.wait_readout("32")
        display.shoot(display.frame(app.main_x_window), png)
        app.key("Escape")
        app.wait_exit()
print(f"screenshots: {png}")
PY

bash "$root/scripts/screenshots-chrome.sh" "$exe" "$out"
