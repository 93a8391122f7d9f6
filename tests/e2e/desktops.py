"""The desktops the end-to-end tests run the program on, each described once: how it starts headless
on the test's own session, how keys and clicks reach the window that has the focus, and how the
program's windows are seen from outside (their place, size, stacking and focus, and a screenshot).

A desktop is a bare X display, an X display with a window manager, or a Wayland compositor, whose
programs are X11 clients (through its XWayland) unless the run asks for native Wayland windows
("_native" after its name). Everything started here is stopped by its process id; every wait is
bounded.
"""

import json
import os
import re
import shutil
import socket
import struct
import subprocess
import tempfile
import time

import harness as h

SCREEN = (1024, 768)
# The desktop entry's name, the app id of the program's windows.
APP_ID = "local.vemo.viewer"


class Toplevel:
    """One of the program's windows as the desktop shows it: its title, its client area and its
    frame (x, y, width, height) in screen pixels, whether it has the keyboard, and an X window id
    when it is an X11 window. Lists of them go from the bottom of the stacking order to the top."""

    def __init__(self, title, client, frame=None, focused=False, x_id=None, app_id=None, ident=None):
        self.title = title
        # What tells it from the program's other windows, which may have the same title.
        self.ident = x_id if ident is None else ident
        self.client = tuple(client)
        self.frame = tuple(frame or client)
        self.focused = focused
        self.x_id = x_id
        self.app_id = app_id

    def __repr__(self):
        return f"Toplevel({self.title!r}, client={self.client}, frame={self.frame}, focused={self.focused})"


class Desktop:
    """What every desktop offers a test. The program's windows are X11 windows unless native is
    set; X11 windows are read through the X server, whoever manages them."""

    native = False       # the program's windows are Wayland surfaces
    window_manager = True
    # Whether a dialog stays over its owner when the user clicks the owner (sway raises the owner,
    # and ignores a program's request to raise the dialog again).
    keeps_dialog_above = True
    # Whether a program can place its own windows on the screen.
    places_windows = True
    # Whether the test knows where the program's windows are on the screen and how they stack, and
    # so can click them (mutter tells no one without GNOME Shell).
    sees_windows = True
    # Whether the compositor leaves the windows' frames to the program (mutter offers no
    # server-side decorations), which then draws its fixed-size windows' captions itself.
    program_frames = False
    # Whether a window can be activated by a click on its frame (bare X has no frame).
    name = ""

    def __init__(self, session):
        self.session = session
        self.processes = []

    # Starting and stopping.

    def start(self):
        """Starts the desktop and returns what the program's environment needs to reach it."""
        raise NotImplementedError

    def stop(self):
        for process, name in reversed(self.processes):
            h._stop(process, name)
        self.processes.clear()

    def spawn(self, name, argv, env, log=True, preexec_fn=h._die_with_parent, **kwargs):
        path = os.path.join(self.session.scratch, f"{name}.log")
        out = open(path, "ab") if log else subprocess.DEVNULL
        process = subprocess.Popen(argv, env=env, stdout=out, stderr=subprocess.STDOUT,
                                   preexec_fn=preexec_fn, **kwargs)
        if log:
            out.close()
        self.processes.append((process, name))
        return process

    def check_running(self):
        for process, name in self.processes:
            if process.poll() is not None:
                path = os.path.join(self.session.scratch, f"{name}.log")
                text = open(path, "rb").read().decode(errors="replace") if os.path.exists(path) else ""
                raise h.E2EFailure(f"{name} ended with status {process.returncode}:\n{text[-4000:]}")
        return True

    # Input, as a user gives it: to the window the desktop gave the keyboard, and at a point on the
    # screen. Keys are named as xdotool names them ("Return", "alt+F4", "shift+F10").

    def key(self, *keys):
        raise NotImplementedError

    def type(self, text):
        raise NotImplementedError

    def click(self, x, y):
        raise NotImplementedError

    # What the desktop shows.

    def toplevels(self, pid):
        """The program's mapped windows, bottom to top."""
        return self.session.x_toplevels(pid)

    def screenshot(self, png):
        self.session.x_screenshot(png)

    def activate(self, toplevel):
        """Gives the window the keyboard as a user would: a click on its title bar."""
        x, y, width, _ = toplevel.frame
        top = toplevel.client[1] - toplevel.frame[1]
        self.click(x + width // 2, y + max(top // 2, 1))

    def close(self, toplevel):
        """The desktop's close action for the window (its close box)."""
        self.session.run(["wmctrl", "-i", "-c", str(toplevel.x_id)])


class XDesktop(Desktop):
    """Xvfb, and on it the window manager that command starts (none for a bare display). Input goes
    through the X server's test extension."""

    command = None

    def start(self):
        read_fd, write_fd = os.pipe()
        width, height = SCREEN
        xvfb = self.spawn("Xvfb", ["Xvfb", "-displayfd", str(write_fd), "-screen", "0",
                                   f"{width}x{height}x24", "-nolisten", "tcp", "-noreset"],
                          self.session.base_env(), log=False, pass_fds=(write_fd,))
        os.close(write_fd)
        del xvfb
        env = {"DISPLAY": ":" + self.session.read_line(read_fd, "Xvfb's display number")}
        self.session.env.update(env)
        if self.command:
            self.start_window_manager()
        return env

    def wm_env(self):
        """The window manager's environment: a HOME of its own, so what it keeps there is not taken
        for the program's."""
        home = os.path.join(self.session.scratch, "wm-home")
        os.makedirs(home, 0o700, exist_ok=True)
        env = dict(self.session.env)
        env.update({
            "HOME": home,
            "XDG_CONFIG_HOME": os.path.join(home, ".config"),
            "XDG_CACHE_HOME": os.path.join(home, ".cache"),
            "XDG_DATA_HOME": os.path.join(home, ".local", "share"),
            "GSETTINGS_BACKEND": "memory",
        })
        return env, home

    def start_window_manager(self):
        env, home = self.wm_env()
        self.prepare(env, home)
        self.spawn(self.name, self.command, env, cwd=home)
        # A window manager announces itself before it handles new windows, and openbox never
        # frames a window mapped in between: wait until it has managed a probe window of our own.
        h.wait_for(f"{self.name} to start", lambda: self.check_running() and
                   self.session.root_property("_NET_SUPPORTING_WM_CHECK") is not None)
        self.session.wait_managed_probe(self.check_running)

    def prepare(self, env, home):
        """What the window manager needs before it starts."""

    def key(self, *keys):
        if self.session.keyboard is None:
            self.session.keyboard = XTestKeyboard(self.session.env["DISPLAY"])
        for chord in keys:
            self.session.keyboard.press(chord)
            time.sleep(0.03)

    def type(self, text):
        self.session.xdotool("type", "--delay", "10", "--", text)

    def click(self, x, y):
        # No --sync: it waits for the pointer to move, forever when it is already there.
        self.session.xdotool("mousemove", str(x), str(y), "click", "1")


class XTestKeyboard:
    """Key chords ("shift+F10") through the X server's test extension, each key by its first key
    code: the xdotool of Debian testing, given Shift+F10, holds Alt down too, since it finds F10 at a
    level of the key that asks for Alt."""

    MODIFIERS = {"shift": "Shift_L", "ctrl": "Control_L", "alt": "Alt_L", "super": "Super_L"}

    def __init__(self, display):
        import ctypes
        import ctypes.util
        self.c = ctypes
        self.x11 = ctypes.CDLL(ctypes.util.find_library("X11"))
        self.xtst = ctypes.CDLL(ctypes.util.find_library("Xtst"))
        self.x11.XOpenDisplay.restype = ctypes.c_void_p
        self.x11.XOpenDisplay.argtypes = [ctypes.c_char_p]
        self.x11.XStringToKeysym.restype = ctypes.c_ulong
        self.x11.XStringToKeysym.argtypes = [ctypes.c_char_p]
        self.x11.XKeysymToKeycode.restype = ctypes.c_ubyte
        self.x11.XKeysymToKeycode.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
        self.x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
        self.x11.XCloseDisplay.argtypes = [ctypes.c_void_p]
        self.xtst.XTestFakeKeyEvent.argtypes = [ctypes.c_void_p, ctypes.c_uint, ctypes.c_int, ctypes.c_ulong]
        self.display = self.x11.XOpenDisplay(display.encode())
        if not self.display:
            raise h.E2EFailure(f"cannot open the X display {display} to press keys")

    def code(self, name):
        keysym = self.x11.XStringToKeysym(self.MODIFIERS.get(name.lower(), name).encode())
        code = self.x11.XKeysymToKeycode(self.display, keysym) if keysym else 0
        if not code:
            raise h.E2EFailure(f"no key on the keyboard for {name!r}")
        return code

    def press(self, chord):
        codes = [self.code(name) for name in chord.split("+")]
        for code in codes:
            self.xtst.XTestFakeKeyEvent(self.display, code, 1, 0)
        for code in reversed(codes):
            self.xtst.XTestFakeKeyEvent(self.display, code, 0, 0)
        self.x11.XSync(self.display, 0)

    def close(self):
        if self.display:
            self.x11.XCloseDisplay(self.display)
            self.display = None


class Bare(XDesktop):
    name = ""
    window_manager = False

    def activate(self, toplevel):
        pass


class Metacity(XDesktop):
    name = "metacity"
    command = ["metacity", "--sm-disable"]


class Openbox(XDesktop):
    name = "openbox"
    command = ["openbox", "--sm-disable"]


class Xfwm4(XDesktop):
    name = "xfwm4"
    command = ["xfwm4", "--sm-client-disable"]

    def prepare(self, env, home):
        # Its settings daemon, started by the bus, would keep its files in the program's HOME.
        self.spawn("xfconfd", ["/usr/lib/x86_64-linux-gnu/xfce4/xfconf/xfconfd"], env, cwd=home)
        h.wait_for("xfconfd on the bus", lambda: self.check_running() and subprocess.run(
            ["gdbus", "call", "--session", "--dest", "org.freedesktop.DBus", "--object-path",
             "/org/freedesktop/DBus", "--method", "org.freedesktop.DBus.NameHasOwner",
             "org.xfce.Xfconf"], capture_output=True, text=True, env=env,
            timeout=h.DEFAULT_TIMEOUT).stdout.strip() == "(true,)")


class MutterX11(XDesktop):
    name = "mutter_x11"
    command = ["mutter", "--x11", "--sm-disable", "--replace"]


class KWinX11(XDesktop):
    name = "kwin_x11"
    command = ["kwin_x11"]

    def prepare(self, env, home):
        # KWin's shortcut daemon is started through the bus, and aborts without the display; it
        # keeps its settings with the window manager's, not in the program's HOME.
        subprocess.run(["dbus-update-activation-environment", f"DISPLAY={env['DISPLAY']}",
                        f"XDG_CONFIG_HOME={env['XDG_CONFIG_HOME']}"],
                       env=env, check=True, timeout=h.DEFAULT_TIMEOUT, capture_output=True)
        env["KDE_FULL_SESSION"] = ""


class I3(XDesktop):
    name = "i3"
    command = ["i3"]

    def prepare(self, env, home):
        config = os.path.join(home, "i3.config")
        self.socket = os.path.join(home, "i3-ipc.sock")
        with open(config, "w") as f:
            # Alt is its modifier; it binds no key of its own, so Alt+F4 reaches the program.
            f.write(f"font pango:monospace 8\nfloating_modifier Mod1\nipc-socket {self.socket}\n")
        self.command = ["i3", "-c", config]

    def close(self, toplevel):
        # What its default configuration binds to Mod+Shift+q.
        self.session.run(["i3-msg", "-q", "-s", self.socket, f"[id={toplevel.x_id}] kill"])


class WaylandDesktop(Desktop):
    """A Wayland compositor started headless with a 1024 x 768 output, and its XWayland. The
    program's windows are X11 windows unless native, when QT_QPA_PLATFORM asks for Wayland."""

    def __init__(self, session, native=False):
        super().__init__(session)
        self.native = native
        # Wayland lets no program place its windows.
        self.places_windows = not native
        # Unless asked for native windows, the program picks X11 or Wayland as it starts.
        self.chooses_platform = not native

    def program_env(self, reach):
        display, wayland_display, xauthority = reach
        env = {"WAYLAND_DISPLAY": wayland_display, "XDG_SESSION_TYPE": "wayland"}
        if display:
            env["DISPLAY"] = display
        if xauthority:
            env["XAUTHORITY"] = xauthority
        if self.native:
            env["QT_QPA_PLATFORM"] = "wayland"
        self.session.env.update(env)
        # What the bus starts for the session (the accessibility bus) reaches the same desktop.
        subprocess.run(["dbus-update-activation-environment", *(f"{k}={v}" for k, v in env.items())],
                       env=self.session.env, check=True, timeout=h.DEFAULT_TIMEOUT, capture_output=True)
        return env

    def report_env(self, before=""):
        """A command for the compositor to start in its session, which writes the DISPLAY,
        WAYLAND_DISPLAY and XAUTHORITY that the compositor gives its programs into a file, and the
        file."""
        folder = os.path.join(self.session.scratch, "reports")
        os.makedirs(folder, 0o733, exist_ok=True)
        os.chmod(folder, 0o733)  # whatever the umask: a compositor may run as another user
        path = os.path.join(folder, f"{self.name}.env")
        command = (f'{before}printf "%s\\n%s\\n%s\\n" "$DISPLAY" "$WAYLAND_DISPLAY" "$XAUTHORITY" > {path}.part'
                   f' && mv {path}.part {path} && exec sleep 3600')
        # A script of its own, as KWin starts each of its arguments as a program.
        script = os.path.join(folder, f"{self.name}-session.sh")
        with open(script, "w") as f:
            f.write(f"#!/bin/sh\n{command}\n")
        os.chmod(script, 0o755)
        return [script], path

    def read_env(self, path):
        h.wait_for(f"{self.name} to start its session", lambda: self.check_running() and
                   os.path.exists(path), timeout=30.0)
        with open(path) as f:
            return (f.read().split("\n") + ["", "", ""])[:3]

    def toplevels(self, pid):
        if self.native:
            return self.native_toplevels(pid)
        # X11 windows as the program can know them (XWayland says nothing of the compositor's
        # frames), stacked and focused as the compositor has them: XWayland's own order and focus
        # need not follow.
        tops = self.session.x_toplevels(pid)
        try:
            natives = self.native_toplevels(pid)
        except NotImplementedError:
            return tops
        shown = {top.x_id: (index, top.focused) for index, top in enumerate(natives) if top.x_id}
        placed = {getattr(top, "x_place", None): (index, top.focused) for index, top in enumerate(natives)
                  if not top.x_id}

        def seen(top):
            return shown.get(top.x_id) or placed.get((top.title, tuple(top.client)), (-1, False))
        for top in tops:
            top.focused = seen(top)[1]
        return sorted(tops, key=lambda top: seen(top)[0])

    def native_toplevels(self, pid):
        """The program's windows as the compositor has them, X11 ones with their X id."""
        raise NotImplementedError


# The Linux input event codes of the keys the tests press, and of the characters they type on a US
# keyboard (with Shift for the second set).
KEY_CODES = {
    "Escape": 1, "BackSpace": 14, "Tab": 15, "Return": 28, "ctrl": 29, "shift": 42, "alt": 56,
    "space": 57, "Home": 102, "Up": 103, "Prior": 104, "Left": 105, "Right": 106, "End": 107,
    "Down": 108, "Next": 109, "Delete": 111, "Menu": 127, "super": 125,
    **{f"F{n}": 58 + n for n in range(1, 11)}, "F11": 87, "F12": 88,
}
_ROWS = [("1234567890-=", 2), ("qwertyuiop[]", 16), ("asdfghjkl;'`", 30), ("\\zxcvbnm,./", 43)]
_SHIFTED = [("!@#$%^&*()_+", 2), ("QWERTYUIOP{}", 16), ('ASDFGHJKL:"~', 30), ("|ZXCVBNM<>?", 43)]
CHAR_CODES = {" ": (57, False)}
for _chars, _first in _ROWS:
    CHAR_CODES.update({c: (_first + i, False) for i, c in enumerate(_chars)})
for _chars, _first in _SHIFTED:
    CHAR_CODES.update({c: (_first + i, True) for i, c in enumerate(_chars)})


# The keyboard of a virtual keyboard: a US one, as the key codes above.
KEYMAP = """xkb_keymap {
    xkb_keycodes { include "evdev+aliases(qwerty)" };
    xkb_types { include "complete" };
    xkb_compat { include "complete" };
    xkb_symbols { include "pc+us+inet(evdev)" };
};
"""


def key_presses(keys, char_codes=CHAR_CODES):
    """xdotool's key names ("alt+F4", "a") as lists of input event codes, modifiers first."""
    chords = []
    for combo in keys:
        codes = []
        for part in combo.split("+"):
            if part in KEY_CODES:
                codes.append(KEY_CODES[part])
            elif part in char_codes:
                code, shift = char_codes[part]
                codes += [KEY_CODES["shift"], code] if shift else [code]
            else:
                raise h.E2EFailure(f"no key code for {part!r}")
        chords.append(codes)
    return chords


def text_presses(text):
    chords = []
    for char in text:
        if char not in CHAR_CODES:
            raise h.E2EFailure(f"cannot type {char!r} on this desktop")
        code, shift = CHAR_CODES[char]
        chords.append([KEY_CODES["shift"], code] if shift else [code])
    return chords


class WaylandClient:
    """Just enough of the Wayland wire protocol to bind globals and send them requests that need no
    answer: KWin's fake input, and wlroots' virtual keyboard and pointer."""

    def __init__(self, path):
        self.sock = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        self.sock.settimeout(h.DEFAULT_TIMEOUT)
        self.sock.connect(path)
        self.next_id = 2
        self.globals = {}
        registry = self.new_id()
        self.send(1, 1, struct.pack("<I", registry))  # wl_display.get_registry
        self.roundtrip(registry)

    def new_id(self):
        self.next_id += 1
        return self.next_id - 1

    def send(self, obj, opcode, payload, fd=None):
        data = struct.pack("<II", obj, ((8 + len(payload)) << 16) | opcode) + payload
        if fd is None:
            self.sock.sendall(data)
        else:
            self.sock.sendmsg([data], [(socket.SOL_SOCKET, socket.SCM_RIGHTS, struct.pack("i", fd))])

    @staticmethod
    def string(text):
        data = text.encode() + b"\0"
        return struct.pack("<I", len(data)) + data + b"\0" * (-len(data) % 4)

    def roundtrip(self, registry):
        callback = self.new_id()
        self.send(1, 0, struct.pack("<I", callback))  # wl_display.sync
        buffer = b""
        while True:
            while len(buffer) < 8 or len(buffer) < struct.unpack_from("<I", buffer, 4)[0] >> 16:
                chunk = self.sock.recv(65536)
                if not chunk:
                    raise h.E2EFailure("the compositor closed the connection")
                buffer += chunk
            obj, word = struct.unpack_from("<II", buffer)
            size, opcode = word >> 16, word & 0xFFFF
            body, buffer = buffer[8:size], buffer[size:]
            if obj == 1 and opcode == 0:
                raise h.E2EFailure(f"Wayland error: {body!r}")
            if obj == registry and opcode == 0:  # wl_registry.global
                name, length = struct.unpack_from("<II", body)
                interface = body[8:8 + length - 1].decode()
                version = struct.unpack_from("<I", body, 8 + length + (-length % 4))[0]
                self.globals[interface] = (name, version)
            if obj == callback:
                self.registry = registry
                return

    def bind(self, interface, version):
        if interface not in self.globals:
            raise h.E2EFailure(f"the compositor offers no {interface}")
        name, offered = self.globals[interface]
        obj = self.new_id()
        self.send(self.registry, 0, struct.pack("<I", name) + self.string(interface) +
                  struct.pack("<II", min(version, offered), obj))
        return obj

    def close(self):
        self.sock.close()


def fixed(value):
    return struct.pack("<i", int(round(value * 256)))


class KWinWayland(WaylandDesktop):
    """KWin's Wayland session, on its virtual output, with XWayland. Keys and the pointer go
    through its fake input protocol; the windows are read by a KWin script."""

    name = "kwin_wayland"

    def start(self):
        # The installed program carries a file capability, which a container refuses to exec; a
        # copy has none. KWin's platform plugin serves only a program of that name.
        folder = os.path.join(self.session.scratch, "kwin")
        os.mkdir(folder)
        binary = os.path.join(folder, "kwin_wayland")
        shutil.copy("/usr/bin/kwin_wayland", binary)
        env = dict(self.session.env)
        env.update({"KWIN_WAYLAND_NO_PERMISSION_CHECKS": "1", "KWIN_XKB_DEFAULT_KEYMAP": "1",
                    "QT_LOGGING_RULES": "kwin_scripting=true", "GSETTINGS_BACKEND": "memory",
                    "XDG_CONFIG_HOME": os.path.join(folder, "config"),
                    "XDG_CACHE_HOME": os.path.join(folder, "cache"), "HOME": folder})
        env.pop("DISPLAY", None)
        self.socket_name = f"vemo-e2e-{os.getpid()}-kwin"
        report, path = self.report_env()
        self.spawn(self.name, [binary, "--virtual", "--xwayland", "--socket", self.socket_name,
                               "--width", str(SCREEN[0]), "--height", str(SCREEN[1]),
                               "--no-lockscreen", "--no-global-shortcuts", *report], env)
        reach = self.read_env(path)
        reach[1] = reach[1] or self.socket_name
        self.log = os.path.join(self.session.scratch, f"{self.name}.log")
        self.wayland_path = os.path.join(self.session.runtime, reach[1])
        self.input = WaylandClient(self.wayland_path)
        self.fake = self.input.bind("org_kde_kwin_fake_input", 4)
        self.input.send(self.fake, 0, self.input.string("vemo e2e") + self.input.string("tests"))
        return self.program_env(reach)

    def stop(self):
        if getattr(self, "input", None):
            self.input.close()
        super().stop()

    def press(self, chords, delay=0.03):
        for codes in chords:
            for code in codes:
                self.input.send(self.fake, 10, struct.pack("<II", code, 1))
            # A key released in the same moment as pressed is sometimes lost when the machine is
            # busy: a character went missing from a typed path.
            time.sleep(0.005)
            for code in reversed(codes):
                self.input.send(self.fake, 10, struct.pack("<II", code, 0))
            time.sleep(delay)

    def key(self, *keys):
        self.press(key_presses(keys))

    def type(self, text):
        self.press(text_presses(text), 0.02)

    def point(self, x, y):
        self.input.send(self.fake, 9, fixed(x) + fixed(y))

    def click(self, x, y):
        self.point(x, y)
        time.sleep(0.05)
        self.input.send(self.fake, 2, struct.pack("<II", 0x110, 1))
        self.input.send(self.fake, 2, struct.pack("<II", 0x110, 0))
        time.sleep(0.05)

    def script(self, body, answer=True):
        """Runs a KWin script whose body returns what JSON can hold, and returns that, unless
        answer is false. WINDOWS in the body stands for the list of windows."""
        # KWin 6 lists its windows with windowList(), KWin 5 with clientList().
        body = body.replace("WINDOWS", "(workspace.windowList ? workspace.windowList() : workspace.clientList())")
        marker = f"vemo-e2e-{time.monotonic_ns()}"
        path = os.path.join(self.session.scratch, f"{marker}.js")
        with open(path, "w") as f:
            f.write(f'print("{marker} " + JSON.stringify((function() {{ {body} }})()));\n')
        before = os.path.getsize(self.log)
        script_id = self.dbus("/Scripting", "org.kde.kwin.Scripting.loadScript", path, marker)
        # KWin 5 keeps a loaded script at /ID, KWin 6 at /Scripting/ScriptID.
        try:
            self.dbus(f"/Scripting/Script{script_id}", "org.kde.kwin.Script.run")
        except h.E2EFailure as kwin6:
            if "UnknownObject" not in str(kwin6):
                raise
            self.dbus(f"/{script_id}", "org.kde.kwin.Script.run")

        def printed():
            with open(self.log, "rb") as f:
                f.seek(before)
                for line in f.read().decode(errors="replace").splitlines():
                    if marker + " " in line:
                        return json.loads(line.split(marker + " ", 1)[1].rstrip('"'))
            return None
        try:
            return h.wait_for("the KWin script's answer", printed, timeout=5.0) if answer else None
        finally:
            self.dbus("/Scripting", "org.kde.kwin.Scripting.unloadScript", marker)

    def dbus(self, path, method, *args):
        done = subprocess.run(["gdbus", "call", "--session", "--dest", "org.kde.KWin",
                               "--object-path", path, "--method", method, *map(str, args)],
                              capture_output=True, text=True, env=self.session.env,
                              timeout=h.DEFAULT_TIMEOUT)
        if done.returncode != 0:
            raise h.E2EFailure(f"KWin's {method}: {done.stderr.strip()}")
        numbers = re.findall(r"-?\d+", done.stdout)
        return int(numbers[0]) if numbers else None

    def native_toplevels(self, pid):
        windows = self.script(f"""
            var out = [];
            var list = WINDOWS;
            list.sort(function(a, b) {{ return a.stackingOrder - b.stackingOrder; }});
            for (var i = 0; i < list.length; ++i) {{
                var c = list[i];
                if (c.pid != {pid} || !c.normalWindow && !c.dialog) continue;
                var f = c.frameGeometry, g = c.bufferGeometry, k = c.clientGeometry || g;
                out.push([c.caption, [g.x, g.y, g.width, g.height], [f.x, f.y, f.width, f.height],
                          c.active, c.desktopFileName, c.minimizable, c.maximizable,
                          c.internalId.toString(), c.windowId, [k.x, k.y, k.width, k.height]]);
            }}
            return out;""")
        result = []
        for title, client, frame, active, app_id, minimizable, maximizable, ident, x_id, inner in windows:
            top = Toplevel(title, [round(v) for v in client], [round(v) for v in frame], active,
                           x_id=x_id or None, app_id=app_id, ident=ident)
            top.minimizable, top.maximizable = minimizable, maximizable
            # KWin 6 names no X11 window's id: its title and client area tell it.
            top.x_place = (title, tuple(round(v) for v in inner))
            result.append(top)
        return result

    def close(self, toplevel):
        if not self.native:
            return super().close(toplevel)
        self.script(f"""
            var list = WINDOWS;
            for (var i = 0; i < list.length; ++i)
                if (list[i].internalId.toString() == {json.dumps(toplevel.ident)}) list[i].closeWindow();
            return 0;""", answer=False)

    def screenshot(self, png):
        if not self.native:
            return super().screenshot(png)
        raise h.E2EFailure("no screenshots of native windows on kwin_wayland")


class Sway(WaylandDesktop):
    """sway on its headless backend, as an unprivileged user: it refuses to run as root. Keys and the
    pointer through wlroots' virtual keyboard and pointer, screenshots with grim, the windows from
    sway's tree."""

    name = "sway"

    def __init__(self, session, native=False):
        super().__init__(session, native)
        # sway raises a clicked X11 owner over its dialog and ignores the request to raise the
        # dialog again; a Wayland dialog the program shows anew.
        self.keeps_dialog_above = native
        # Told to, as mutter always does, it leaves the program's Wayland windows' frames to it.
        self.program_frames = native

    def start(self):
        folder = os.path.join(self.session.scratch, "sway")
        os.mkdir(folder, 0o700)
        runtime = os.path.join(folder, "runtime")
        os.mkdir(runtime, 0o700)
        config = os.path.join(folder, "config")
        # sway runs as another user when the tests run as root: its XWayland then lets in root too.
        report, path = self.report_env(
            "xhost +si:localuser:root >/dev/null; " if os.geteuid() == 0 else "")
        with open(config, "w") as f:
            f.write(f"output HEADLESS-1 resolution {SCREEN[0]}x{SCREEN[1]} position 0 0\n"
                    "xwayland enable\n"
                    + (f'for_window [app_id="{APP_ID}"] border csd\n' if self.native else "") +
                    f"exec {' '.join(_shell_quote(a) for a in report)}\n")
        env = dict(self.session.base_env())
        env.pop("DISPLAY", None)
        env.update({"WLR_BACKENDS": "headless", "WLR_LIBINPUT_NO_DEVICES": "1",
                    "WLR_RENDERER": "pixman", "XDG_RUNTIME_DIR": runtime, "HOME": folder})
        preexec = h._die_with_parent
        if os.geteuid() == 0:
            # An account that owns nothing: sway's own files stay inside the test's scratch folder.
            user = _unprivileged_user()
            for path_ in (folder, runtime, config):
                os.chown(path_, user[0], user[1])
            os.chmod(self.session.scratch, 0o711)

            def preexec():
                h._die_with_parent()
                os.setgroups([])
                os.setgid(user[1])
                os.setuid(user[0])
        self.runtime = runtime
        # Found as root: the account it runs as may not search every folder of root's PATH.
        self.spawn(self.name, [shutil.which("sway") or "sway", "-c", config], env, preexec_fn=preexec,
                   cwd=folder)
        reach = self.read_env(path)
        self.wayland_path = reach[1] = os.path.join(runtime, reach[1])
        self.tool_env = dict(self.session.env)
        self.tool_env.update({"WAYLAND_DISPLAY": self.wayland_path, "XDG_RUNTIME_DIR": runtime})
        self.swaysock = h.wait_for("sway's command socket", lambda: next(
            (os.path.join(runtime, n) for n in os.listdir(runtime) if n.startswith("sway-ipc.")), None))
        self.tool_env["SWAYSOCK"] = self.swaysock
        # The headless seat has no keyboard and no pointer: virtual ones, made before the program
        # starts, as a program loses the first key of a keyboard that appears later.
        self.input = WaylandClient(self.wayland_path)
        manager = self.input.bind("zwlr_virtual_pointer_manager_v1", 1)
        self.pointer = self.input.new_id()
        self.input.send(manager, 0, struct.pack("<II", 0, self.pointer))  # no seat: the default one
        seat = self.input.bind("wl_seat", 1)
        manager = self.input.bind("zwp_virtual_keyboard_manager_v1", 1)
        self.keyboard = self.input.new_id()
        self.input.send(manager, 0, struct.pack("<II", seat, self.keyboard))
        keymap = KEYMAP.encode() + b"\0"
        fd = os.memfd_create("vemo-e2e-keymap")
        os.write(fd, keymap)
        self.input.send(self.keyboard, 0, struct.pack("<II", 1, len(keymap)), fd=fd)  # xkb_v1
        os.close(fd)
        return self.program_env(reach)

    def swaymsg(self, *args, kind=None):
        argv = ["swaymsg", *(["-t", kind] if kind else []), "--", *args]
        out = subprocess.run(argv, capture_output=True, text=True, env=self.tool_env,
                             timeout=h.DEFAULT_TIMEOUT, check=True).stdout
        return json.loads(out) if kind else out

    # The modifier masks of the keymap's Shift, Control, Alt and Super: a virtual keyboard's client
    # says which are down, as the compositor works out none.
    MASKS = {KEY_CODES["shift"]: 1, KEY_CODES["ctrl"]: 4, KEY_CODES["alt"]: 8, KEY_CODES["super"]: 64}

    def press(self, chords, delay=0.03):
        for codes in chords:
            now = int(time.monotonic() * 1000) & 0xFFFFFFFF
            mask = 0
            for code in codes:
                self.input.send(self.keyboard, 1, struct.pack("<III", now, code, 1))
                if code in self.MASKS:
                    mask |= self.MASKS[code]
                    self.input.send(self.keyboard, 2, struct.pack("<IIII", mask, 0, 0, 0))
            for code in reversed(codes):
                self.input.send(self.keyboard, 1, struct.pack("<III", now, code, 0))
                if code in self.MASKS:
                    mask &= ~self.MASKS[code]
                    self.input.send(self.keyboard, 2, struct.pack("<IIII", mask, 0, 0, 0))
            time.sleep(delay)

    def key(self, *keys):
        self.press(key_presses(keys))

    def type(self, text):
        self.press(text_presses(text), 0.01)

    def stop(self):
        if getattr(self, "input", None):
            self.input.close()
        super().stop()

    def point(self, x, y):
        now = int(time.monotonic() * 1000) & 0xFFFFFFFF
        # motion_absolute
        self.input.send(self.pointer, 1, struct.pack("<IIIII", now, x, y, SCREEN[0], SCREEN[1]))
        self.input.send(self.pointer, 4, b"")  # frame

    def click(self, x, y):
        now = int(time.monotonic() * 1000) & 0xFFFFFFFF
        send = self.input.send
        self.point(x, y)
        time.sleep(0.05)
        for state in (1, 0):
            send(self.pointer, 2, struct.pack("<III", now, 0x110, state))  # button
            send(self.pointer, 4, b"")
        time.sleep(0.05)

    def drag(self, start, end, steps=10):
        """Presses the left button at start, moves the pointer to end and releases it there."""
        send = self.input.send

        def move(x, y):
            now = int(time.monotonic() * 1000) & 0xFFFFFFFF
            send(self.pointer, 1, struct.pack("<IIIII", now, round(x), round(y), SCREEN[0], SCREEN[1]))
            send(self.pointer, 4, b"")
            time.sleep(0.03)
        move(*start)
        send(self.pointer, 2, struct.pack("<III", int(time.monotonic() * 1000) & 0xFFFFFFFF, 0x110, 1))
        send(self.pointer, 4, b"")
        # As a user's hand rests a moment: the window's answer to the press comes first.
        time.sleep(0.3)
        for i in range(1, steps + 1):
            move(start[0] + (end[0] - start[0]) * i / steps, start[1] + (end[1] - start[1]) * i / steps)
        send(self.pointer, 2, struct.pack("<III", int(time.monotonic() * 1000) & 0xFFFFFFFF, 0x110, 0))
        send(self.pointer, 4, b"")
        time.sleep(0.1)

    def tree_windows(self, pid):
        """sway's floating and tiled windows of the program, bottom to top."""
        found = []

        def walk(node, floating):
            if node.get("pid") == pid and node.get("type") in ("con", "floating_con") and \
                    node.get("visible", True):
                found.append((floating, node))
            for child in node.get("nodes", []):
                walk(child, floating)
            for child in node.get("floating_nodes", []):
                walk(child, True)
        walk(self.swaymsg("", kind="get_tree"), False)
        # Tiled windows lie below the floating ones; floating ones stack in their list's order.
        return [node for floating, node in sorted(found, key=lambda pair: pair[0])]

    def native_toplevels(self, pid):
        result = []
        for node in self.tree_windows(pid):
            rect, inner = node["rect"], node["window_rect"]
            client = [rect["x"] + inner["x"], rect["y"] + inner["y"], inner["width"], inner["height"]]
            # Where sway leaves the frame to the window, its geometry stays what the window had as
            # it first showed, before the program's own caption: the area sway gave it is the window.
            if node.get("shell") == "xdg_shell" and node.get("border") != "csd":
                # A Wayland window has the size it drew itself at, which sway centres in the area
                # it gave it: larger after a resize that the window refused.
                own = node["geometry"]
                client[0] += (client[2] - own["width"]) // 2
                client[1] += (client[3] - own["height"]) // 2
                client[2:] = own["width"], own["height"]
            frame = (rect["x"], rect["y"] - node.get("deco_rect", {}).get("height", 0),
                     rect["width"], rect["height"] + node.get("deco_rect", {}).get("height", 0))
            result.append(Toplevel(node.get("name") or "", client, frame, node.get("focused"),
                                   x_id=node.get("window"), app_id=node.get("app_id"), ident=node["id"]))
        return result

    def activate(self, toplevel):
        self.click(toplevel.client[0] + toplevel.client[2] // 2, toplevel.client[1] + 2)

    def close(self, toplevel):
        # sway takes no close request from a program; its kill command is its close action.
        if toplevel.x_id is not None:
            self.swaymsg(f"[id={toplevel.x_id}] kill")
        else:
            self.swaymsg(f"[con_id={toplevel.ident}] kill")

    def screenshot(self, png):
        subprocess.run(["grim", png], env=self.tool_env, timeout=h.DEFAULT_TIMEOUT, check=True)


def _shell_quote(text):
    return "'" + text.replace("'", "'\\''") + "'"


def _unprivileged_user():
    """The uid and gid of the system's account for nobody."""
    import pwd
    entry = pwd.getpwnam("nobody")
    return entry.pw_uid, entry.pw_gid


class MutterWayland(WaylandDesktop):
    """mutter as a headless Wayland compositor with a virtual monitor, and its XWayland. Keys and
    the pointer through its remote desktop interface on the session bus."""

    name = "mutter_wayland"

    def start(self):
        env = dict(self.session.env)
        env.pop("DISPLAY", None)
        env["GSETTINGS_BACKEND"] = "memory"
        self.socket_name = f"vemo-e2e-{os.getpid()}-mutter"
        report, path = self.report_env()
        # mutter 50 has no session management left to disable, nor the option.
        sm = ["--sm-disable"] if "--sm-disable" in subprocess.run(
            ["mutter", "--help"], capture_output=True, text=True, timeout=h.DEFAULT_TIMEOUT).stdout else []
        self.spawn(self.name, ["mutter", "--headless", "--wayland", *sm,
                               "--virtual-monitor", f"{SCREEN[0]}x{SCREEN[1]}",
                               f"--wayland-display={self.socket_name}", "--", *report], env)
        reach = self.read_env(path)
        reach[1] = reach[1] or self.socket_name
        self.remote = RemoteDesktop(self.session.env)
        self.sees_windows = not self.native
        self.program_frames = self.native
        return self.program_env(reach)

    def stop(self):
        if getattr(self, "remote", None):
            self.remote.close()
        super().stop()

    def key(self, *keys):
        for codes in key_presses(keys):
            self.remote.keys(codes)

    def type(self, text):
        for codes in text_presses(text):
            self.remote.keys(codes, 0.01)

    def point(self, x, y):
        self.remote.point(x, y)

    def click(self, x, y):
        self.remote.click(x, y)

    def native_toplevels(self, pid):
        """Without GNOME Shell mutter lists its windows to no one: the program's windows as the
        accessibility bus has them, the active one being the one mutter gave the keyboard; their
        places on the screen, their stacking and their app id stay unknown."""
        if not self.native:
            raise NotImplementedError
        import pyatspi
        desktop = pyatspi.Registry.getDesktop(0)
        found = []
        for i in range(desktop.childCount):
            app = desktop.getChildAtIndex(i)
            if app is None or app.get_process_id() != pid:
                continue
            for j in range(app.childCount):
                window = app.getChildAtIndex(j)
                state = window.getState() if window is not None else None
                if state is None or not state.contains(pyatspi.STATE_SHOWING):
                    continue
                found.append(Toplevel(window.name, h.extents(window),
                                      focused=state.contains(pyatspi.STATE_ACTIVE), ident=window.path))
        return found

    def activate(self, toplevel):
        # None of its windows can be clicked without knowing where it is; mutter gives a new window
        # the keyboard itself, a moment after it shows.
        if not self.native:
            super().activate(toplevel)

    def close(self, toplevel):
        # What mutter binds to its close action.
        self.key("alt+F4")


class RemoteDesktop:
    """A session of mutter's remote desktop interface. The pointer is placed by moving it far to
    the top left, where the screen's edge stops it, and then by the wanted distance: an absolute
    move needs a screen cast stream."""

    def __init__(self, env):
        import gi
        gi.require_version("Gio", "2.0")
        from gi.repository import Gio, GLib
        self.GLib = GLib
        self.bus = Gio.DBusConnection.new_for_address_sync(
            env["DBUS_SESSION_BUS_ADDRESS"],
            Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION,
            None, None)
        self.path = h.wait_for("mutter's remote desktop", lambda: self.call(
            "/org/gnome/Mutter/RemoteDesktop", "org.gnome.Mutter.RemoteDesktop", "CreateSession",
            None)[0], timeout=10.0)
        self.session("Start")
        # mutter makes its virtual devices on their first use, and that first key or move is lost:
        # use them once before the program starts.
        self.keys([KEY_CODES["shift"]])
        self.session("NotifyPointerMotionRelative", "dd", 1.0, 1.0)

    def call(self, path, interface, method, args):
        result = self.bus.call_sync("org.gnome.Mutter.RemoteDesktop", path, interface, method,
                                    args, None, 0, 5000, None)
        return result.unpack() if result is not None else ()

    def session(self, method, fmt=None, *args):
        self.call(self.path, "org.gnome.Mutter.RemoteDesktop.Session", method,
                  self.GLib.Variant(f"({fmt})", args) if fmt else None)

    def keys(self, codes, delay=0.03, hold=0.05):
        for code in codes:
            self.session("NotifyKeyboardKeycode", "ub", code, True)
        # Held a moment, as by a hand: under mutter 48 the system menu that Shift+F10 opened in the
        # list never had the keyboard when the keys' releases came at the very time of the presses.
        time.sleep(hold)
        for code in reversed(codes):
            self.session("NotifyKeyboardKeycode", "ub", code, False)
        time.sleep(delay)

    def point(self, x, y):
        self.session("NotifyPointerMotionRelative", "dd", -10000.0, -10000.0)
        self.session("NotifyPointerMotionRelative", "dd", float(x), float(y))

    def click(self, x, y):
        self.point(x, y)
        time.sleep(0.05)
        self.session("NotifyPointerButton", "ib", 0x110, True)
        self.session("NotifyPointerButton", "ib", 0x110, False)
        time.sleep(0.05)

    def close(self):
        try:
            self.session("Stop")
        except Exception:
            pass


DESKTOPS = {cls.name: cls for cls in (Bare, Metacity, Openbox, Xfwm4, MutterX11, KWinX11, I3,
                                      KWinWayland, Sway, MutterWayland)}


def make(name, session):
    """The desktop VEMO_E2E_WM names: one of DESKTOPS, a Wayland one with "_native" after it for
    native Wayland windows."""
    native = name.endswith("_native")
    base = name[:-len("_native")] if native else name
    if base not in DESKTOPS or (native and not issubclass(DESKTOPS[base], WaylandDesktop)):
        raise h.E2EFailure(f"unknown desktop {name!r}")
    cls = DESKTOPS[base]
    desktop = cls(session, native=native) if issubclass(cls, WaylandDesktop) else cls(session)
    desktop.name = name if name else ""
    return desktop
