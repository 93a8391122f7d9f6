""""ﾍﾙﾌﾟ" hands the help page to the desktop's handler for HTML, here an xdg-open that records what it
is handed: the page of the build tree, once a press, and, with the build directory given, the page
that `cmake --install` put beside the installed program. Without a handler, or without the page,
a message says what is missing and the program goes on.

usage: /usr/bin/python3 test_help.py PATH-TO-VEMO [BUILD-DIR]
"""

import os
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness as h  # noqa: E402

pyatspi = h.pyatspi


def page_beside(exe):
    """Where the program looks for its page: share/vemo/help/ beside the folder it lies in."""
    return os.path.normpath(os.path.join(os.path.dirname(exe), "..", "share", "vemo", "help",
                                         "index.html"))


def press_help(app):
    app.click(h.require(app.window, pyatspi.ROLE_PUSH_BUTTON, "ﾍﾙﾌﾟ"))


def check_message(app, expected):
    message = app.wait_other_window("the help's message")
    texts = [h.text_of(node) for node in h.all_nodes(message)]
    h.check(expected in texts, f"the message {expected!r} among {texts!r}")
    app.key("Return")
    app.wait_only_main_window()


def check_page_opens(display, exe, page):
    """Two presses hand the page over twice; the program keeps running."""
    handler = h.RecordingHandler(display)
    with h.Vemo(display, exe, env=handler.env) as app:
        for presses in (1, 2):
            press_help(app)
            h.wait_for(f"the page handed over {presses} times", lambda: len(handler.opened()) >= presses)
        h.check_equal(handler.opened(), [page, page], "what the handler was handed")
        h.check(app.other_window() is None, "no message beside the page")
        app.key("Escape")
        h.check_equal(app.wait_exit(), 0, "the exit status after Escape")


def test(exe, build=None):
    with h.Display() as display:
        page = page_beside(exe)
        h.check(os.path.isfile(page), f"the build tree holds the page at {page}")
        with open(page, encoding="utf-8") as f:
            html = f.read()
        for needed in ('<html lang="ja">', "Vemo のヘルプ", "Shift</kbd>+<kbd>F10", 'href="index.en.html"'):
            h.check(needed in html, f"the page holds {needed!r}")
        h.check(os.path.isfile(os.path.join(os.path.dirname(page), "index.en.html")),
                "the English page lies beside it")
        check_page_opens(display, exe, page)

        # No handler for HTML anywhere on the PATH.
        empty = os.path.join(display.scratch, "no handler")
        os.mkdir(empty)
        with h.Vemo(display, exe, env={"PATH": empty}) as app:
            press_help(app)
            check_message(app, f'ヘルプ ファイル "{page}" を開けません: '
                               "HTML を表示するプログラム (xdg-open) が見つかりません。")
            h.check(app.no_file_state(), "the window after the message")
            app.key("Escape")
            h.check_equal(app.wait_exit(), 0, "the exit status after Escape")

        if build is None:
            return
        prefix = os.path.join(display.scratch, "prefix")
        subprocess.run(["cmake", "--install", build, "--prefix", prefix], check=True,
                       capture_output=True, timeout=120)
        installed = os.path.join(prefix, "bin", "vemo")
        installed_page = os.path.join(prefix, "share", "vemo", "help", "index.html")
        h.check(os.path.isfile(installed_page), f"cmake --install put the page at {installed_page}")
        check_page_opens(display, installed, installed_page)

        # The page gone: the message names it.
        os.remove(installed_page)
        with h.Vemo(display, installed, env=h.RecordingHandler(display).env) as app:
            press_help(app)
            check_message(app, f'ヘルプ ファイル "{installed_page}" が見つかりません。')
            app.key("Escape")
            h.check_equal(app.wait_exit(), 0, "the exit status after Escape")


if __name__ == "__main__":
    h.main(test)
