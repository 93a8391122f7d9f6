"""A screen reader user walks full and short pages of a Shift-JIS text file with the arrow keys and
pages with the buttons. A screen reader speaks what has the focus: every move must hand it the new
item while that item still reports the focused state, before the selection and the readout boxes; the
item reads with its address and its character, Japanese included, and the selected item's
description carries the readout and where the page lies. The excerpt box says its text is
Japanese; the paging buttons say why they do nothing at the ends; the system menu is heard as it
opens; the About box's lines read as one text; a review of the window reads the list's lines of
bytes from its text. Keys faster than the reader are heard in order, and a
window closed with a move untold ends cleanly."""

import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness as h  # noqa: E402

pyatspi = h.pyatspi

# Pages at 0 and 5000 are full; the page at 10000 holds 600 bytes. Japanese text with katakana of
# one byte and of two, a line end, ASCII and a NUL, so items read as characters of every kind.
LINE = "Vemo は日本語のテキストを表示します。ｶﾀｶﾅも読めます。0123\0\r\n".encode("cp932")
DATA = (LINE * (10600 // len(LINE) + 1))[:10600]
LAST = len(DATA) - 1
ABOUT_LINES = "Vemo Version 1.09\ndev\nWed Jan 21 23:05:30 1998\n(C) vemo developers"
PAGES = len(DATA) // 5000 + 1


def is_lead(byte):
    return 0x81 <= byte <= 0x9F or 0xE0 <= byte <= 0xEF or 0xFA <= byte <= 0xFC


def character(page, index):
    """The character an item reads as: the one the excerpt from it starts with, where it is a
    printable ASCII character, a katakana of one byte or a double-byte character whose trail byte
    is in the page."""
    byte = page[index]
    if 0x20 < byte < 0x7F or 0xA1 <= byte <= 0xDF:
        return page[index:index + 1].decode("cp932")
    if is_lead(byte) and index + 1 < len(page) and (0x40 <= page[index + 1] <= 0xFC) and page[index + 1] != 0x7F:
        return page[index:index + 2].decode("cp932")
    return None


def item_name(page_start, index):
    page = DATA[page_start:page_start + 5000]
    name = f"{page[index]:02x}, address {page_start + index:x}"
    char = character(page, index)
    return name + (f", character {char}" if char else "")


def item_description(page_start, index):
    """The readout as the window shows it: the address box, the excerpt (its NUL a space, its
    control characters not heard), the page of how many and the last address."""
    page = DATA[page_start:page_start + 5000].replace(b"\0", b" ")
    excerpt = bytes(b if b >= 0x20 else 0x20 for b in page[index:index + 40])
    text = excerpt.decode("cp932", errors="replace").rstrip(" ")
    return (f"Address {page_start + index:x}, Character {text}, page {page_start // 5000 + 1} of {PAGES}, "
            f"last address {LAST:x}")


# Moves within a column of 16, across columns and over a column's end, to the last item and back.
# Each is (key, index of the item it selects), from item 0 of a page of count items.
def moves(count):
    return [("Right", 16), ("Up", 15), ("Down", 16), ("Down", 17), ("End", count - 1),
            ("Left", count - 17), ("Home", 0)]


def wait_focus(app, events, page_start, index, what, previous=None):
    """The focus event for the item, taken in while the item is focused, whose name carries the
    address the address box shows, before any change of the readout boxes; the reader's focus
    stays there, not on the list around it; the selected item is described by the readout. The
    reader hears of the selection afterwards: the item selected, the one before (previous) not."""
    address = page_start + index
    name = item_name(page_start, index)
    app.wait_readout(f"{address:x}")
    events.wait(f"a focus event for {name!r} {what}",
                lambda e: (e[0] == "focus:" or (e[0] == "object:state-changed:focused" and e[3] == 1))
                and e[2] == name and e[4], timeout=10.0)
    h.check(h.text_of(app.address) in name, f"the address box's text in the name {name!r}")
    time.sleep(0.3)
    events.pump()
    focus = [e for e in events.events if e[0] == "focus:"]
    h.check_equal(focus[-1][2], name, f"where the focus ends {what}")
    # The reader hears of the item before it hears of the selection or of the readout boxes, whose
    # events it would work through first.
    first_focus = next(i for i, e in enumerate(events.events) if e[0] == "focus:" and e[2] == name)
    later = [i for i, e in enumerate(events.events)
             if (e[0].startswith("object:text-") and e[2] in ("Address", "Character"))
             or (e[0] == "object:state-changed:selected" and ", address " in e[2])]
    h.check(not later or first_focus < later[0],
            f"the item's focus event before the selection's and the readout boxes' events {what}: "
            f"{events.events}")
    h.check_equal(app.item(index).description, item_description(page_start, index),
                  f"the description of the item {what}")
    for item, selected in ((index, 1), (previous, 0)):
        if item is not None:
            heard = item_name(page_start, item)
            events.wait(f"{heard!r} heard {'selected' if selected else 'no longer selected'} {what}",
                        lambda e: e[0] == "object:state-changed:selected" and e[2] == heard
                        and e[3] == selected, timeout=10.0)


def burst(app, events, page_start):
    """Keys faster than the reader is told of the selection, from the page's first item: each move
    is heard in order, and every item the keys passed ends as it is, only the last one selected."""
    events.clear()
    app.key("Down", "Down", "Down", "Up")
    app.wait_readout(f"{page_start + 2:x}")
    names = {index: item_name(page_start, index) for index in range(4)}
    selected = {}

    def settled():
        events.pump()
        selected.clear()
        for e in events.events:
            if e[0] == "object:state-changed:selected" and e[2] in names.values():
                selected[e[2]] = e[3]
        return selected == {names[0]: 0, names[1]: 0, names[2]: 1, names[3]: 0}
    h.wait_for("each item the keys passed heard as it ends, only the last selected", settled, timeout=10.0)
    focus = [e[2] for e in events.events if e[0] == "focus:" and e[2] in names.values()]
    h.check_equal(focus, [names[1], names[2], names[3], names[2]], "the moves heard, in order")
    last_focus = max(i for i, e in enumerate(events.events) if e[0] == "focus:")
    last_selected = max(i for i, e in enumerate(events.events)
                        if e[0] == "object:state-changed:selected" and e[2] == names[2])
    h.check(last_focus < last_selected, f"the last move heard before its selection: {events.events}")


def review(app):
    """A review of the window reads the list from its text, a line of the bytes that show for each
    of the 16 lines drawn, each line within the list; it has no children to walk."""
    h.check_equal(app.list.childCount, 0, "the list's children")
    text = app.list.queryText()
    lines = text.getText(0, -1).split("\n")
    h.check_equal(len(lines), 16, f"the lines of the list's text: {lines}")
    for row, line in enumerate(lines):
        shown = line.split(" ")
        expected = [f"{DATA[row + 16 * column]:02x}" for column in range(len(shown))]
        h.check(len(shown) > 4 and shown == expected, f"line {row} of the list's text: {line!r}")
    box = app.list.queryComponent().getExtents(0)
    x, y, width, height = text.getRangeExtents(0, len(lines[0]), 0)
    h.check(width > 0 and box.x <= x and x + width <= box.x + box.width and box.y <= y
            and y + height <= box.y + box.height, f"the first line {(x, y, width, height)} within the list {box}")


def walk(app, events, page_start, count):
    previous = 0
    for key, index in moves(count):
        events.clear()
        app.key(key)
        wait_focus(app, events, page_start, index, f"after {key} on the page at {page_start}", previous)
        previous = index


def wait_notification(events, text, what):
    events.wait(f"the notification {text!r} {what}",
                lambda e: e[0] == "object:state-changed:showing" and e[1] == pyatspi.ROLE_NOTIFICATION and e[2] == text
                and e[3] == 1, timeout=10.0)


def test(exe):
    with h.Display() as display:
        path = os.path.join(display.work, "japanese.txt")
        with open(path, "wb") as f:
            f.write(DATA)

        with h.Vemo(display, exe) as app:
            events = h.EventLog(extra=("object:text-changed", "object:text-caret-moved",
                                       "object:text-selection-changed", "object:state-changed:showing"))
            app.choose(path)
            wait_focus(app, events, 0, 0, "after the first page load")
            # The excerpt is Japanese text, and says so.
            attributes = app.chars.queryText().getAttributes(0)[0]
            h.check("language:ja" in attributes, f"the excerpt's language, in {attributes!r}")
            review(app)
            walk(app, events, 0, 5000)
            burst(app, events, 0)
            app.key("Home")
            app.wait_readout("0")

            # A page turn leaves the focus in the list, on the new page's first item, which says
            # where the page lies. "＜" on the first page and "＞" on the last say so.
            events.clear()
            app.press(app.prev_button)
            wait_notification(events, "first page", "after ＜ on the first page")
            h.check_equal(app.readout()[0], "0", "the address after ＜ on the first page")
            for page_start, count in ((5000, 5000), (10000, 600)):
                events.clear()
                app.press(app.next_button)
                wait_focus(app, events, page_start, 0, "after the page turn")
                h.check(h.focused(app.item(0)), f"the first item of the page at {page_start} is focused")
                walk(app, events, page_start, count)
            events.clear()
            app.press(app.next_button)
            wait_notification(events, "last page", "after ＞ on the last page")
            h.check_equal(app.readout()[0], "2710", "the address after ＞ on the last page")

            # The system menu, from the Menu key on "＞", is heard with its first entry as it opens;
            # Escape closes it.
            events.clear()
            app.key("Menu")
            events.wait("the system menu's first entry heard",
                        lambda e: e[0] == "focus:" and e[1] == pyatspi.ROLE_MENU_ITEM and e[2] == "閉じる(C)", timeout=10.0)
            app.key("Escape")
            h.wait_for("the menu closed", lambda: not app.x_popups(), timeout=10.0)

            # The About box's lines stand one under another, and read as the lines of one text:
            # a reader leaves a dialog's label of a word or two out of what it says of the dialog,
            # and the maker's line is one word.
            events.clear()
            app.key("Menu")
            events.wait("the system menu open again",
                        lambda e: e[0] == "focus:" and e[1] == pyatspi.ROLE_MENU_ITEM and e[2] == "閉じる(C)", timeout=10.0)
            app.key("a")
            about = app.wait_other_window("the About box")
            lines = h.require(about, pyatspi.ROLE_LABEL, ABOUT_LINES)
            h.check_equal(lines.queryText().getText(0, -1), ABOUT_LINES, "the text of the About box's lines")
            app.key("Return")
            app.wait_only_main_window()
            events.close()

            # The window closed by a key that comes while the reader is yet to hear of the move
            # before it: the program ends as asked.
            for _ in range(4):
                if h.focused(app.item(0)):
                    break
                app.key("shift+Tab")
                time.sleep(0.3)
            h.check(h.focused(app.item(0)), "the list's first item focused again")
            app.key("Down", "Escape")
            h.check_equal(app.wait_exit(), 0, "the program's exit status, closed with a move untold")


if __name__ == "__main__":
    h.main(test)
