"""Runs the program under a real screen reader and prints what it said, and how soon.

Orca runs headless on the end-to-end tests' private display and session bus, with a HOME of its
own, beside any Orca the user already runs: nothing of theirs is stopped or read. speech-dispatcher
takes the speech through an output module that writes each utterance, with the time it arrived, to
a file instead of a sound card. A walk follows, by keyboard only, as a blind user would make it, over
a Shift-JIS text file of two full pages and a short one: the start, Tab through the stops, choosing
the file, arrow keys in a full page, Orca's where-am-I and flat review down to the list's first
line, the system menu and the About box, "＞" to the last page and once more, "＜" back to the
first and once more.

Not part of the test suite: it needs Debian's orca and speech-dispatcher, which it does not
install, and the screen reader's timing makes its transcript a record, not a check.

    apt-get install orca speech-dispatcher      # once, as root
    /usr/bin/python3 scripts/screen-reader-walk.py build/app/vemo

Each step is printed in brackets with the time from its key to the first utterance; a table of the
moves' and the Tabs' times ends the transcript. VEMO_WALK_ROUNDS=N adds N rounds of a move and a
Tab in turns after the first moves, for times less at the mercy of a busy machine. VEMO_E2E_KEEP=1
keeps the scratch folder with the program's output and has Orca write its debug log there
(orca-debug.txt), which slows it.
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
# Rounds of a move and a Tab in turns after the first moves, for their times beside each other.
ROUNDS = int(os.environ.get("VEMO_WALK_ROUNDS", "0"))
STEP_LIMIT = 30.0
# Japanese text in Shift-JIS, with katakana of one byte and of two, and ASCII; 12345 bytes give two
# full pages and a short one. Item 17 is the lead byte of "キ", item 18 its trail byte.
LINE = "Vemo は日本語のテキストを表示します。ｶﾀｶﾅも読めます。0123456789\r\n".encode("cp932")
DATA = (LINE * (12345 // len(LINE) + 1))[:12345]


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
            # A line each: the time it arrived and the utterance.
            f.write(f"GenericExecuteSynth \"printf '%s %s\\\\n' $(date +%s.%N) \\'$DATA\\' >> {self.spoken}\"\n"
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
        """Starts a step, whose time is taken just before its keys go; returns how many lines
        were written before it."""
        count = len(self.lines())
        with open(self.spoken, "a") as f:
            f.write(f"\0{time.time():.6f} {step}\n")
        return count + 1

    def settle(self, count):
        """Waits for the step's first utterance after the first count lines, then until nothing new
        has been said for QUIET seconds; at most STEP_LIMIT in all."""
        started = time.monotonic()
        since = None
        while time.monotonic() - started < STEP_LIMIT:
            time.sleep(0.05)
            now = len(self.lines())
            if now != count:
                count, since = now, time.monotonic()
            elif since is not None and time.monotonic() - since >= QUIET:
                break

    def steps(self):
        """(step, [(seconds after its key, utterance), ...]) in order; what came before the first
        step is Orca's own start."""
        steps, start = [("Orca starts", [])], None
        for line in self.lines():
            stamp, _, text = line.lstrip("\0").partition(" ")
            try:
                when = float(stamp)
            except ValueError:  # an utterance of several lines: the rest of the one before
                if steps[-1][1]:
                    steps[-1][1][-1] = (steps[-1][1][-1][0], steps[-1][1][-1][1] + " / " + line)
                continue
            if line.startswith("\0"):
                steps.append((text, []))
                start = when
            else:
                steps[-1][1].append((when - start if start is not None else 0.0, text))
        return steps

    @staticmethod
    def first_words(said):
        """When the step's first words came, in seconds after its key: Orca's echo of a key name
        ("tab ", "space ") comes first and at once, and is not counted."""
        words = [when for when, text in said if not text.endswith(" ")]
        return words[0] if words else None

    def transcript(self):
        out = []
        for name, said in self.steps():
            first = self.first_words(said) if name != "Orca starts" else None
            out.append(f"[{name}] {first * 1000:.0f} ms" if first is not None else f"[{name}]")
            out.extend(f"    {text}" for _, text in said)
        return "\n".join(out)

    def latencies(self):
        """From key to first words, in ms, of the moves in the list, of the Tabs and of flat
        review."""
        found = {"moves in the list": [], "Tabs": [], "flat review": []}
        for name, said in self.steps():
            first = self.first_words(said)
            if first is None:
                continue
            if name.startswith(("Tab", "shift+Tab")):
                found["Tabs"].append(first * 1000)
            elif name.split(":")[0].split(" (")[0] in MOVES:
                found["moves in the list"].append(first * 1000)
            elif name.startswith("flat review:"):
                found["flat review"].append(first * 1000)
        return found


class Orca:
    """The screen reader on the display's session bus, ended by its process id: it ignores SIGTERM.
    Orca's launcher refuses to start while any other Orca of the same user runs, and with --replace
    kills them all; a pgrep of our own, first on its PATH, tells it of no other, so it starts beside
    them and stops none."""

    def __init__(self, display):
        self.display = display
        self.process = None

    def __enter__(self):
        log = os.path.join(self.display.scratch, "orca-debug.txt")
        tools = os.path.join(self.display.scratch, "orca-bin")
        os.mkdir(tools)
        with open(os.path.join(tools, "pgrep"), "w") as f:
            f.write('#!/bin/sh\ncase "$*" in *"-x orca"*) exit 1 ;; esac\nexec /usr/bin/pgrep "$@"\n')
        os.chmod(os.path.join(tools, "pgrep"), 0o755)
        env = dict(self.display.env)
        env["PATH"] = tools + os.pathsep + env.get("PATH", "/usr/bin:/bin")
        # Orca's debug log slows every step it logs: it is written only when the folder is kept.
        debug = ["--debug-file", log] if os.environ.get("VEMO_E2E_KEEP") else []
        self.process = subprocess.Popen(["orca", *debug], env=env,
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                        preexec_fn=h._die_with_parent)
        return self

    def __exit__(self, *exc):
        if self.process.poll() is None:
            self.process.send_signal(signal.SIGKILL)
        self.process.wait(timeout=h.DEFAULT_TIMEOUT)


# Moves in the list, whose times are set beside the Tabs'.
MOVES = ("Down", "Right", "Up", "End", "Left", "Home")


def step(app, speech, name, *keys):
    count = speech.mark(name)
    if keys:
        app.key(*keys)
    speech.settle(count)


def walk(exe):
    with h.Display() as display:
        with open(os.path.join(display.work, "japanese.txt"), "wb") as f:
            f.write(DATA)
        with Speech(display) as speech, Orca(display):
            h.wait_for("Orca to start", lambda: speech.lines(), timeout=h.DEFAULT_TIMEOUT)
            speech.settle(0)
            with h.App(display, exe) as app:
                step(app, speech, "start")
                for stop in ("list", "＜", "＞", "ﾍﾙﾌﾟ", "ﾌｧｲﾙを選択"):
                    step(app, speech, f"Tab to {stop}", "Tab")
                step(app, speech, "Return on ﾌｧｲﾙを選択", "Return")
                dialog = app.wait_other_window("the file dialog")
                box = h.wait_for("the file dialog's focus", lambda: h.find_focused(dialog), timeout=5.0)
                count = speech.mark("type the file's name")
                app.type_into(box, "japanese.txt")
                speech.settle(count)
                step(app, speech, "Return: the first page loads", "Return")
                for key in ("Down", "Down", "Right", "Up", "End", "Left", "Home"):
                    step(app, speech, key, key)
                # Moves and Tabs in turns, so that both meet the same machine.
                for n in range(1, ROUNDS + 1):
                    for key in ("Down", "Up"):
                        step(app, speech, f"{key} (round {n})", key)
                        step(app, speech, f"Tab to ＜ (round {n})", "Tab")
                        step(app, speech, f"back to the list (round {n})", "shift+Tab")
                step(app, speech, "where am I (KP_Enter)", "KP_Enter")
                step(app, speech, "flat review: the top (Insert+KP_Home)", "Insert+KP_Home")
                step(app, speech, "flat review: the next line (KP_Page_Up)", "KP_Page_Up")
                step(app, speech, "flat review: the list's first line (KP_Page_Up)", "KP_Page_Up")
                step(app, speech, "flat review ends (KP_Subtract)", "KP_Subtract")
                step(app, speech, "Menu: the system menu", "Menu")
                step(app, speech, "a: the About box", "a")
                step(app, speech, "Return: OK", "Return")
                step(app, speech, "Tab to ＜", "Tab")
                step(app, speech, "Tab to ＞", "Tab")
                step(app, speech, "space on ＞: the page at 5000 loads", "space")
                for key in ("Right", "Down", "End"):
                    step(app, speech, key, key)
                step(app, speech, "Tab to ＜", "Tab")
                step(app, speech, "Tab to ＞", "Tab")
                step(app, speech, "space on ＞: the last page, at 10000, loads", "space")
                step(app, speech, "Tab to ＜", "Tab")
                step(app, speech, "Tab to ＞", "Tab")
                step(app, speech, "space on ＞ on the last page", "space")
                step(app, speech, "shift+Tab to ＜", "shift+Tab")
                step(app, speech, "space on ＜: the page at 5000", "space")
                step(app, speech, "Tab to ＜", "Tab")
                step(app, speech, "space on ＜: the first page", "space")
                step(app, speech, "Tab to ＜", "Tab")
                step(app, speech, "space on ＜ on the first page", "space")
        print(speech.transcript())
        medians = {}
        for what, times in speech.latencies().items():
            if times:
                ordered = sorted(times)
                medians[what] = ordered[len(ordered) // 2]
                print(f"{what}: {len(times)}, key to speech median {medians[what]:.0f} ms, "
                      f"lowest {ordered[0]:.0f} ms, highest {ordered[-1]:.0f} ms")
        if medians.get("Tabs"):
            print(f"moves / Tabs, medians: {medians['moves in the list'] / medians['Tabs']:.2f}")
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
