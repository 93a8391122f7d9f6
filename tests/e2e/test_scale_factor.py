"""At QT_SCALE_FACTOR=2 on a 1024 x 768 screen the file dialog would be larger than the screen: it
is made to fit, and a user reaches its buttons. Qt gives AT-SPI positions in device-independent
pixels there, which the harness scales for its clicks."""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness as h  # noqa: E402

pyatspi = h.pyatspi


def inside(box, area):
    x, y, width, height = box
    ax, ay, aw, ah = area
    return ax <= x and ay <= y and x + width <= ax + aw and y + height <= ay + ah


def test(exe):
    with h.Display() as display:
        with h.Vemo(display, exe, env={"QT_SCALE_FACTOR": "2"}) as app:
            area = display.workarea()
            app.click(app.select_button)
            dialog = app.wait_other_window("the file dialog")
            if display.wm:
                frame = display.frame(app.x_window("開く"))
                h.check(inside(frame, area), f"the file dialog's frame {frame} lies inside {area}")
            h.check(inside(h.extents(dialog, app.scale), area),
                    f"the file dialog {h.extents(dialog, app.scale)} lies inside {area}")
            buttons = [node for node in h.all_nodes(dialog) if node.getRole() == pyatspi.ROLE_PUSH_BUTTON
                       and node.name.startswith(("開く", "キャンセル"))]
            h.check_equal(len(buttons), 2, "the file dialog's open and cancel buttons")
            for button in buttons:
                box = h.extents(button, app.scale)
                h.check(inside(box, area), f"the button {button.name!r} {box} lies inside {area}")
            app.click(next(b for b in buttons if b.name.startswith("キャンセル")))
            app.wait_only_main_window()
            app.key("Escape")
            h.check_equal(app.wait_exit(), 0, "the exit status after Escape")


if __name__ == "__main__":
    h.main(test)
