"""A user opens a 12345-byte file, pages to its end and back and walks the list with the arrow
keys, while a screen reader follows: every control has a name, items read as their hex texts,
and each move of the selection is reported. Enter in the list ends the program."""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness as h  # noqa: E402

pyatspi = h.pyatspi

ALPHABET = b"0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"
# Printable bytes keep the excerpt readable; one NUL on the second page lists as "00" but reads
# as a space.
NUL_AT = 5003
DATA = bytearray(ALPHABET[i % len(ALPHABET)] for i in range(12345))
DATA[NUL_AT] = 0
DATA = bytes(DATA)


def excerpt(offset, page_start):
    page = DATA[page_start:page_start + 5000].replace(b"\0", b" ")
    index = offset - page_start
    return "  " + page[index:index + 40].decode("ascii")


def check_page(app, page_start, count):
    app.wait_readout(f"{page_start:x}", excerpt(page_start, page_start))
    h.check_equal(app.item_count(), count, f"items on the page at {page_start}")
    for index in (0, 1, count - 1):
        h.check_equal(app.item(index).name, h.item_name(DATA[page_start + index], page_start + index),
                      f"item {index} of the page at {page_start}")
    h.check(h.selected(app.item(0)), "the first item is selected after a page load")
    h.wait_equal("the progress bar after a page load", lambda: h.value_of(app.progress), 100)
    h.wait_for("the list's focus", lambda: h.focused(app.list) or h.focused(app.item(0)), 5.0)


def test(exe):
    with h.Display() as display:
        path = os.path.join(display.work, "twelve thousand.bin")
        with open(path, "wb") as f:
            f.write(DATA)

        with h.Vemo(display, exe) as app:
            window = app.window
            # Start: nothing chosen, the select button has the focus. The window is the program's
            # own frame; every control in it that a user reaches, and the icon, carries a name a
            # screen reader can speak, and the hidden cancel button is not there to reach at all.
            h.check(app.no_file_state(), "the window starts empty")
            h.check_equal(window.getRole(), pyatspi.ROLE_FRAME, "the main window's role")
            h.wait_for("the select button's focus", lambda: h.focused(app.select_button), 5.0)
            for role, name in ((pyatspi.ROLE_PUSH_BUTTON, "ﾍﾙﾌﾟ"), (pyatspi.ROLE_LABEL, "Address --"),
                               (pyatspi.ROLE_LABEL, "Character --"), (pyatspi.ROLE_LABEL, "00"),
                               (pyatspi.ROLE_LABEL, "0f")):
                h.require(window, role, name)
            for index in range(window.childCount):
                control = window.getChildAtIndex(index)
                if control.getState().contains(pyatspi.STATE_FOCUSABLE) or control.getRole() == pyatspi.ROLE_IMAGE:
                    h.check(control.name.strip(), f"the {control.getRoleName()} at {index} has a name")
            h.check(h.find(window, pyatspi.ROLE_PUSH_BUTTON, "Button2") is None, "the hidden cancel button is out of the tree")
            h.require(window, pyatspi.ROLE_IMAGE, "Vemo")

            # Paging before any file does nothing.
            app.click(app.next_button)
            app.click(app.prev_button)
            app.click(app.select_button)
            app.wait_other_window("the file dialog after paging with no file")
            h.check(app.no_file_state(), "the window after paging with no file")
            app.key("Escape")
            app.wait_only_main_window()

            app.choose(path)
            app.wait_labels(path, "/ 3038")
            check_page(app, 0, 5000)

            # Arrow keys move the selection; the readout follows and a screen reader hears each
            # item as it becomes selected. A column holds 16 items, so Right moves by 16.
            events = h.EventLog()
            for key, index in (("Down", 1), ("Right", 17), ("Left", 1), ("Up", 0), ("End", 4999)):
                events.clear()
                app.key(key)
                app.wait_readout(f"{index:x}", excerpt(index, 0))
                item_text = h.item_name(DATA[index], index)
                events.wait(f"the selection of item {index} reported",
                            lambda e: e[0] == "object:state-changed:selected" and e[2] == item_text
                            and e[3] == 1, timeout=5.0)
                h.check(h.selected(app.item(index)), f"item {index} selected after {key}")
            events.close()
            # The excerpt stops at the page's end.
            h.check_equal(app.readout()[1], "  " + chr(DATA[4999]), "the excerpt of the last item")

            # Forward to the end: pages at 5000 and 10000, then no further.
            app.click(app.next_button)
            check_page(app, 5000, 5000)
            h.check_equal(app.item(NUL_AT - 5000).name, f"00, address {NUL_AT:x}", "the NUL byte's item")
            h.check_equal(app.readout()[1][2 + NUL_AT - 5000], " ", "the NUL byte in the excerpt")
            app.click(app.next_button)
            check_page(app, 10000, 2345)
            app.key("End")
            app.wait_readout("3038", excerpt(12344, 10000))
            app.click(app.next_button)  # 15000 lies past the end: no page there
            app.click(app.prev_button)
            check_page(app, 5000, 5000)
            app.click(app.prev_button)
            check_page(app, 0, 5000)
            app.click(app.prev_button)  # nothing before page 0
            app.click(app.next_button)
            check_page(app, 5000, 5000)

            # Enter with the list focused ends the dialog, as its OK command.
            app.key("Return")
            h.check_equal(app.wait_exit(), 0, "the exit status after Enter")

        h.check_equal(display.written_to_home(), [], "what the program wrote to HOME")


if __name__ == "__main__":
    h.main(test)
