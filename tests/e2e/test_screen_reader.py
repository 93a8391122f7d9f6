"""A screen reader user walks full and short pages with the arrow keys and pages with the buttons.
A screen reader speaks what has the focus: every move must hand it the new item while that item
still reports the focused state, and the item must read with the address the address box shows."""

import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness as h  # noqa: E402

# Pages at 0 and 5000 are full; the page at 10000 holds 600 bytes. Every byte value occurs, the
# printable ones read with their character.
DATA = bytes((i * 7 + i // 256) % 256 for i in range(10600))

# Moves within a column of 16, across columns and over a column's end, to the last item and back.
# Each is (key, index of the item it selects), from item 0 of a page of count items.
def moves(count):
    return [("Right", 16), ("Up", 15), ("Down", 16), ("Down", 17), ("End", count - 1),
            ("Left", count - 17), ("Home", 0)]


def wait_focus(app, events, address, what):
    """The focus event for the item at address, taken in while the item is focused, whose name
    carries the address the address box shows; and the reader's focus stays there, not on the
    list around it."""
    name = h.item_name(DATA[address], address)
    app.wait_readout(f"{address:x}")
    events.wait(f"a focus event for {name!r} {what}",
                lambda e: (e[0] == "focus:" or (e[0] == "object:state-changed:focused" and e[3] == 1))
                and e[2] == name and e[4], timeout=10.0)
    h.check(h.text_of(app.address) in name, f"the address box's text in the name {name!r}")
    time.sleep(0.3)
    events.pump()
    last = [e for e in events.events if e[0] == "focus:"][-1]
    h.check_equal(last[2], name, f"where the focus ends {what}")


def walk(app, events, page_start, count):
    for key, index in moves(count):
        events.clear()
        app.key(key)
        wait_focus(app, events, page_start + index, f"after {key} on the page at {page_start}")


def test(exe):
    with h.Display() as display:
        path = os.path.join(display.work, "bytes.bin")
        with open(path, "wb") as f:
            f.write(DATA)

        with h.Vemo(display, exe) as app:
            events = h.EventLog()
            app.choose(path)
            wait_focus(app, events, 0, "after the first page load")
            walk(app, events, 0, 5000)

            # A page turn leaves the focus in the list, on the new page's first item.
            for page_start, count in ((5000, 5000), (10000, 600)):
                events.clear()
                app.click(app.next_button)
                wait_focus(app, events, page_start, "after the page turn")
                h.check(h.focused(app.item(0)), f"the first item of the page at {page_start} is focused")
                walk(app, events, page_start, count)
            events.close()


if __name__ == "__main__":
    h.main(test)
