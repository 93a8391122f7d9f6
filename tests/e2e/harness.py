"""Runs the built program on a private X display and session bus, drives it from outside with
xdotool and reads it back through the accessibility bus, as a user and a screen reader would.
The display is bare, or a desktop: a window manager on it, or a Wayland compositor in its place
(VEMO_E2E_WM names one of desktops.DESKTOPS).

Run the tests with the system Python (/usr/bin/python3): pyatspi is Debian's package.
Everything this module starts is stopped by its process id, also when a check fails; every wait
is bounded.
"""

import json
import os
import re
import shutil
import signal
import stat
import subprocess
import sys
import tempfile
import time
import traceback


class _Pyatspi:
    """pyatspi, imported at its first use: the accessibility library reads the display's and the
    bus's addresses when it is imported, and a Display sets them first. Roles are compared as its
    ROLE_ constants, never as names: AT-SPI releases spell some names differently ("push button",
    "button")."""

    def __getattr__(self, name):
        import pyatspi
        return getattr(pyatspi, name)


pyatspi = _Pyatspi()

DEFAULT_TIMEOUT = 20.0
TRACE = bool(os.environ.get("VEMO_E2E_TRACE"))
T0 = time.monotonic()
SCREEN = "1024x768x24"


class E2EFailure(AssertionError):
    pass


def wait_for(what, probe, timeout=DEFAULT_TIMEOUT, interval=0.05):
    """Calls probe until it returns something true and returns that; fails after timeout."""
    started = time.monotonic()
    deadline = started + timeout
    if TRACE:
        print(f"e2e: {started - T0:7.2f} waiting for {what}", file=sys.stderr)
    last_error = None
    while True:
        try:
            value = probe()
            if value:
                return value
        except Exception as error:  # the tree changes under us while the program works
            last_error = error
        if time.monotonic() > deadline:
            detail = f" (last error: {last_error!r})" if last_error else ""
            raise E2EFailure(f"timed out after {timeout:.0f} s waiting for {what}{detail}")
        time.sleep(interval)


def wait_equal(what, probe, expected, timeout=5.0):
    """Waits until probe() returns expected, for a value that settles after the program has
    shown its other changes (the progress bar draws its last position a frame later); fails
    with the last value seen."""
    seen = []

    def matches():
        seen[:] = [probe()]
        return seen[0] == expected
    try:
        wait_for(what, matches, timeout)
    except E2EFailure:
        last = seen[0] if seen else None
        raise E2EFailure(f"{what}: expected {expected!r}, still {last!r} after {timeout:.0f} s") from None


def _die_with_parent():
    """Run in each child before it starts: the kernel ends it if this test process dies, even by
    SIGKILL, so a killed test leaves no display or bus behind."""
    import ctypes
    PR_SET_PDEATHSIG = 1
    ctypes.CDLL(None, use_errno=True).prctl(PR_SET_PDEATHSIG, signal.SIGTERM)


def _descendants(pid):
    """Process ids of pid's children, grandchildren and so on, from /proc."""
    children = {}
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/stat", "rb") as f:
                fields = f.read().rsplit(b")", 1)[1].split()
            children.setdefault(int(fields[1]), []).append(int(entry))
        except (OSError, IndexError, ValueError):
            continue
    found, todo = [], [pid]
    while todo:
        for child in children.get(todo.pop(), []):
            found.append(child)
            todo.append(child)
    return found


def _stop(process, name, grace=5.0):
    """Ends a process this module started, and whatever it started in turn, by their ids."""
    if process is None:
        return
    pids = _descendants(process.pid)
    if process.poll() is None:
        process.send_signal(signal.SIGTERM)
        try:
            process.wait(timeout=grace)
        except subprocess.TimeoutExpired:
            print(f"e2e: {name} did not end on SIGTERM, killing it", file=sys.stderr)
            process.kill()
            process.wait(timeout=grace)
    for pid in pids:
        try:
            os.kill(pid, signal.SIGTERM)
        except ProcessLookupError:
            pass


def _snapshot(root):
    """Every path under root with its kind, size and modification time."""
    seen = {}
    for directory, dirs, files in os.walk(root):
        for name in dirs + files:
            path = os.path.join(directory, name)
            st = os.lstat(path)
            seen[os.path.relpath(path, root)] = (stat.S_IFMT(st.st_mode), st.st_size, st.st_mtime_ns)
    return seen


# What the toolkit and the system libraries may leave in HOME: caches, never settings or data.
# (Mesa 25 keeps its shader cache in one database, ".cache/mesa_shader_cache_db".)
ALLOWED_IN_HOME = (".cache/fontconfig", ".cache/mesa_shader_cache", ".cache/mesa_shader_cache_db")


def _x11_socket_folder():
    """/tmp/.X11-unix, which a full system makes at boot and a container may not have: an X server
    makes it itself, but mutter will not start its XWayland without it."""
    path = "/tmp/.X11-unix"
    try:
        os.mkdir(path, 0o1777)
        os.chmod(path, 0o1777)  # beyond the umask
    except FileExistsError:
        pass


class Display:
    """A desktop (desktops.py) on a private session bus with the accessibility bus behind it, in a
    scratch directory that also holds HOME and XDG_RUNTIME_DIR. The desktop is a bare X display,
    an X display with a window manager, or a Wayland compositor."""

    def __init__(self, screen=SCREEN, wm=None):
        """wm: a desktop's name (desktops.DESKTOPS), "" for a bare display, None for what
        VEMO_E2E_WM says."""
        import desktops
        self.screen = screen
        self.wm_name = os.environ.get("VEMO_E2E_WM", "") if wm is None else wm
        self.desktop = desktops.make(self.wm_name, self)
        # The window manager, if there is one: what treats the program's windows as a desktop does.
        self.wm = self.desktop if self.desktop.window_manager else None
        self.bus = None
        self.scratch = None
        self.env = None
        self.keyboard = None  # an X desktop's keys (desktops.XTestKeyboard), once pressed

    def __enter__(self):
        try:
            self._start()
        except BaseException:
            self.close()
            raise
        return self

    def __exit__(self, *exc):
        self.close()

    def _start(self):
        self.scratch = tempfile.mkdtemp(prefix="vemo-e2e-")
        self.home = os.path.join(self.scratch, "home")
        self.runtime = os.path.join(self.scratch, "runtime")
        self.work = os.path.join(self.scratch, "work")
        for path in (self.home, self.runtime, self.work):
            os.mkdir(path, 0o700)
        self.display = None

        read_fd, write_fd = os.pipe()
        self.bus = subprocess.Popen(
            ["dbus-daemon", "--session", "--nofork", "--nopidfile", f"--print-address={write_fd}",
             f"--address=unix:dir={self.runtime}"],
            pass_fds=(write_fd,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
            env=self.services_env(), preexec_fn=_die_with_parent)
        os.close(write_fd)
        self.bus_address = self.read_line(read_fd, "the session bus address")

        self.env = self.base_env()
        self.env.update({
            "DBUS_SESSION_BUS_ADDRESS": self.bus_address,
            "QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1",
        })
        _x11_socket_folder()
        reach = self.desktop.start()
        self.display = reach.get("DISPLAY")
        self.env.update(reach)
        subprocess.run(["dbus-update-activation-environment", *(f"{k}={v}" for k, v in reach.items())],
                       env=self.env, check=True, timeout=DEFAULT_TIMEOUT, capture_output=True)
        # The accessibility library reads these when it first connects, so they must be this
        # process's own before pyatspi is imported.
        for key in ("DISPLAY", "WAYLAND_DISPLAY", "DBUS_SESSION_BUS_ADDRESS", "XDG_RUNTIME_DIR", "HOME"):
            if key in self.env:
                os.environ[key] = self.env[key]
        self.home_before = _snapshot(self.home)

    def wait_managed_probe(self, running):
        """Waits until the window manager manages a window of our own (it has WM_STATE), mapping
        it again until then."""
        title = "vemo-e2e-probe"

        def managed():
            # mutter 48 draws X11 frames in a client of its own, whose frame windows take the
            # title of the window they frame: any of the windows found may be the probe.
            out = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", f"^{title}$"],
                                 capture_output=True, text=True, env=self.env,
                                 timeout=DEFAULT_TIMEOUT).stdout.split()
            return running() and any("window state:" in subprocess.run(
                ["xprop", "-id", window, "WM_STATE"], capture_output=True, text=True, env=self.env,
                timeout=DEFAULT_TIMEOUT).stdout for window in out)

        deadline = time.monotonic() + DEFAULT_TIMEOUT
        while True:
            probe = subprocess.Popen(["xmessage", "-title", title, title], env=self.env,
                                     stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                     preexec_fn=_die_with_parent)
            try:
                wait_for(f"{self.wm_name} to manage a window", managed, timeout=1.0)
                break
            except E2EFailure:
                if time.monotonic() > deadline:
                    raise
            finally:
                _stop(probe, "xmessage")

    def services_env(self):
        """The session bus's, and so the services it starts for the session's own: a HOME of their
        own, so that what they keep there (the settings portal's dconf database, under Debian
        testing) is not taken for the program's."""
        home = os.path.join(self.scratch, "services-home")
        os.makedirs(home, 0o700, exist_ok=True)
        env = self.base_env()
        env.update({"HOME": home, "XDG_CONFIG_HOME": os.path.join(home, ".config"),
                    "XDG_CACHE_HOME": os.path.join(home, ".cache"),
                    "XDG_DATA_HOME": os.path.join(home, ".local", "share")})
        return env

    def base_env(self):
        env = {key: value for key, value in os.environ.items()
               if not key.startswith(("QT_", "XDG_", "DBUS_", "WAYLAND_", "AT_SPI"))}
        env.update({
            "HOME": self.home,
            "XDG_RUNTIME_DIR": self.runtime,
            "XDG_CONFIG_HOME": os.path.join(self.home, ".config"),
            "XDG_CACHE_HOME": os.path.join(self.home, ".cache"),
            "XDG_DATA_HOME": os.path.join(self.home, ".local", "share"),
            "LANG": "C.UTF-8",
            "LC_ALL": "C.UTF-8",
        })
        for key in ("DISPLAY", "SESSION_MANAGER"):
            env.pop(key, None)
        if self.display:
            env["DISPLAY"] = self.display
        return env

    @staticmethod
    def read_line(fd, what, timeout=DEFAULT_TIMEOUT):
        data = b""
        deadline = time.monotonic() + timeout
        try:
            os.set_blocking(fd, False)
            while not data.endswith(b"\n"):
                if time.monotonic() > deadline:
                    raise E2EFailure(f"timed out waiting for {what}")
                try:
                    chunk = os.read(fd, 256)
                except BlockingIOError:
                    time.sleep(0.02)
                    continue
                if not chunk:
                    raise E2EFailure(f"no {what}: the process ended")
                data += chunk
        finally:
            os.close(fd)
        return data.decode().strip()

    def run(self, argv):
        subprocess.run(argv, check=True, env=self.env, timeout=DEFAULT_TIMEOUT)

    def xdotool(self, *args):
        self.run(["xdotool", *args])

    def map_characters(self, text):
        """Puts the characters of text that the keyboard lacks on spare keys, before the program
        starts. xdotool would otherwise remap a key for each such character as it types it, and a
        program that reads the new map late sees the wrong key."""
        wanted = sorted({char for char in text if not char.isascii()})
        if not wanted:
            return
        keymap = os.path.join(self.scratch, "keymap.xkb")
        subprocess.run(["xkbcomp", "-xkb", self.display, keymap], check=True, env=self.env,
                       timeout=DEFAULT_TIMEOUT, capture_output=True)
        with open(keymap) as f:
            lines = f.read().splitlines()
        defined, used, symbols_end, section = [], set(), None, None
        for index, line in enumerate(lines):
            stripped = line.strip()
            if stripped.startswith("xkb_"):
                section = stripped.split()[0]
            elif line.startswith("};"):
                if section == "xkb_symbols":
                    symbols_end = index
                section = None
            elif section == "xkb_keycodes" and re.match(r"<\w+>\s*=\s*\d+;", stripped):
                defined.append(stripped.split(">")[0] + ">")
            elif section == "xkb_symbols" and re.match(r"key\s+<\w+>", stripped):
                # xkbcomp pads short names: "key  <ESC> {".
                used.add(stripped.split()[1])
        spare = [name for name in defined if name not in used]
        check(symbols_end is not None and len(spare) >= len(wanted), "spare keys for " + text)
        lines[symbols_end:symbols_end] = [f"    key {name} {{ [ U{ord(char):04X} ] }};"
                                          for name, char in zip(spare, wanted)]
        with open(keymap, "w") as f:
            f.write("\n".join(lines) + "\n")
        subprocess.run(["xkbcomp", keymap, self.display], check=True, env=self.env,
                       timeout=DEFAULT_TIMEOUT, capture_output=True)

    def written_to_home(self):
        """What appeared in or changed under HOME since the start, less the allowed caches."""
        after = _snapshot(self.home)
        changed = sorted(path for path, info in after.items() if self.home_before.get(path) != info)
        return [path for path in changed
                if not any(path == allowed or path.startswith(allowed + "/") or
                           allowed.startswith(path + "/") for allowed in ALLOWED_IN_HOME)]

    # The display's windows as the X server and the window manager see them.

    def xprop(self, window, name):
        """The value of window's property name as xprop writes it, or None if it has none."""
        where = ["-root"] if window == "root" else ["-id", str(window)]
        out = subprocess.run(["xprop", *where, "-notype", name], capture_output=True, text=True,
                             env=self.env, timeout=DEFAULT_TIMEOUT).stdout.strip()
        for separator in (" = ", ": "):
            head, found, value = out.partition(separator)
            if found and head == name:
                return None if value.strip() == "not found." else value.strip()
        return None

    def root_property(self, name):
        return self.xprop("root", name)

    def numbers(self, window, name):
        """A property that holds numbers (CARDINAL or WINDOW), as ints; [] if it is not set."""
        value = self.xprop(window, name)
        if value is None:
            return []
        return [int(n, 0) for n in re.findall(r"0x[0-9a-fA-F]+|\d+", value)]

    def atoms(self, window, name):
        value = self.xprop(window, name)
        return [] if value is None else [atom.strip() for atom in value.split(",")]

    def workarea(self):
        """The screen's available area (x, y, width, height), as the window manager says."""
        numbers = self.numbers("root", "_NET_WORKAREA")
        if len(numbers) >= 4:
            return tuple(numbers[:4])
        width, height = (int(n) for n in self.screen.split("x")[:2])
        return (0, 0, width, height)

    def geometry(self, window):
        """The window's client area on the screen (x, y, width, height)."""
        out = subprocess.run(["xwininfo", "-id", str(window)], capture_output=True, text=True,
                             env=self.env, timeout=DEFAULT_TIMEOUT, check=True).stdout
        fields = dict(re.findall(r"^\s*(Absolute upper-left X|Absolute upper-left Y|Width|Height):"
                                 r"\s*(-?\d+)", out, re.M))
        return tuple(int(fields[key]) for key in ("Absolute upper-left X", "Absolute upper-left Y",
                                                  "Width", "Height"))

    def frame(self, window):
        """The window with its frame: the client area grown by _NET_FRAME_EXTENTS, or where the
        window manager publishes none (i3), the frame window it put the window in."""
        extents = self.numbers(window, "_NET_FRAME_EXTENTS")
        if not extents:
            return self.geometry(self.x_root_child(window, self.x_stacking()))
        x, y, width, height = self.geometry(window)
        left, right, top, bottom = extents[:4]
        return (x - left, y - top, width + left + right, height + top + bottom)

    def x_toplevels(self, pid):
        """The program's mapped X windows with a title, as desktops.Toplevel, bottom to top."""
        import desktops
        out = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(pid)],
                             capture_output=True, text=True, env=self.env,
                             timeout=DEFAULT_TIMEOUT).stdout
        focus = subprocess.run(["xdotool", "getwindowfocus"], capture_output=True, text=True,
                               env=self.env, timeout=DEFAULT_TIMEOUT).stdout.strip()
        stacking = self.x_stacking()
        found = []
        for window in map(int, out.split()):
            title = self.xprop(window, "_NET_WM_NAME")
            if title is None or self.override_redirect(window):
                continue
            top = desktops.Toplevel(json.loads(title), self.geometry(window), self.frame(window),
                                    focus.isdigit() and int(focus) == window, x_id=window)
            found.append((stacking.index(self.x_root_child(window, stacking)), top))
        return [top for _, top in sorted(found, key=lambda pair: pair[0])]

    def x_stacking(self):
        """The root window's children, bottom to top."""
        out = subprocess.run(["xwininfo", "-root", "-children"], capture_output=True, text=True,
                             env=self.env, timeout=DEFAULT_TIMEOUT, check=True).stdout
        return [int(w, 16) for w in re.findall(r"^\s+(0x[0-9a-f]+)", out, re.M)][::-1]

    def x_root_child(self, window, stacking):
        """The child of the root that holds window: the window manager's frame around it."""
        while window not in stacking:
            out = subprocess.run(["xwininfo", "-children", "-id", str(window)], capture_output=True,
                                 text=True, env=self.env, timeout=DEFAULT_TIMEOUT, check=True).stdout
            window = int(re.search(r"Parent window id: (0x[0-9a-f]+)", out).group(1), 16)
        return window

    def x_screenshot(self, png):
        subprocess.run(["import", "-display", self.display, "-window", "root", png], check=True,
                       env=self.env, timeout=DEFAULT_TIMEOUT)

    def close_window(self, window):
        """Asks the window manager to close the window, as its close box does."""
        subprocess.run(["wmctrl", "-i", "-c", str(window)], check=True, env=self.env,
                       timeout=DEFAULT_TIMEOUT)

    def override_redirect(self, window):
        """Whether the window is one the window manager leaves alone, as a popup menu is."""
        out = subprocess.run(["xwininfo", "-id", str(window)], capture_output=True, text=True,
                             env=self.env, timeout=DEFAULT_TIMEOUT).stdout
        return re.search(r"Override Redirect State:\s*yes", out) is not None

    def shoot(self, box, png):
        """Saves what the screen shows in box (x, y, width, height) as png, once what was drawn
        last has settled and with the pointer out of the way."""
        subprocess.run(["xdotool", "mousemove", "0", "0"], check=True, env=self.env,
                       timeout=DEFAULT_TIMEOUT)
        time.sleep(0.5)
        x, y, width, height = box
        subprocess.run(["import", "-display", self.display, "-window", "root", "-crop",
                        f"{width}x{height}+{x}+{y}", "+repage", png], check=True, env=self.env,
                       timeout=DEFAULT_TIMEOUT)

    def x_pointer(self):
        """Where the X server has the pointer."""
        out = subprocess.run(["xdotool", "getmouselocation", "--shell"], capture_output=True, text=True,
                             env=self.env, timeout=DEFAULT_TIMEOUT).stdout
        found = dict(line.split("=", 1) for line in out.split() if "=" in line)
        return int(found.get("X", -1)), int(found.get("Y", -1))

    def pixels(self, window):
        """The window's pixels as raw RGB bytes, to compare two looks of it."""
        return subprocess.run(["import", "-display", self.display, "-window", str(window), "-depth",
                               "8", "rgb:-"], capture_output=True, env=self.env, check=True,
                              timeout=DEFAULT_TIMEOUT).stdout

    def close(self):
        if self.keyboard is not None:
            self.keyboard.close()
            self.keyboard = None
        self.desktop.stop()
        _stop(self.bus, "dbus-daemon")
        self.bus = None
        if self.scratch and os.environ.get("VEMO_E2E_KEEP") is None:
            shutil.rmtree(self.scratch, ignore_errors=True)


class App:
    """The program running on a Display, with its accessible tree."""

    def __init__(self, display, exe, args=(), env=None, title="Vemo"):
        self.display = display
        self.title = title
        self.exe = exe
        self.args = list(args)
        self.extra_env = env or {}
        # Qt reports positions to AT-SPI in device-independent pixels; the pointer moves in the
        # screen's.
        self.scale = float(self.extra_env.get("QT_SCALE_FACTOR", "1"))
        self.process = None
        self.log_path = os.path.join(display.scratch, "vemo.log")

    def __enter__(self):
        env = dict(self.display.env)
        env.update(self.extra_env)
        self.log = open(self.log_path, "wb")
        self.process = subprocess.Popen([self.exe, *self.args], env=env, cwd=self.display.work,
                                        stdout=self.log, stderr=subprocess.STDOUT,
                                        preexec_fn=_die_with_parent)
        try:
            import pyatspi  # noqa: F401 (after the Display set the environment)
            try:
                self.window = wait_for("the main window", lambda: self.find_window(self.title))
            except E2EFailure as failure:
                raise E2EFailure(f"{failure}\n{self.seen_start()}") from None
            self.main_x_window = None
            desktop = self.display.desktop
            if getattr(desktop, "chooses_platform", False):
                # The program chooses between X11 and Wayland itself: see what it chose. The
                # compositor lists its X11 windows too, and may do so before the X server has the
                # window mapped with its title: a Wayland window is one with no X window.
                desktop.native = wait_for("the main window on the screen", lambda: (
                    "x11" if self.title in self.x_windows().values() else
                    "wayland" if any(top.title == self.title and top.x_id is None
                                     for top in desktop.native_toplevels(self.process.pid))
                    else None)) == "wayland"
            if not desktop.native:
                self.main_x_window = self.x_window(self.title)
            self.main_ident = self.toplevel(self.title).ident
            if self.display.wm:
                self.activate()
        except BaseException:
            self.close()
            raise
        return self

    def __exit__(self, exc_type, exc, tb):
        if exc_type is not None and os.path.exists(self.log_path):
            print(f"e2e: the program's output:\n{self.output()}", file=sys.stderr)
        self.close()

    def close(self):
        _stop(self.process, "vemo")
        if getattr(self, "log", None):
            self.log.close()

    def output(self):
        with open(self.log_path, "rb") as f:
            return f.read().decode(errors="replace")

    def x_windows(self):
        """The program's mapped top-level windows: X window id to title."""
        out = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(self.process.pid)],
                             capture_output=True, text=True, env=self.display.env,
                             timeout=DEFAULT_TIMEOUT).stdout
        found = {}
        for window in out.split():
            title = self.display.xprop(window, "_NET_WM_NAME")
            if title is not None:
                found[int(window)] = json.loads(title)
        return found

    def toplevels(self):
        """The program's windows as the desktop shows them, bottom to top."""
        return self.display.desktop.toplevels(self.process.pid)

    def toplevel(self, title, timeout=DEFAULT_TIMEOUT):
        """The program's one window with that title, as the desktop shows it."""
        def probe():
            found = [top for top in self.toplevels() if top.title == title]
            return found[0] if len(found) == 1 else None
        return wait_for(f"the window {title!r} on the screen", probe, timeout)

    def main_toplevel(self):
        return next(top for top in self.toplevels() if top.ident == self.main_ident)

    def other_toplevel(self, timeout=DEFAULT_TIMEOUT):
        """The one window besides the main window on the screen: a dialog or a message box."""
        def probe():
            others = [top for top in self.toplevels() if top.ident != self.main_ident]
            return others[0] if len(others) == 1 else None
        return wait_for("the one window over the main window on the screen", probe, timeout)

    def keyboard_window(self):
        """Which of the program's windows has the keyboard, as the desktop says: its ident."""
        return next((top.ident for top in self.toplevels() if top.focused), None)

    def activate(self):
        """Clicks the main window's title bar, as a user does with a window that opened without the
        focus (metacity and openbox give a new Qt window none when no launcher announced it), and
        waits until it has the keyboard."""
        if self.keyboard_window() == self.main_ident:
            return
        self.display.desktop.activate(self.main_toplevel())
        wait_for("the window to have the keyboard", lambda: self.keyboard_window() == self.main_ident)

    def x_popups(self):
        """The program's popup menus on the screen, by X window id."""
        return [window for window in self.x_windows() if self.display.override_redirect(window)]

    def x_focus(self):
        """The X window that has the keyboard: where a key sent now goes."""
        out = subprocess.run(["xdotool", "getwindowfocus"], capture_output=True, text=True,
                             env=self.display.env, timeout=DEFAULT_TIMEOUT).stdout.strip()
        return int(out) if out.isdigit() else None

    def x_window(self, title, timeout=DEFAULT_TIMEOUT):
        """The X window id of the program's mapped window with that title."""
        def probe():
            ids = [window for window, name in self.x_windows().items() if name == title]
            return ids[0] if len(ids) == 1 else None
        return wait_for(f"the X window {title!r}", probe, timeout)

    # Reading through AT-SPI.

    def application(self):
        import pyatspi
        desktop = pyatspi.Registry.getDesktop(0)
        for i in range(desktop.childCount):
            app = desktop.getChildAtIndex(i)
            try:
                if app is not None and app.get_process_id() == self.process.pid:
                    return app
            except Exception:
                continue
        return None

    def windows(self):
        app = self.application()
        if app is None:
            return []
        return [app.getChildAtIndex(i) for i in range(app.childCount)]

    def find_window(self, name):
        """The showing top-level window of the program with that title."""
        for window in self.windows():
            if window is not None and window.name == name and showing(window):
                return window
        return None

    def other_window(self):
        """The one showing window besides the main window: a dialog or a message box."""
        others = [w for w in self.windows() if w is not None and w != self.window and showing(w)]
        return others[0] if len(others) == 1 else None

    def wait_other_window(self, what, timeout=DEFAULT_TIMEOUT):
        """Waits for a dialog or a message box and until it takes keys: under a window manager it
        has the focus only a moment after it shows."""
        def probe():
            window = self.other_window()
            if window is None or not find_focused(window):
                return None
            if self.display.wm and self.keyboard_window() in (None, self.main_ident):
                return None
            return window
        try:
            return wait_for(what, probe, timeout)
        except E2EFailure as failure:
            raise E2EFailure(f"{failure}\n{self.seen()}") from None

    def seen_start(self):
        """What the tests see when the main window never reaches the accessibility bus: whether
        the program runs, its X windows, and the applications the bus lists."""
        lines = [f"  the program's exit status: {self.process.poll()!r}"]
        try:
            lines.append(f"  X windows: {self.x_windows()!r}")
        except Exception as error:
            lines.append(f"  X windows: {error!r}")
        try:
            import pyatspi
            desktop = pyatspi.Registry.getDesktop(0)
            apps = [desktop.getChildAtIndex(i) for i in range(desktop.childCount)]
            lines.append(f"  on the bus: {[(a.name, a.get_process_id()) for a in apps if a is not None]!r}, "
                         f"the program {self.process.pid}")
            lines += [f"  its window {describe(w)}, showing {showing(w)}"
                      for w in self.windows() if w is not None]
        except Exception as error:
            lines.append(f"  on the bus: {error!r}")
        return "what the test sees:\n" + "\n".join(lines)

    def seen(self):
        """What the desktop and the accessibility bus show at a timeout: the windows, the one with
        the keyboard, and each accessible window's state and focused control."""
        lines = [f"  now {time.monotonic() - T0:.2f}, the program's windows "
                 f"{'Wayland' if self.display.desktop.native else 'X11'} ones, last click (at, on, "
                 f"point): {getattr(self, 'last_click', None)!r}"]
        for what, probe in (("the program's exit status", self.process.poll), ("windows", self.toplevels),
                            ("keyboard window", self.keyboard_window),
                            ("main window", lambda: self.main_ident)):
            try:
                lines.append(f"  {what}: {probe()!r}")
            except Exception as error:
                lines.append(f"  {what}: {error!r}")
        if not self.display.desktop.native:
            try:
                lines.append(f"  X focus: {self.x_focus()!r}, X windows: {self.x_windows()!r}")
            except Exception as error:
                lines.append(f"  X: {error!r}")
        try:
            for window in self.windows():
                state = sorted(str(s) for s in window.getState().getStates()) if window else []
                control = find_focused(window) if window else None
                lines.append(f"  accessible {describe(window) if window else None}: {extents(window)} "
                             f"{state}, focused {describe(control) if control else None}")
        except Exception as error:
            lines.append(f"  accessible windows: {error!r}")
        return "what the test sees:\n" + "\n".join(lines)

    def wait_only_main_window(self, timeout=DEFAULT_TIMEOUT):
        """Waits until a dialog has gone. Under a window manager also until the main window has
        the keyboard back: a key sent before that goes elsewhere."""
        try:
            wait_for("the main window alone", lambda: self.other_window() is None and
                     self.find_window(self.title) and
                     (not self.display.wm or self.keyboard_window() == self.main_ident), timeout)
        except E2EFailure as failure:
            raise E2EFailure(f"{failure}\n{self.seen()}") from None

    def wait_exit(self, timeout=DEFAULT_TIMEOUT):
        try:
            return self.process.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            raise E2EFailure(f"the program did not end within {timeout:.0f} s") from None

    # Input from outside, as the desktop takes it.

    def xdotool(self, *args):
        self.display.xdotool(*args)

    def screen_point(self, accessible):
        """Where on the screen the middle of accessible is. A native Wayland window knows nothing of
        its place on the screen, so its controls' places are its own: the desktop adds the window's."""
        x, y = center(accessible, self.scale)
        if self.display.desktop.native:
            window = accessible
            while window.parent is not None and window.parent.getRole() != pyatspi.ROLE_APPLICATION:
                window = window.parent
            # A message box has the main window's title.
            top = self.main_toplevel() if window == self.window else self.other_toplevel()
            left, top = top.client[:2]
            x, y = x + left, y + top
        return x, y

    def shown_point(self, accessible):
        """The middle of accessible once the program's idea of where its window is agrees with
        where the X server has it, as a user waits for a window to stand still before clicking in
        it: the program places its own windows, and its toolkit knows of a new place at once,
        while the server and the desktop move the window there a moment later (under load, long
        enough for a click at the new place to land beside the button)."""
        if self.display.desktop.native:
            return self.screen_point(accessible)
        seen, first = [], []

        def probe():
            window = accessible
            while window.parent is not None and window.parent.getRole() != pyatspi.ROLE_APPLICATION:
                window = window.parent
            # A message box has the main window's title.
            shown = (self.main_toplevel() if window == self.window else self.other_toplevel()).client
            before = extents(window, self.scale)
            point = center(accessible, self.scale)
            after = extents(window, self.scale)
            seen[:] = [before, after, shown, point]
            x, y, width, height = shown
            ready = before == after and all(abs(a - b) <= 1 for a, b in zip(before, shown)) and \
                x <= point[0] < x + width and y <= point[1] < y + height
            if not ready and not first:
                first[:] = seen
            return point if ready else None
        started = time.monotonic()
        try:
            point = wait_for(f"{describe(accessible)} where its window is shown", probe)
        except E2EFailure as failure:
            raise E2EFailure(f"{failure}: the window at {seen[:2]}, shown at {seen[2:3]}, "
                             f"the middle at {seen[3:]}") from None
        if TRACE or first:
            print(f"e2e: {describe(accessible)} at {point} after {time.monotonic() - started:.2f} s; "
                  f"first the window at {first[:2]}, shown at {first[2:3]}, the middle at {first[3:]}",
                  file=sys.stderr)
        return point

    def click(self, accessible):
        check(self.display.desktop.sees_windows, f"{self.display.wm_name} shows no one where its windows are")
        point = self.shown_point(accessible)
        self.point_at(point)
        self.last_click = (time.monotonic() - T0, describe(accessible), point)
        self.display.desktop.click(*point)

    def point_at(self, point):
        """Under a Wayland compositor, moves the pointer onto an X11 window of the program and waits
        until XWayland has it there, as a user's hand waits for the pointer to arrive: the compositor
        passes the pointer to a window only once it has shown the window's first frame, which under
        load comes well after the window is mapped, active and where it belongs, and a click before
        that reaches no window at all. XWayland hears of the pointer only over one of its windows;
        a few pixels aside first, so that a pointer left at the point from before proves nothing.
        sway's virtual pointer lands within a pixel of where it is sent."""
        desktop = self.display.desktop
        if desktop.native or not hasattr(desktop, "point"):
            return
        x, y = point
        for at in ((x + 3, y), (x, y)):
            def arrived():
                now = self.display.x_pointer()
                if now is not None and abs(now[0] - at[0]) <= 1 and abs(now[1] - at[1]) <= 1:
                    return True
                desktop.point(*at)
                return False
            desktop.point(*at)
            try:
                wait_for(f"the pointer at {at} over the program's window", arrived, interval=0.2)
            except E2EFailure as failure:
                raise E2EFailure(f"{failure}: XWayland has it at {self.display.x_pointer()}\n"
                                 f"{self.seen()}") from None

    def press(self, button):
        """Presses a push button as a user does: a click, or where the desktop's windows cannot be
        clicked, Tab to it and the space bar."""
        if self.display.desktop.sees_windows:
            return self.click(button)
        for _ in range(8):
            if focused(button):
                break
            self.key("Tab")
            try:
                wait_for(f"the focus on {describe(button)}", lambda: focused(button), 0.5)
            except E2EFailure:
                pass
        check(focused(button), f"Tab does not reach {describe(button)}")
        self.key("space")

    def key(self, *keys):
        self.display.desktop.key(*keys)

    def type_into(self, box, text, attempts=3):
        """Types text into the focused box and reads it back; the X keyboard can drop a character
        that it has to remap, so a wrong result is cleared and typed again."""
        for _ in range(attempts):
            self.type(text)
            try:
                wait_for("the typed text", lambda: text_of(box) == text, timeout=2.0)
                return
            except E2EFailure:
                print(f"e2e: typed {text!r}, the box shows {text_of(box)!r}; again", file=sys.stderr)
                self.key("ctrl+a", "BackSpace")
        raise E2EFailure(f"could not type {text!r}: the box shows {text_of(box)!r}")

    def type(self, text):
        if not isinstance(self.display.desktop, __import__("desktops").XDesktop):
            self.display.desktop.type(text)
            return
        # Characters that are not on the keyboard map are typed by remapping a spare key for each;
        # the program has to see each new map before the next key comes, so those go slowly.
        run = ""
        for char in text + "\0":
            if char != "\0" and char.isascii():
                run += char
                continue
            if run:
                self.xdotool("type", "--delay", "10", "--", run)
                run = ""
            if char != "\0":
                self.xdotool("type", "--", char)
                time.sleep(0.15)


class RecordingHandler:
    """An xdg-open of our own in place of the desktop's, first on the program's PATH: it records
    every page it is handed, one line a call, and shows nothing."""

    def __init__(self, display):
        folder = tempfile.mkdtemp(prefix="handler-", dir=display.scratch)
        self.log = os.path.join(folder, "opened")
        script = os.path.join(folder, "xdg-open")
        with open(script, "w") as f:
            f.write(f'#!/bin/sh\nprintf "%s\\n" "$*" >> "{self.log}"\n')
        os.chmod(script, 0o755)
        self.env = {"PATH": folder + os.pathsep + display.env.get("PATH", "/usr/bin:/bin")}

    def opened(self):
        """The local paths it was handed so far, in order."""
        import urllib.parse
        if not os.path.exists(self.log):
            return []
        with open(self.log) as f:
            urls = f.read().splitlines()
        return [urllib.parse.unquote(urllib.parse.urlparse(url).path) if url.startswith("file:")
                else url for url in urls]


class EventLog:
    """What the program reports on the accessibility bus while a test drives it: selection and
    focus changes, as a screen reader hears them. Each event is kept as (type, role, name,
    detail1, focused), the last being whether its source had the focused state when the event
    was taken in, which is when a screen reader looks."""

    TYPES = ("object:state-changed:selected", "object:state-changed:focused", "focus:",
             "window:activate", "window:deactivate")

    def __init__(self, extra=()):
        """extra: more event types to take in, such as "object:text-changed"."""
        import pyatspi
        from gi.repository import GLib
        self._context = GLib.MainContext.default()
        self.events = []
        self._types = self.TYPES + tuple(extra)
        pyatspi.Registry.registerEventListener(self._record, *self._types)

    def _record(self, event):
        try:
            self.events.append((event.type, event.source.getRole(), event.source.name,
                                event.detail1, focused(event.source)))
        except Exception:  # the source can be gone by the time we look at it
            pass

    def pump(self):
        while self._context.iteration(False):
            pass

    def clear(self):
        self.pump()
        self.events.clear()

    def wait(self, what, predicate, timeout=DEFAULT_TIMEOUT):
        def probe():
            self.pump()
            return [e for e in self.events if predicate(e)]
        return wait_for(what, probe, timeout)

    def close(self):
        import pyatspi
        pyatspi.Registry.deregisterEventListener(self._record, *self._types)


# Accessible objects.

def showing(accessible):
    import pyatspi
    return accessible.getState().contains(pyatspi.STATE_SHOWING)


def focused(accessible):
    import pyatspi
    return accessible.getState().contains(pyatspi.STATE_FOCUSED)


def extents(accessible, scale=1.0):
    """Where the accessible lies on the screen (x, y, width, height), in the screen's pixels."""
    import pyatspi
    box = accessible.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
    return tuple(round(value * scale) for value in (box.x, box.y, box.width, box.height))


def center(accessible, scale=1.0):
    x, y, width, height = extents(accessible, scale)
    if width <= 0 or height <= 0:
        raise E2EFailure(f"{describe(accessible)} has no area on the screen")
    return x + width // 2, y + height // 2


def _container(node):
    """A list or a table: its items are read by index, never walked (a folder's may be thousands)."""
    return node.getRole() in (pyatspi.ROLE_LIST, pyatspi.ROLE_TABLE, pyatspi.ROLE_TREE_TABLE,
                              pyatspi.ROLE_TREE)


def describe(accessible):
    return f"{accessible.getRoleName()} {accessible.name!r}"


def all_nodes(root, max_depth=8):
    """root and everything below it, breadth first, down to max_depth levels; not the items of a
    list or table, which may be thousands (a file dialog's folder)."""
    todo = [(root, 0)]
    while todo:
        node, depth = todo.pop(0)
        yield node
        if depth < max_depth and not _container(node):
            todo.extend((node.getChildAtIndex(i), depth + 1) for i in range(node.childCount))


def find(root, role=None, name=None, max_depth=6, description=None):
    """The first descendant with that role (a pyatspi.ROLE_ constant), accessible name and
    description. Lists are not entered: their items are read by index, as reading thousands is
    slow."""
    todo = [(root, 0)]
    while todo:
        node, depth = todo.pop(0)
        if node is not root and (role is None or node.getRole() == role) and \
                (name is None or node.name == name) and \
                (description is None or node.description == description):
            return node
        if depth < max_depth and not _container(node):
            todo.extend((node.getChildAtIndex(i), depth + 1) for i in range(node.childCount))
    return None


def require(root, role=None, name=None, description=None):
    return wait_for(f"{role or 'control'} {name or description!r}",
                    lambda: find(root, role, name, description=description), timeout=5.0)


def selected(accessible):
    import pyatspi
    return accessible.getState().contains(pyatspi.STATE_SELECTED)


def value_of(accessible):
    return accessible.queryValue().currentValue


def text_of(accessible):
    """The text a screen reader reads from a box or a label."""
    try:
        text = accessible.queryText()
    except NotImplementedError:
        return accessible.name
    return text.getText(0, text.characterCount)


def check(condition, message):
    if not condition:
        raise E2EFailure(message)


def check_equal(actual, expected, what):
    if actual != expected:
        raise E2EFailure(f"{what}: expected {expected!r}, got {actual!r}")


def main(test):
    """Runs test(exe, *more) with the executable and any further arguments from the command line;
    prints the failure and exits 1."""
    if len(sys.argv) < 2:
        print(f"usage: {sys.argv[0]} PATH-TO-VEMO [MORE...]", file=sys.stderr)
        sys.exit(2)
    exe = os.path.abspath(sys.argv[1])
    started = time.monotonic()

    def interrupted(number, frame):
        raise E2EFailure(f"stopped by signal {number}")
    # A test runner that gives up sends SIGTERM: unwind, so everything started is stopped.
    signal.signal(signal.SIGTERM, interrupted)
    try:
        test(exe, *sys.argv[2:])
    except Exception:
        traceback.print_exc()
        sys.exit(1)
    print(f"{os.path.basename(sys.argv[0])}: passed in {time.monotonic() - started:.1f} s")


class Vemo(App):
    """The viewer's window, its controls by the names a screen reader hears, and a user's moves."""

    SELECT_FILE = "ﾌｧｲﾙを選択"

    def __enter__(self):
        super().__enter__()
        try:
            window = self.window
            self.select_button = require(window, pyatspi.ROLE_PUSH_BUTTON, self.SELECT_FILE)
            self.prev_button = require(window, pyatspi.ROLE_PUSH_BUTTON, PREV_NAME)
            self.next_button = require(window, pyatspi.ROLE_PUSH_BUTTON, NEXT_NAME)
            # A list box reads as a table of one column, an item a row.
            self.list = require(window, pyatspi.ROLE_TABLE, "Dump")
            self.address = require(window, name="Address")
            self.chars = require(window, name="Character")
            self.path_label = require(window, pyatspi.ROLE_LABEL, description="Path")
            self.last_address = require(window, pyatspi.ROLE_LABEL, description="Last address")
            self.progress = require(window, pyatspi.ROLE_PROGRESS_BAR, "Progress")
        except BaseException:
            self.close()
            raise
        return self

    def item(self, index):
        return self.list.getChildAtIndex(index)

    def item_count(self):
        """The rows of the list's table: it counts no children, its items are its cells."""
        return self.list.queryTable().nRows

    def readout(self):
        """What the address box and the excerpt box show."""
        return text_of(self.address), text_of(self.chars)

    def wait_readout(self, address, excerpt=None, timeout=DEFAULT_TIMEOUT):
        def probe():
            shown = self.readout()
            return shown[0] == address and (excerpt is None or shown[1] == excerpt)
        try:
            wait_for(f"the readout {address!r}", probe, timeout)
        except E2EFailure:
            raise E2EFailure(f"expected the readout {(address, excerpt)!r}, "
                             f"the window shows {self.readout()!r}") from None

    def labels(self):
        """Labels 1000 and 1011: a screen reader reads them by the text they show; their
        description says what that is."""
        return self.path_label.name, self.last_address.name

    def wait_labels(self, path, last_address, timeout=DEFAULT_TIMEOUT):
        try:
            wait_for(f"the labels {path!r} and {last_address!r}",
                     lambda: self.labels() == (path, last_address), timeout)
        except E2EFailure:
            raise E2EFailure(f"expected the labels {(path, last_address)!r}, "
                             f"the window shows {self.labels()!r}") from None

    def choose(self, path):
        """Presses the select button, types the path into the file dialog and accepts it."""
        self.press(self.select_button)
        dialog = self.wait_other_window("the file dialog")
        self.type_into(wait_for("the file dialog's focus", lambda: find_focused(dialog), timeout=5.0),
                       path)
        self.key("Return")
        self.wait_only_main_window()
        return dialog

    def no_file_state(self):
        return (self.item_count(), self.readout(), self.labels(), value_of(self.progress)) == \
            (0, ("", ""), ("", ""), 0)


def item_name(byte, address):
    """What a screen reader reads for a list item: the byte as listed, its address as the address
    box shows it and, for a printable byte, its character."""
    name = f"{byte:02x}, address {address:x}"
    if 0x20 < byte < 0x7F:
        name += f", character {chr(byte)}"
    return name


# The paging buttons' texts are signs; a screen reader hears what they do.
PREV_NAME = "Previous page"
NEXT_NAME = "Next page"


def find_focused(root, max_depth=8):
    todo = [(root, 0)]
    while todo:
        node, depth = todo.pop(0)
        if focused(node):
            return node
        if depth < max_depth and not _container(node):
            todo.extend((node.getChildAtIndex(i), depth + 1) for i in range(node.childCount))
    return None
