"""The viewer under a real window manager (VEMO_E2E_WM, metacity unless it names another), as a
user meets it on a desktop: the frame's title and what the window manager lets the user do with a
fixed-size window, the window centred, the system menu from the keyboard although the window
manager keeps Alt+Space, the About box and the file dialog modal over the main window and centred
on it, minimizing where the window manager offers it, and the close box, Alt+F4 or the menu's
Close ending the program with status 0 whatever it shows."""

import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness as h  # noqa: E402

ABOUT = "ﾊﾞｰｼﾞｮﾝ情報(Vemo)"
SIZE = (467, 369)
DATA = bytes(range(256)) * 60  # 15360 bytes: four pages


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


def wait_popup(app, what):
    return h.wait_for(what, lambda: (app.x_popups() or [None])[0], 5.0)


def check_nothing_happens(probe, what, seconds=1.0):
    """For a while, probe() stays false: what a click on a blocked window must not bring."""
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        h.check(not probe(), what)
        time.sleep(0.1)


def open_about(app, keys, focus_on, how):
    """Gives focus_on the focus (a click, but the select button has it from the start), opens the
    menu with keys, and the About box from it."""
    if focus_on != app.select_button:
        app.click(focus_on)
    h.wait_for(f"the focus on {h.describe(focus_on)}", lambda: h.focused(focus_on), 5.0)
    app.key(*keys[:1])
    popup = wait_popup(app, f"the system menu after {how}")
    # Where Alt+Space would open it: at the top left of the client area.
    h.check_equal(app.display.geometry(popup)[:2], app.display.geometry(app.main_x_window)[:2],
                  f"where {how} opens the menu")
    app.key(*keys[1:])
    about = app.wait_other_window(f"the About box from the menu of {how}")
    h.check_equal(about.name, ABOUT, "the About box's title")
    h.check(not app.x_popups(), "the menu closed when the About box opened")
    return about


def check_about(app, about):
    """The About box stands over the main window: transient for it, centred on it, modal."""
    display, main = app.display, app.main_x_window
    window = app.x_window(ABOUT)
    h.check_equal(display.numbers(window, "WM_TRANSIENT_FOR"), [main], "the About box is transient for")
    check_centred(display.frame(window), display.frame(main), "the About box on the main window")
    # A click on the main window does nothing: the select button opens no file dialog.
    app.click(app.select_button)
    check_nothing_happens(lambda: app.other_window() not in (None, about),
                          "a click on the main window while the About box is up opened a window")
    h.check(app.other_window() == about, "the About box is still up after a click on the main window")


def test(exe):
    with h.Display(wm=os.environ.get("VEMO_E2E_WM") or "metacity") as display:
        path = os.path.join(display.work, "four pages.bin")
        with open(path, "wb") as f:
            f.write(DATA)
        handler = h.RecordingHandler(display)

        # With no file: the frame, the menu and the About box, the file dialog, minimizing, and
        # the close box.
        with h.Vemo(display, exe, env=handler.env) as app:
            main = app.main_x_window
            h.check_equal(app.x_windows()[main], "Vemo", "the frame's title")
            actions = display.atoms(main, "_NET_WM_ALLOWED_ACTIONS")
            h.check("_NET_WM_ACTION_CLOSE" in actions, f"the window can be closed: {actions}")
            for refused in ("_NET_WM_ACTION_RESIZE", "_NET_WM_ACTION_MAXIMIZE_HORZ",
                            "_NET_WM_ACTION_MAXIMIZE_VERT"):
                h.check(refused not in actions, f"{display.wm_name} offers {refused}: {actions}")
            h.check_equal(display.geometry(main)[2:], SIZE, "the window's size")
            check_centred(display.frame(main), display.workarea(), "the window on the screen")
            check_inside(display.frame(main), display.workarea(), "the window")
            app.xdotool("windowsize", str(main), "600", "500")
            check_nothing_happens(lambda: display.geometry(main)[2:] != SIZE,
                                  "the window took another size")

            # The window manager keeps Alt+Space; the Menu key opens the program's own menu, and
            # Escape closes only the menu.
            app.key("Menu")
            wait_popup(app, "the system menu after the Menu key")
            app.key("Escape")
            h.wait_for("the menu to close", lambda: not app.x_popups(), 5.0)
            h.check(app.process.poll() is None, "Escape in the menu ended the program")
            h.check(app.other_window() is None, "Escape in the menu left a window open")

            # The Menu key and Shift+F10 from a button, an edit box and the list; the mnemonic, or
            # the arrows and Enter, open the About box, and OK, Enter or Escape close it, the focus
            # back where it was.
            ok_click = lambda about: app.click(h.require(about, "push button", "OK"))  # noqa: E731
            for keys, control, close, how in (
                    (("Menu", "a"), app.select_button, ok_click, "the Menu key on a button"),
                    # The window system follows the Menu key with a request for the edit box's
                    # own menu, which must not open when the About box has closed ours.
                    (("Menu", "Down", "Down", "Return"), app.address,
                     lambda about: app.key("Return"), "the Menu key in an edit box"),
                    (("shift+F10", "a"), app.list, lambda about: app.key("Escape"), "Shift+F10 in the list")):
                about = open_about(app, keys, control, how)
                check_about(app, about)
                close(about)
                app.wait_only_main_window()
                h.wait_for(f"the focus back on {h.describe(control)} after {how}",
                           lambda: h.focused(control), 5.0)
                h.check(not app.x_popups(), f"a menu opened after the About box of {how} closed")

            # The file dialog: transient for the main window, centred on it, on the screen, and the
            # main window's help button does nothing while it is up.
            app.click(app.select_button)
            app.wait_other_window("the file dialog")
            dialog = app.x_window("開く")
            h.check_equal(display.numbers(dialog, "WM_TRANSIENT_FOR"), [main],
                          "the file dialog is transient for")
            check_centred(display.frame(dialog), display.frame(main), "the file dialog on the main window")
            check_inside(display.frame(dialog), display.workarea(), "the file dialog")
            help_button = h.require(app.window, "push button", "ﾍﾙﾌﾟ")
            app.click(help_button)
            check_nothing_happens(lambda: handler.opened(),
                                  "the help button worked while the file dialog was up")
            app.key("Escape")
            app.wait_only_main_window()

            if "_NET_WM_ACTION_MINIMIZE" in actions:
                before = display.pixels(main)
                app.xdotool("windowminimize", str(main))
                h.wait_for("the window minimized", lambda: "_NET_WM_STATE_HIDDEN" in
                           display.atoms(main, "_NET_WM_STATE"))
                app.xdotool("windowactivate", str(main))
                h.wait_for("the window restored", lambda: "_NET_WM_STATE_HIDDEN" not in
                           display.atoms(main, "_NET_WM_STATE") and app.x_focus() == main)
                h.wait_for("the restored window to look as before",
                           lambda: display.pixels(main) == before, 5.0)
            else:
                print(f"test_desktop: {display.wm_name} offers no minimize for the window; the "
                      "paint while minimized is tested in process (chrome_test)")

            # The close box: the window manager's close request.
            display.close_window(main)
            h.check_equal(app.wait_exit(), 0, "the exit status after the close box with no file")

        # With a file shown, Alt+F4.
        with h.Vemo(display, exe) as app:
            app.choose(path)
            app.wait_readout("0")
            app.key("alt+F4")
            h.check_equal(app.wait_exit(), 0, "the exit status after Alt+F4 with a file shown")

        # While a page is being listed: the close request comes with the click on "＞".
        with h.Vemo(display, exe) as app:
            app.choose(path)
            app.wait_readout("0")
            x, y = h.center(app.next_button)
            app.xdotool("mousemove", str(x), str(y), "click", "1", "key", "alt+F4")
            h.check_equal(app.wait_exit(), 0, "the exit status after Alt+F4 while paging")

        # The menu's Close, by its mnemonic.
        with h.Vemo(display, exe) as app:
            app.key("shift+F10")
            wait_popup(app, "the system menu after Shift+F10")
            app.key("c")
            h.check_equal(app.wait_exit(), 0, "the exit status after the menu's Close")

        h.check_equal(display.written_to_home(), [], "what the program wrote to HOME")


if __name__ == "__main__":
    h.main(test)
