"""The manual page says what the installed program does: the help page it names is where the program,
installed under another prefix than the one configured, finds it, and the exit status it gives for
a start where no window can be shown is the one the program ends with."""

import os
import re
import subprocess
import sys
import tempfile


def render(page):
    env = {**os.environ, "LC_ALL": "C.UTF-8", "MANWIDTH": "1000"}
    return subprocess.run(["man", "-l", page], env=env, capture_output=True, text=True, check=True).stdout


def section(text, heading):
    """The text under a heading of the rendered page, up to the next heading, as one line."""
    match = re.search(rf"^{heading}\n(.*?)(?=^[A-Z][A-Z ]+$|\Z)", text, re.M | re.S)
    return " ".join(match.group(1).split()) if match else ""


def main(build):
    failures = []

    def check(condition, what):
        if not condition:
            failures.append(what)

    with tempfile.TemporaryDirectory(prefix="vemo-manual-") as prefix:
        subprocess.run(["cmake", "--install", build, "--prefix", prefix], check=True, capture_output=True)
        text = render(os.path.join(prefix, "share/man/man1/vemo.1"))
        exe = os.path.join(prefix, "bin", "vemo")

        files = section(text, "FILES")
        named = files.split(" ")[0] if files else ""
        found = os.path.normpath(os.path.join(os.path.dirname(exe), named))
        check(found.startswith(prefix + os.sep) and os.path.isfile(found),
              f"FILES names the help page as {named!r}, which is not the installed one under {prefix}")

        bare = {k: v for k, v in os.environ.items()
                if k not in ("DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM")}
        with tempfile.TemporaryDirectory(prefix="vemo-manual-home-") as home:
            run = subprocess.run([exe], env={**bare, "HOME": home, "XDG_RUNTIME_DIR": home, "LANG": "C"},
                                 cwd=home, capture_output=True, stdin=subprocess.DEVNULL, timeout=60)
        status = section(text, "EXIT STATUS")
        check(re.search(rf"\b{run.returncode} where no window can be shown", status),
              f"EXIT STATUS does not give {run.returncode}, the status without a display: {status!r}")
        check("abort" not in status, f"EXIT STATUS speaks of an abort: {status!r}")

    for failure in failures:
        print("FAIL:", failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1]))
