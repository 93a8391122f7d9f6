"""A user chooses one file after another: a Shift-JIS text read as Japanese, a name where no file
exists (an empty file appears), and a pipe the viewer cannot read (a message, then the empty
window). Escape ends the program with status 0, and nothing was written to HOME."""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness as h  # noqa: E402

# Backslash and tilde-like signs differ between Shift-JIS readings; the circled digit is a vendor
# extension that a strict Shift-JIS decoder rejects.
JAPANESE = "C:\\ﾃﾞｰﾀ\\①の表示テスト～です。続きは読まない部分"
SJIS = JAPANESE.encode("cp932")


def excerpt_of(data):
    head = data[:40]
    text = head.decode("cp932")  # fails if byte 40 splits a character: the fixture keeps it whole
    return "  " + text


def test(exe):
    with h.Display() as display:
        text_path = os.path.join(display.work, "日本語.txt")
        with open(text_path, "wb") as f:
            f.write(SJIS)
        missing = os.path.join(display.work, "not yet there.bin")
        fifo = os.path.join(display.work, "pipe")
        os.mkfifo(fifo)

        display.map_characters(text_path)
        with h.Vemo(display, exe) as app:
            app.choose(text_path)
            app.wait_labels(text_path, f"/ {len(SJIS) - 1:x}")
            app.wait_readout("0", excerpt_of(SJIS))
            h.check(excerpt_of(SJIS).startswith("  C:\\ﾃﾞｰﾀ\\①"), "the fixture's excerpt")

            # A cancelled dialog changes nothing.
            app.click(app.select_button)
            app.wait_other_window("the file dialog")
            app.key("Escape")
            app.wait_only_main_window()
            h.check_equal(app.labels(), (text_path, f"/ {len(SJIS) - 1:x}"), "labels after cancel")
            h.check_equal(app.readout(), ("0", excerpt_of(SJIS)), "the readout after cancel")

            # A name where nothing exists: an empty file is made there and shown as empty.
            app.choose(missing)
            app.wait_labels(missing, "/ ffffffff")
            app.wait_readout("ffffffff", "  ")
            h.check_equal(app.item_count(), 0, "items of the empty file")
            h.wait_equal("the progress bar on the empty file", lambda: h.value_of(app.progress), 0)
            h.check(os.path.isfile(missing) and os.path.getsize(missing) == 0,
                    "an empty file was created")
            app.click(app.next_button)  # an empty file has no second page
            app.click(app.select_button)
            app.wait_other_window("the file dialog")
            h.check_equal(app.readout(), ("ffffffff", "  "), "the readout after paging the empty file")
            app.key("Escape")
            app.wait_only_main_window()

            # A pipe is refused at once, reported with its path, and the window returns to empty.
            app.click(app.select_button)
            dialog = app.wait_other_window("the file dialog")
            app.type_into(h.wait_for("the focus", lambda: h.find_focused(dialog), 5.0), fifo)
            app.key("Return")
            message = app.wait_other_window("the error message")
            texts = [h.text_of(node) for node in h.all_nodes(message)]
            h.check(any(fifo in text for text in texts), f"the message names the pipe: {texts!r}")
            app.key("Return")
            app.wait_only_main_window()
            h.wait_for("the empty window after the failed open", app.no_file_state, 5.0)

            app.key("Escape")
            h.check_equal(app.wait_exit(), 0, "the exit status after Escape")

        h.check_equal(display.written_to_home(), [], "what the program wrote to HOME")
        h.check_equal(sorted(os.listdir(display.work)), sorted(
            ["日本語.txt", "not yet there.bin", "pipe"]), "the files in the working folder")


if __name__ == "__main__":
    h.main(test)
