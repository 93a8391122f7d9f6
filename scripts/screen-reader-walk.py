"""Runs the program under a real screen reader and prints what it said.

Orca runs headless on the end-to-end tests' private display and session bus; speech-dispatcher
takes its speech through an output module that writes each utterance to a file instead of a sound
card. A short walk follows, by keyboard only, as a blind user would make it: the start, Tab through
the stops, choosing a file, arrow keys in a full page, "＞" and arrow keys on the next page.

Not part of the test suite: it needs Debian's orca and speech-dispatcher, which it does not
install, and the screen reader's timing makes its transcript a record, not a check.

    /usr/bin/python3 scripts/screen-reader-walk.py build/app/vemo

VEMO_E2E_KEEP=1 keeps the scratch folder with Orca's debug log (orca-debug.txt) and the program's
output.
"""

import os
import shutil
import signal
import subprocess
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "e2e"))
import harness as h  # noqa: E402

GENERIC_MODULE = "/usr/lib/speech-dispatcher-modules/sd_generic"
QUIET = 1.5  # seconds without a new utterance that end a step
STEP_LIMIT = 30.0
# Letters and digits, so the excerpt and the items' characters read as words; 12345 bytes give
# two full pages and a short one.
DATA = bytes(b"0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"[i % 62] for i in range(12345))


class Speech:
    """speech-dispatcher with one output module, which appends each utterance to a file."""

    def __init__(self, display):
        self.display = display
        self.spoken = os.path.join(display.scratch, "spoken.txt")
        self.process = None

    def __enter__(self):
        conf = os.path.join(self.display.scratch, "speech-dispatcher")
        os.makedirs(os.path.join(conf, "modules"))
        open(self.spoken, "w").close()
        with open(os.path.join(conf, "speechd.conf"), "w") as f:
            f.write('AddModule "capture" "sd_generic" "capture.conf"\n'
                    'DefaultModule capture\n'
                    'LanguageDefaultModule "en" "capture"\n'
                    'AudioOutputMethod "alsa"\n')
        with open(os.path.join(conf, "modules", "capture.conf"), "w") as f:
            # The module puts the utterance in $DATA with its single quotes escaped.
            f.write(f"GenericExecuteSynth \"printf '%s\\\\n' \\'$DATA\\' >> {self.spoken}\"\n"
                    'GenericLanguage "en" "en" "utf-8"\n'
                    'AddVoice "en" "MALE1" "capture"\n')
        # The module opens a sound device even though it plays nothing: give it one that takes
        # everything, in the scratch HOME.
        with open(os.path.join(self.display.home, ".asoundrc"), "w") as f:
            f.write("pcm.!default { type null }\nctl.!default { type hw card 0 }\n")
        socket = os.path.join(self.display.scratch, "speechd.sock")
        self.display.env["SPEECHD_ADDRESS"] = f"unix_socket:{socket}"
        self.process = subprocess.Popen(
            ["speech-dispatcher", "--run-single", "--timeout", "0", "--config-dir", conf,
             "--communication-method", "unix_socket", "--socket-path", socket],
            env=self.display.env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
            preexec_fn=h._die_with_parent)
        h.wait_for("speech-dispatcher's socket", lambda: os.path.exists(socket), timeout=10.0)
        return self

    def __exit__(self, *exc):
        h._stop(self.process, "speech-dispatcher")

    def lines(self):
        with open(self.spoken, encoding="utf-8", errors="replace") as f:
            return f.read().splitlines()

    def mark(self, step):
        with open(self.spoken, "a") as f:
            f.write(f"\0{step}\n")

    def settle(self):
        """Waits until nothing new has been said for QUIET seconds (at most STEP_LIMIT)."""
        started = time.monotonic()
        count, since = len(self.lines()), time.monotonic()
        while time.monotonic() - since < QUIET and time.monotonic() - started < STEP_LIMIT:
            time.sleep(0.1)
            now = len(self.lines())
            if now != count:
                count, since = now, time.monotonic()

    def transcript(self):
        out = []
        for line in self.lines():
            out.append(f"[{line[1:]}]" if line.startswith("\0") else f"    {line}")
        return "\n".join(out)


class Orca:
    """The screen reader, ended by its process id: it ignores SIGTERM."""

    def __init__(self, display):
        self.display = display
        self.process = None

    def __enter__(self):
        log = os.path.join(self.display.scratch, "orca-debug.txt")
        self.process = subprocess.Popen(["orca", "--replace", "--debug-file", log], env=self.display.env,
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                        preexec_fn=h._die_with_parent)
        return self

    def __exit__(self, *exc):
        if self.process.poll() is None:
            self.process.send_signal(signal.SIGKILL)
        self.process.wait(timeout=h.DEFAULT_TIMEOUT)


def step(app, speech, name, *keys):
    speech.mark(name)
    if keys:
        app.key(*keys)
    speech.settle()


def walk(exe):
    with h.Display() as display:
        with open(os.path.join(display.work, "bytes.bin"), "wb") as f:
            f.write(DATA)
        with Speech(display) as speech, Orca(display):
            h.wait_for("Orca to start", lambda: speech.lines(), timeout=h.DEFAULT_TIMEOUT)
            speech.settle()
            with h.App(display, exe) as app:
                step(app, speech, "start")
                for stop in ("list", "＜", "＞", "ﾍﾙﾌﾟ", "ﾌｧｲﾙを選択"):
                    step(app, speech, f"Tab to {stop}", "Tab")
                step(app, speech, "Return on ﾌｧｲﾙを選択", "Return")
                dialog = app.wait_other_window("the file dialog")
                box = h.wait_for("the file dialog's focus", lambda: h.find_focused(dialog), timeout=5.0)
                speech.mark("type the file's name")
                app.type_into(box, "bytes.bin")
                speech.settle()
                step(app, speech, "Return: the first page loads", "Return")
                for key in ("Down", "Down", "Right", "Up", "End", "Left", "Home"):
                    step(app, speech, key, key)
                step(app, speech, "Tab to ＜", "Tab")
                step(app, speech, "Tab to ＞", "Tab")
                step(app, speech, "space on ＞: the page at 5000 loads", "space")
                for key in ("Right", "Down", "End"):
                    step(app, speech, key, key)
        print(speech.transcript())
        if os.environ.get("VEMO_E2E_KEEP"):
            print(f"kept: {display.scratch}", file=sys.stderr)


def main():
    if len(sys.argv) != 2:
        print(f"usage: {sys.argv[0]} PATH-TO-VEMO", file=sys.stderr)
        sys.exit(2)
    missing = [tool for tool in ("orca", "speech-dispatcher", "Xvfb", "dbus-daemon", "xdotool")
               if shutil.which(tool) is None]
    if not os.path.exists(GENERIC_MODULE):
        missing.append(GENERIC_MODULE)
    if missing:
        print(f"missing: {', '.join(missing)}; install Debian's orca and speech-dispatcher "
              "(and the end-to-end tests' packages)", file=sys.stderr)
        sys.exit(2)
    walk(os.path.abspath(sys.argv[1]))


if __name__ == "__main__":
    main()
