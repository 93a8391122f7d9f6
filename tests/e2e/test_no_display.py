"""Started where no window can be shown (a console, ssh without forwarding, a display that is not
there or never answers, a platform plugin that cannot load), the program says so in one line in the
user's language within seconds, naming the variable to set, and exits with status 1: no abort, no
core, none of the toolkit's own lines."""

import contextlib
import glob
import os
import re
import socket
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness as h  # noqa: E402

JAPANESE = re.compile("[\u3040-\u30ff\u4e00-\u9fff]")


def free_display():
    """A display number no X server here answers on."""
    for n in range(4242, 4342):
        if not os.path.exists(f"/tmp/.X11-unix/X{n}") and not os.path.exists(f"/tmp/.X{n}-lock"):
            return f":{n}"
    raise h.E2EFailure("no free display number")


@contextlib.contextmanager
def silent_display():
    """A display, as DISPLAY names it, whose server takes the connection and never says a word, as
    a stopped X server or a dead ssh forwarding does: nothing ever reads what the client sends."""
    for n in range(4242, 4342):
        listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        try:
            listener.bind(("127.0.0.1", 6000 + n))
        except OSError:
            listener.close()
            continue
        listener.listen(8)
        try:
            yield f"127.0.0.1:{n}"
        finally:
            listener.close()
        return
    raise h.E2EFailure("no free port for a silent display")


# Long enough for the program's own wait for a display's answer, and no longer than a user waits.
ANSWER_WITHIN_S = 15


def test(exe):
    with silent_display() as silent:
        run_cases(exe, silent)


def run_cases(exe, silent):
    nowhere = free_display()
    # Where Qt's Wayland platform is installed, installing it is no advice.
    wayland_installed = bool(glob.glob("/usr/lib/*/qt6/plugins/platforms/libqwayland-generic.so"))
    cases = [
        # (what, environment beyond the bare one, Japanese?, variables the line must name)
        ("no display, C locale", {"LANG": "C"}, False, ["DISPLAY"]),
        ("no display, Japanese locale", {"LANG": "ja_JP.UTF-8"}, True, ["DISPLAY"]),
        ("no display, Japanese by LC_ALL over an English LANG",
         {"LANG": "en_US.UTF-8", "LC_ALL": "ja_JP.UTF-8"}, True, ["DISPLAY"]),
        ("no display, English by LC_MESSAGES over a Japanese LANG",
         {"LANG": "ja_JP.UTF-8", "LC_MESSAGES": "en_GB.UTF-8"}, False, ["DISPLAY"]),
        ("a Wayland display and no X one", {"LANG": "C", "WAYLAND_DISPLAY": "vemo-no-such-wayland"}, False,
         ["DISPLAY", "WAYLAND_DISPLAY"]),
        ("a display that is not there", {"LANG": "C", "DISPLAY": nowhere}, False, ["DISPLAY", nowhere]),
        ("a display that is not there, Japanese", {"LANG": "ja_JP.UTF-8", "DISPLAY": nowhere}, True,
         ["DISPLAY", nowhere]),
        ("a display that takes the connection and never answers", {"LANG": "C", "DISPLAY": silent}, False,
         ["DISPLAY", silent]),
        ("a display that never answers, Japanese", {"LANG": "ja_JP.UTF-8", "DISPLAY": silent}, True,
         ["DISPLAY", silent]),
        ("a platform plugin that is not installed",
         {"LANG": "C", "DISPLAY": nowhere, "QT_QPA_PLATFORM": "vemo-no-such-platform"}, False,
         ["QT_QPA_PLATFORM", "vemo-no-such-platform"]),
    ]
    with tempfile.TemporaryDirectory(prefix="vemo-no-display-") as work:
        bare = {k: v for k, v in os.environ.items()
                if k not in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "LANGUAGE", "LANG")
                and not k.startswith("LC_")}
        bare.update(HOME=work, XDG_RUNTIME_DIR=work)
        for what, extra, japanese, names in cases:
            started = time.monotonic()
            run = subprocess.run([exe], env={**bare, **extra}, cwd=work, capture_output=True,
                                 stdin=subprocess.DEVNULL, timeout=60)
            h.check(time.monotonic() - started < ANSWER_WITHIN_S,
                    f"{what}: ended within {ANSWER_WITHIN_S} s ({time.monotonic() - started:.1f} s)")
            err = run.stderr.decode("utf-8", "replace")
            lines = [line for line in err.splitlines() if line.strip()]
            h.check_equal(run.returncode, 1, f"{what}: the exit status (stderr {err!r})")
            h.check_equal(len(lines), 1, f"{what}: lines on stderr ({err!r})")
            h.check_equal(run.stdout, b"", f"{what}: stdout")
            for name in names:
                h.check(name in lines[0], f"{what}: the line names {name}: {lines[0]!r}")
            h.check(bool(JAPANESE.search(lines[0])) == japanese,
                    f"{what}: the line is in {'Japanese' if japanese else 'English'}: {lines[0]!r}")
            h.check("Reinstalling" not in err, f"{what}: no toolkit's crash report: {err!r}")
            if "WAYLAND_DISPLAY" in extra and wayland_installed:
                h.check("qt6-wayland" not in lines[0], f"{what}: no advice to install what is there: {lines[0]!r}")
        h.check_equal(sorted(os.listdir(work)), [], "what the program left in its working folder (a core?)")


if __name__ == "__main__":
    h.main(test)
