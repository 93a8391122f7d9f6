"""The viewer on a desktop (VEMO_E2E_WM names it, metacity unless it names another), as a user meets
it there, the same on every desktop: the window at its fixed size, which it keeps whatever asks it
to change, centred where the desktop lets a program place itself; the desktop's name and icon for
it; the system menu from the keyboard; the About box modal, over the main window and centred on it;
after the About box, the file dialog or a message box closes, by any key and after a click on the
blocked main window, the main window active again with the focus where it was, as the window system
and a screen reader both see it; minimizing where the desktop offers it; and Alt+F4, the desktop's
close action and Escape ending the program with status 0.

Each check starts the program afresh, so one fault does not hide the next; the run prints a line a
check and fails if any failed."""

import os
import sys
import time
import traceback

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness as h  # noqa: E402

pyatspi = h.pyatspi

ABOUT = "ﾊﾞｰｼﾞｮﾝ情報(Vemo)"
OPEN = "開く"
SIZE = (467, 369)
# The desktop entry's name, by which docks, task bars and title bars find it and its icon.
APP_ID = "local.vemo.viewer"
DATA = bytes(range(256)) * 60  # 15360 bytes: four pages

CHECKS = []


def check(name):
    def register(function):
        CHECKS.append((name, function))
        return function
    return register


def centre(box):
    x, y, width, height = box
    return (2 * x + width) / 2, (2 * y + height) / 2


def check_centred(box, on, what):
    """Centred to the pixel: an odd difference of sizes leaves half a pixel either way."""
    (x, y), (cx, cy) = centre(box), centre(on)
    h.check(abs(x - cx) <= 1 and abs(y - cy) <= 1, f"{what}: {box} is not centred on {on}")


def check_inside(box, area, what):
    x, y, width, height = box
    ax, ay, aw, ah = area
    h.check(ax <= x and ay <= y and x + width <= ax + aw and y + height <= ay + ah,
            f"{what}: {box} is not inside {area}")


def check_nothing_happens(probe, what, seconds=1.0):
    """For a while, probe() stays false: what a click on a blocked window must not bring."""
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        h.check(not probe(), what)
        time.sleep(0.1)


def x11(app):
    return not app.display.desktop.native


def own_caption(window):
    """The caption the program draws over a fixed-size window, if it does: its first child, a
    title bar with buttons."""
    first = window.getChildAtIndex(0) if window.childCount else None
    return first if first is not None and first.getRole() == pyatspi.ROLE_TEXT and first.childCount else None


def caption(window, what):
    """Where the compositor leaves the frame to the program: the caption it draws over a
    fixed-size window, with the window's title, the system menu's icon and the close box, and
    neither minimize nor maximize."""
    bar = h.wait_for(f"the caption of {what}", lambda: own_caption(window), 5.0)
    h.check_equal(bar.name, window.name, f"the caption of {what}")
    h.check_equal([(c.getRole(), c.name) for c in (bar.getChildAtIndex(i) for i in range(bar.childCount))],
                  [(pyatspi.ROLE_PUSH_BUTTON, "System menu"), (pyatspi.ROLE_PUSH_BUTTON, "Close")], f"the buttons of {what}'s caption")
    return bar


def wait_popup(app, what):
    return h.wait_for(what, lambda: (app.x_popups() or [None])[0], 5.0)


def check_over(app, what):
    """The one other window stands over the main window: modal for it, above it, centred on it, and
    a click on the main window neither brings a window up nor puts the main window on top."""
    main, top = app.main_toplevel(), app.other_toplevel()
    if x11(app):
        h.check_equal(app.display.numbers(top.x_id, "WM_TRANSIENT_FOR"), [app.main_x_window],
                      f"{what} is transient for")
    if not app.display.desktop.sees_windows:
        print(f"test_desktop: {app.display.wm_name} shows no one where {what} is, nor how it stacks")
        return
    if app.display.desktop.places_windows or x11(app):
        # A message box takes its final size only as it shows, and the window manager may show it
        # before: centred once it has that size.
        boxes = []

        def centred_now():
            boxes[:] = [app.other_toplevel().frame, app.main_toplevel().frame]
            (x, y), (cx, cy) = centre(boxes[0]), centre(boxes[1])
            return abs(x - cx) <= 1 and abs(y - cy) <= 1
        try:
            h.wait_for(f"{what} centred on the main window", centred_now, 3.0)
        except h.E2EFailure:
            check_centred(*boxes, f"{what} on the main window")

    def order():
        # The window over the main window, which may be shown anew as another window after a click.
        idents = [t.ident for t in app.toplevels()]
        others = [i for i in idents if i != app.main_ident]
        return len(others) == 1 and idents.index(others[0]) > idents.index(app.main_ident)
    h.check(order(), f"{what} is below the main window: {app.toplevels()}")
    other = app.other_window()
    # The select button would open the file dialog; under the file dialog, the help button would
    # open the help page.
    x, y = app.screen_point(app.select_button)
    ox, oy, width, height = app.other_toplevel().frame
    if ox <= x < ox + width and oy <= y < oy + height:
        # Where the window over it covers the button (sway centres the larger file dialog on the
        # main window), a click on the main window's top, which it leaves uncovered.
        mx, y, width, _ = app.main_toplevel().client
        x, y = mx + width // 2, y + 2
    app.display.desktop.click(x, y)
    check_nothing_happens(lambda: app.other_window() not in (None, other),
                          f"a click on the main window while {what} is up opened a window")
    h.check(app.other_window() == other, f"{what} is still up after a click on the main window")
    if app.display.desktop.keeps_dialog_above:
        h.wait_for(f"{what} above the main window after the click", order, 2.0)
    else:
        print(f"test_desktop: {app.display.wm_name} put the main window over {what} on a click: "
              "the keyboard must still reach it")


def active(window):
    """Whether the program says the window is its active one."""
    import pyatspi
    return window.getState().contains(pyatspi.STATE_ACTIVE)


def check_activated(app, events, how):
    """The accessibility bus was told that the main window is active, and not told otherwise since:
    a screen reader speaks only for the active window."""
    events.wait(f"window:activate for the main window after {how}",
                lambda e: e[0] == "window:activate" and e[2] == app.title, 5.0)
    time.sleep(0.3)
    events.pump()
    last = [e for e in events.events if e[0].startswith("window:") and e[2] == app.title][-1]
    h.check_equal(last[0], "window:activate", f"what the main window was last said to be after {how}")


def check_back(app, events, control, how):
    """After a dialog: the main window has the keyboard and is the active window, as the window
    system and the accessibility bus say, with the focus on control; the next move is heard."""
    app.wait_only_main_window()
    if x11(app) and app.display.wm and app.display.root_property("_NET_ACTIVE_WINDOW") is not None:
        h.wait_for(f"the main window to be the active window after {how}", lambda:
                   app.display.numbers("root", "_NET_ACTIVE_WINDOW")[:1] == [app.main_x_window], 5.0)
    check_activated(app, events, how)
    h.wait_for(f"the focus back on {h.describe(control)} after {how}", lambda: h.focused(control), 5.0)
    if control not in (app.select_button, app.list):
        return  # not a tab stop: Tab leaves it for the first one
    events.clear()
    app.key("Tab")
    events.wait(f"a screen reader told of the next control after Tab, after {how}",
                lambda e: e[0] == "focus:" and e[4] and e[2] != control.name, 5.0)
    app.key("shift+Tab")
    h.wait_for(f"the focus back on {h.describe(control)} after shift+Tab", lambda: h.focused(control), 5.0)


def client_size(app):
    """The main window's size on the screen; where it draws its own frame, as it says it drew
    itself (sway's tree keeps the size it first showed at, before its caption)."""
    if app.display.desktop.program_frames:
        return h.extents(app.window)[2:]
    return app.main_toplevel().client[2:]


@check("size")
def check_size(display, exe, path):
    with h.Vemo(display, exe) as app:
        main = app.main_toplevel()
        size = SIZE
        if display.desktop.program_frames:
            # The client area lies below the program's own caption.
            size = (SIZE[0], SIZE[1] + h.extents(caption(app.window, "the main window"))[3])
        h.check_equal(client_size(app), size, "the window's size")
        if x11(app):
            actions = display.atoms(app.main_x_window, "_NET_WM_ALLOWED_ACTIONS")
            for refused in ("_NET_WM_ACTION_RESIZE", "_NET_WM_ACTION_MAXIMIZE_HORZ",
                            "_NET_WM_ACTION_MAXIMIZE_VERT"):
                h.check(refused not in actions, f"{display.wm_name} offers {refused}: {actions}")
            app.xdotool("windowsize", str(app.main_x_window), "600", "500")
        elif hasattr(display.desktop, "swaymsg"):
            display.desktop.swaymsg(f'[title="^{app.title}$"] resize set 600 500')
        check_nothing_happens(lambda: client_size(app) != size,
                              "the window took another size", 1.5)
        frame = main.frame[2:]
        main = app.main_toplevel()
        if main.frame[2:] != frame:
            print(f"test_desktop: {display.wm_name} drew its frame at {main.frame[2:]} around the "
                  "window, which kept its size")
        # Minimizing is the compositor's to offer on Wayland (KWin offers it), which no program can
        # refuse there.
        h.check(not getattr(main, "maximizable", False), f"{display.wm_name} finds the window maximizable")


@check("centred")
def check_centred_on_screen(display, exe, path):
    with h.Vemo(display, exe) as app:
        if not (display.desktop.places_windows or x11(app)):
            return "Wayland lets no program place its window"
        frame = app.main_toplevel().frame
        check_centred(frame, display.workarea(), "the window on the screen")
        check_inside(frame, display.workarea(), "the window")


@check("identity")
def check_identity(display, exe, path):
    with h.Vemo(display, exe) as app:
        main = app.main_toplevel()
        h.check_equal(main.title, "Vemo", "the window's title")
        if x11(app):
            window = app.main_x_window
            wm_class = display.xprop(window, "WM_CLASS") or ""
            h.check(f'"{APP_ID}"' in wm_class, f"WM_CLASS names the desktop entry: {wm_class}")
            h.check(display.xprop(window, "_NET_WM_ICON") is not None, "the window has an icon")
        elif display.desktop.sees_windows:
            h.check_equal(main.app_id, APP_ID, "the Wayland app id")
        else:
            return "the Wayland app id is not read"


@check("system menu")
def check_system_menu(display, exe, path):
    """The window manager keeps Alt+Space; the Menu key opens the program's own menu, Escape closes
    only the menu, and the menu's Close ends the program."""
    with h.Vemo(display, exe) as app:
        if not x11(app):
            return "popup menus are not read on native Wayland"
        app.key("Menu")
        popup = wait_popup(app, "the system menu after the Menu key")
        # Where Alt+Space would open it: at the top left of the client area.
        h.check_equal(display.geometry(popup)[:2], display.geometry(app.main_x_window)[:2],
                      "where the Menu key opens the menu")
        app.key("Escape")
        h.wait_for("the menu to close", lambda: not app.x_popups(), 5.0)
        h.check(app.process.poll() is None, "Escape in the menu ended the program")
        h.check(app.other_window() is None, "Escape in the menu left a window open")
        app.key("shift+F10")
        wait_popup(app, "the system menu after Shift+F10")
        app.key("c")
        h.check_equal(app.wait_exit(), 0, "the exit status after the menu's Close")


@check("About box")
def check_about(display, exe, path):
    """The Menu key and Shift+F10 from a button, an edit box and the list; the mnemonic, or the
    arrows and Enter, open the About box; OK, Enter or Escape close it after a click on the main
    window."""
    with h.Vemo(display, exe) as app:
        events = h.EventLog(extra=("object:state-changed:showing",))
        # Where the click on the main window covered the About box, its OK button is Enter.
        ok_click = lambda about: app.click(h.require(about, pyatspi.ROLE_PUSH_BUTTON, "OK")) \
            if display.desktop.keeps_dialog_above and display.desktop.sees_windows \
            else app.key("Return")  # noqa: E731
        for keys, control, close, how in (
                (("Menu", "a"), app.select_button, ok_click, "OK, from the Menu key on a button"),
                # The window system follows the Menu key with a request for the edit box's own
                # menu, which must not open when the About box has closed ours.
                (("Menu", "Down", "Down", "Return"), app.address, lambda about: app.key("Return"),
                 "Enter, from the Menu key in an edit box"),
                (("shift+F10", "a"), app.list, lambda about: app.key("Escape"),
                 "Escape, from Shift+F10 in the list")):
            if not display.desktop.sees_windows and control == app.address:
                continue  # no Tab reaches it
            if control != app.select_button:
                if display.desktop.sees_windows:
                    app.click(control)
                else:
                    app.key("Tab")
            h.wait_for(f"the focus on {h.describe(control)}", lambda: h.focused(control), 5.0)
            events.clear()
            app.key(keys[0])
            if x11(app):
                wait_popup(app, f"the system menu for {how}")
            else:
                # No one reads where a Wayland client's popup is; the program tells when the menu
                # has the focus.
                menu = (pyatspi.ROLE_POPUP_MENU, pyatspi.ROLE_MENU, pyatspi.ROLE_MENU_ITEM)
                events.wait(f"the system menu for {how}", lambda e: e[0] == "focus:" and e[1] in menu, 5.0)
            app.key(*keys[1:])
            about = app.wait_other_window(f"the About box for {how}")
            h.check_equal(about.name, ABOUT, "the About box's title")
            if display.desktop.program_frames:
                caption(about, "the About box")
            if x11(app):
                h.check(not app.x_popups(), "the menu closed when the About box opened")
            check_over(app, "the About box")
            events.clear()
            close(about)
            check_back(app, events, control, f"the About box closed by {how}")
            if x11(app):
                h.check(not app.x_popups(), f"a menu opened after the About box closed by {how}")
        events.close()


@check("file dialog")
def check_file_dialog(display, exe, path):
    with h.Vemo(display, exe) as app:
        events = h.EventLog()
        app.press(app.select_button)
        app.wait_other_window("the file dialog")
        dialog = app.other_toplevel()
        h.check_equal(dialog.title, OPEN, "the file dialog's title")
        if display.desktop.places_windows or x11(app):
            check_inside(dialog.frame, display.workarea(), "the file dialog")
        check_over(app, "the file dialog")
        events.clear()
        app.key("Escape")
        check_back(app, events, app.select_button, "the file dialog closed by Escape")
        # A file chosen: the list has the focus, and a move in it is heard.
        events.clear()
        app.choose(path)
        app.wait_readout("0")
        check_activated(app, events, "a file was chosen")
        h.wait_for("the focus in the list after a file was chosen", lambda: h.focused(app.item(0)), 5.0)
        events.clear()
        app.key("Down")
        name = h.item_name(DATA[1], 1)
        events.wait(f"a screen reader told of {name!r} after Down", lambda e: e[0] == "focus:" and
                    e[2] == name and e[4], 5.0)
        events.close()


@check("message box")
def check_message_box(display, exe, path):
    """A FIFO is refused with a message box over the main window."""
    fifo = os.path.join(display.work, "fifo")
    if not os.path.exists(fifo):
        os.mkfifo(fifo)
    with h.Vemo(display, exe) as app:
        events = h.EventLog()
        app.press(app.select_button)
        dialog = app.wait_other_window("the file dialog")
        app.type_into(h.wait_for("the focus", lambda: h.find_focused(dialog), 5.0), fifo)
        app.key("Return")
        box = app.wait_other_window("the message box for a FIFO")
        if display.desktop.program_frames:
            caption(box, "the message box")
        check_over(app, "the message box")
        events.clear()
        app.key("Return")
        check_back(app, events, app.select_button, "the message box closed by Enter")
        events.close()


@check("minimize")
def check_minimize(display, exe, path):
    with h.Vemo(display, exe) as app:
        if not x11(app) or "_NET_WM_ACTION_MINIMIZE" not in display.atoms(
                app.main_x_window, "_NET_WM_ALLOWED_ACTIONS"):
            return "the desktop offers no minimize for the window"
        main = app.main_x_window
        # The look to come back to is that of the active window with its focus drawn on the button:
        # the desktop says the window is active before the program has heard of it and drawn it so,
        # which under load is long enough for a picture of the window as it was still inactive.
        h.wait_for("the window active, with the focus on its button", lambda: app.x_focus() == main and
                   h.focused(app.select_button) and active(app.window))
        # The pointer on the window's background, beside every control: left over a button by a
        # check before, it has the button drawn hovered once the restored window hears of it, and
        # not before (where the desktop's frame puts the window under it: KWin with Breeze). Then
        # the look once it stands still.
        left, top = app.main_toplevel().client[:2]
        if hasattr(display.desktop, "point"):
            app.point_at((left + 2, top + 2))
        else:
            app.xdotool("mousemove", str(left + 2), str(top + 2))
        shown = [display.pixels(main)]

        def still():
            shown.append(display.pixels(main))
            return shown[-1] == shown[-2]
        h.wait_for("the window to stand still", still, 5.0)
        before = shown[-1]
        app.xdotool("windowminimize", str(main))
        h.wait_for("the window minimized", lambda: "_NET_WM_STATE_HIDDEN" in
                   display.atoms(main, "_NET_WM_STATE"))
        app.xdotool("windowactivate", str(main))
        h.wait_for("the window restored", lambda: "_NET_WM_STATE_HIDDEN" not in
                   display.atoms(main, "_NET_WM_STATE") and app.x_focus() == main and
                   h.focused(app.select_button) and active(app.window))
        h.wait_for("the restored window to look as before", lambda: display.pixels(main) == before, 5.0)


@check("close")
def check_close(display, exe, path):
    """The desktop's close action with no file; Alt+F4 with a file shown, and while a page is being
    listed; Escape."""
    with h.Vemo(display, exe) as app:
        display.desktop.close(app.main_toplevel())
        h.check_equal(app.wait_exit(), 0, "the exit status after the desktop's close action")
    with h.Vemo(display, exe) as app:
        app.choose(path)
        app.wait_readout("0")
        app.key("alt+F4")
        h.check_equal(app.wait_exit(), 0, "the exit status after Alt+F4 with a file shown")
    with h.Vemo(display, exe) as app:
        app.choose(path)
        app.wait_readout("0")
        app.press(app.next_button)
        app.key("alt+F4")
        h.check_equal(app.wait_exit(), 0, "the exit status after Alt+F4 while paging")
    with h.Vemo(display, exe) as app:
        app.key("Escape")
        h.check_equal(app.wait_exit(), 0, "the exit status after Escape")


@check("caption")
def check_caption(display, exe, path):
    """Where the compositor leaves the frame to the program, the caption it draws instead of the
    toolkit's: the window no wider than its client area, moved by a drag on its title, the system
    menu from its icon, and the close box ending the program with 0."""
    desktop = display.desktop
    if not desktop.program_frames:
        with h.Vemo(display, exe) as app:
            h.check(own_caption(app.window) is None, "the window draws a caption of its own")
        return "the desktop frames the windows"
    with h.Vemo(display, exe) as app:
        bar = caption(app.window, "the main window")
        icon, close = bar.getChildAtIndex(0), bar.getChildAtIndex(1)
        if not desktop.sees_windows:
            # Only a screen reader's press reaches it where no one knows where the window is.
            close.queryAction().doAction(0)
            h.check_equal(app.wait_exit(), 0, "the exit status after the caption's close box")
            return "the caption's place, its drag and its icon are not checked"
        height = h.extents(bar)[3]
        h.wait_for("the window to take its caption", lambda: app.main_toplevel().frame[2:] ==
                   (SIZE[0], SIZE[1] + height), 5.0)
        x, y, width, _ = app.main_toplevel().frame
        desktop.drag((x + width // 2, y + height // 2), (x + width // 2 - 100, y + height // 2 + 50))
        h.wait_equal("where the window is after a drag on its title",
                     lambda: app.main_toplevel().frame[:2], (x - 100, y + 50))
        app.click(icon)
        time.sleep(0.5)
        app.key("c")
        h.check_equal(app.wait_exit(), 0, "the exit status after Close in the menu from the caption's icon")
    with h.Vemo(display, exe) as app:
        app.click(caption(app.window, "the main window").getChildAtIndex(1))
        h.check_equal(app.wait_exit(), 0, "the exit status after the caption's close box")


def test(exe):
    with h.Display(wm=os.environ.get("VEMO_E2E_WM") or "metacity") as display:
        path = os.path.join(display.work, "four pages.bin")
        with open(path, "wb") as f:
            f.write(DATA)
        failed = []
        only = os.environ.get("VEMO_E2E_CHECKS")
        for name, function in CHECKS:
            if only and name not in only.split(","):
                continue
            try:
                note = function(display, exe, path)
                print(f"test_desktop: {display.wm_name}: {name}: " + (f"passes ({note})" if note else "passes"))
            except Exception as error:
                if not isinstance(error, h.E2EFailure):
                    traceback.print_exc()
                failed.append(name)
                print(f"test_desktop: {display.wm_name}: {name}: FAILS: {error}")
        h.check_equal(display.written_to_home(), [], "what the program wrote to HOME")
        h.check(not failed, f"failed under {display.wm_name}: {', '.join(failed)}")


if __name__ == "__main__":
    h.main(test)
