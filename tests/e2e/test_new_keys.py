"""The keys and the argument beyond the buttons, as a user meets them: "vemo FILE" opens a sparse
5 GiB file at once, Ctrl+G goes to its last byte and refuses an address past it; in another file a
find in hexadecimal crosses from one page to the next, F3 finds the next hit, and a miss says so
in the box."""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness as h  # noqa: E402

TEST_SJIS = "テスト".encode("cp932")  # 83 65 83 58 83 67


def said(box, line):
    """Whether the box's labels, read by role, show the line: lines of text one under another read
    as one text."""
    return any(line in text for text in label_texts(box))


def label_texts(box):
    """The texts of the box's labels, found by their role."""
    import pyatspi
    return [box.getChildAtIndex(i).name for i in range(box.childCount)
            if box.getChildAtIndex(i).getRole() == pyatspi.ROLE_LABEL]


def open_box(app, keys, what):
    app.key(keys)
    box = app.wait_other_window(what)
    return box, h.wait_for(f"the focus in {what}", lambda: h.find_focused(box), timeout=5.0)


def test(exe):
    with h.Display() as display:
        big = os.path.join(display.work, "five gib.bin")
        with open(big, "wb") as f:
            f.truncate(5 << 30)
        with h.Vemo(display, exe, args=[big]) as app:
            app.wait_labels(big, "/ 13fffffff")
            app.wait_readout("0")

            box, field = open_box(app, "ctrl+g", "the go-to box")
            h.check_equal(h.text_of(field), "0", "the go-to box opens with the selected address")
            app.type_into(field, "end")
            app.key("Return")
            app.wait_only_main_window()
            app.wait_readout("13fffffff")

            box, field = open_box(app, "ctrl+g", "the go-to box again")
            app.type_into(field, "140000000")
            app.key("Return")
            h.wait_for("the refusal line", lambda: said(box, "ﾌｧｲﾙの最後のｱﾄﾞﾚｽを越えています"))
            app.key("Escape")
            app.wait_only_main_window()
            app.wait_readout("13fffffff")

        path = os.path.join(display.work, "crossing.bin")
        data = bytearray(b"." * 12345)
        data[4998:4998 + len(TEST_SJIS)] = TEST_SJIS
        data[11000:11000 + len(TEST_SJIS)] = TEST_SJIS
        with open(path, "wb") as f:
            f.write(data)
        with h.Vemo(display, exe, args=[path]) as app:
            app.wait_readout("0")
            box, field = open_box(app, "ctrl+f", "the find box")
            app.type_into(field, "83 65 83 58")
            app.key("Return")
            app.wait_only_main_window()
            app.wait_readout("1386")  # on the first page, the hit running into the second

            app.key("F3")
            app.wait_readout("2af8")
            app.wait_only_main_window()

            app.key("F3")
            box = app.wait_other_window("the find box after the last hit")
            h.wait_for("the miss", lambda: said(box, "見つかりません"))
            app.key("Escape")
            app.wait_only_main_window()
            app.wait_readout("2af8")


if __name__ == "__main__":
    h.main(test)
