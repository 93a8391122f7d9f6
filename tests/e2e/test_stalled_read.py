"""A user opens a file on a mount whose reads never return, as a network mount's do once its server
has gone, and presses Escape: the window answers while the read is in flight, and is gone at once.
The mount is the tests' own FUSE file system."""

import os
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness as h  # noqa: E402

# The window ends within a tenth of a second; the rest is the desktop's and the harness's own time.
GONE_WITHIN_S = 1.0


def mount(slow_fs, scratch):
    """The file system, its reads never answered, mounted in scratch; its process."""
    mnt = os.path.join(scratch, "stale")
    os.mkdir(mnt)
    fs = subprocess.Popen([slow_fs, mnt, os.path.join(scratch, "fs.log"), "1", "0", "", "0", "-1"],
                          stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
    line = fs.stdout.readline()
    if not line.startswith(b"ready"):
        fs.kill()
        raise h.E2EFailure("the FUSE file system did not mount")
    return fs, os.path.join(mnt, "f00000")


def test(exe, slow_fs):
    try:
        os.close(os.open("/dev/fuse", os.O_RDWR))
    except OSError as error:
        print(f"SKIPPED: no FUSE file system can be mounted here: {error}")
        sys.exit(77)
    with h.Display() as display:
        fs, path = mount(slow_fs, display.scratch)
        try:
            with h.Vemo(display, exe) as app:
                app.choose(path)
                h.wait_for("the path label", lambda: app.labels()[0] == path)
                # The tick opens the file and its read goes out, never to come back; the window
                # still answers a screen reader's questions.
                time.sleep(1.0)
                h.check_equal(app.item_count(), 0, "items while the read is in flight")
                pressed = time.monotonic()
                app.key("Escape")
                h.wait_for("the window to go", lambda: not app.x_windows(), GONE_WITHIN_S)
                gone = time.monotonic() - pressed
                app.process.wait(timeout=10)
                ended = time.monotonic() - pressed
                print(f"Escape during a read in flight: window gone after {gone * 1000:.0f} ms, "
                      f"the process ended after {ended * 1000:.0f} ms")
                h.check_equal(app.process.returncode, 0, "the exit status")
        finally:
            fs.kill()
            fs.wait()


if __name__ == "__main__":
    h.main(test)
