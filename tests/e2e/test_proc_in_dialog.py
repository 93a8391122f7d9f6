"""As root, a user types "/proc/" and then "/proc/kmsg" into the file dialog. The kernel's log waits
for its next message when read, so a dialog that read a file to tell its type would hang the whole
window; this one keeps answering and Escape closes it within a few seconds."""

import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness as h  # noqa: E402

SKIPPED = 77  # ctest's SKIP_RETURN_CODE for the end-to-end tests


def escape_closes_dialog(app, timeout=5.0):
    """Escape first closes the completion list, if one shows, and then the dialog."""
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        app.key("Escape")
        try:
            app.wait_only_main_window(timeout=1.0)
            return
        except h.E2EFailure:
            continue
    raise h.E2EFailure(f"the file dialog was still open {timeout:.0f} s after Escape")


def test(exe):
    with h.Display() as display:
        with h.Vemo(display, exe) as app:
            app.click(app.select_button)
            dialog = app.wait_other_window("the file dialog")
            box = h.wait_for("the file dialog's focus", lambda: h.find_focused(dialog), 5.0)
            app.type_into(box, "/proc/")
            time.sleep(1.0)  # the folder is listed and offered for completion
            app.type("kmsg")
            h.wait_for("the typed path", lambda: h.text_of(box).startswith("/proc/kmsg"), 5.0)
            time.sleep(1.0)

            escape_closes_dialog(app)
            h.check_equal(app.labels(), ("", ""), "the labels after the dialog closed")

            app.key("Escape")
            h.check_equal(app.wait_exit(), 0, "the exit status after Escape")


if __name__ == "__main__":
    if os.geteuid() != 0 or not os.access("/proc/kmsg", os.R_OK):
        print(f"{os.path.basename(sys.argv[0])}: skipped: only root reads /proc/kmsg")
        sys.exit(SKIPPED)
    h.main(test)
