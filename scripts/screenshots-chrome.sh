#!/usr/bin/env bash
# Screenshots of the window chrome under metacity on a virtual display: the system menu open over
# the main window (from the Menu key, as metacity keeps Alt+Space), and the About box over it.
#   scripts/screenshots-chrome.sh PATH-TO-VEMO [OUTPUT-DIR]   (output defaults to docs/screenshots)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
exe=$(realpath "${1:?usage: screenshots-chrome.sh PATH-TO-VEMO [OUTPUT-DIR]}")
out=$(realpath -m "${2:-$root/docs/screenshots}")
mkdir -p "$out"

/usr/bin/python3 - "$root/tests/e2e" "$exe" "$out" <<'PY'
import os
import sys

sys.path.insert(0, sys.argv[1])
import harness as h

exe, out = sys.argv[2], sys.argv[3]
with h.Display(wm="metacity") as display:
    with h.Vemo(display, exe) as app:
        frame = display.frame(app.main_x_window)
        app.key("Menu")
        h.wait_for("the system menu", app.x_popups)
        display.shoot(frame, os.path.join(out, "system-menu.png"))
        app.key("a")  # the About entry's mnemonic
        app.wait_other_window("the About box")
        display.shoot(frame, os.path.join(out, "about.png"))
        app.key("Escape")
        app.wait_only_main_window()
        app.key("Escape")
        app.wait_exit()
for name in ("system-menu.png", "about.png"):
    print(f"screenshots-chrome: {os.path.join(out, name)}")
PY
