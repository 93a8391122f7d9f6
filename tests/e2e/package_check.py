"""Builds the Debian package from a configured and built tree, checks what it holds and what it
depends on, unpacks it into a scratch root and starts that copy on its own display.

usage: /usr/bin/python3 package_check.py BUILD-DIR
"""

import glob
import os
import re
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness as h  # noqa: E402

APP_ID = "local.vemo.viewer"


def run(*args, **kwargs):
    return subprocess.run(args, check=True, capture_output=True, text=True, timeout=300, **kwargs).stdout


def project_version(build):
    with open(os.path.join(build, "CMakeCache.txt")) as f:
        match = re.search(r"^CMAKE_PROJECT_VERSION:STATIC=(.+)$", f.read(), re.M)
    h.check(match, "the build's CMakeCache.txt names the project version")
    return match.group(1)


def test(build):
    version = project_version(build)
    with tempfile.TemporaryDirectory(prefix="vemo-package-") as scratch:
        run("cpack", "-G", "DEB", "--config", os.path.join(build, "CPackConfig.cmake"), "-B", scratch)
        debs = glob.glob(os.path.join(scratch, "vemo_*.deb"))
        h.check_equal(len(debs), 1, "packages built")
        deb = debs[0]

        fields = dict(line.split(": ", 1) for line in
                      run("dpkg-deb", "-f", deb, "Package", "Version", "Depends").splitlines())
        h.check_equal(fields.get("Package"), "vemo", "the package name")
        h.check_equal(fields.get("Version"), version, "the package version")
        depends = fields.get("Depends", "")
        # The library scan names Qt's widgets; what it cannot see is added by hand.
        for needed in ("libqt6widgets6", "libc6", "qt6-qpa-plugins", "fonts-ipafont-gothic"):
            h.check(needed in depends, f"the package depends on {needed}: {depends}")

        contents = run("dpkg-deb", "-c", deb)
        for path in ("./usr/bin/vemo", f"./usr/share/applications/{APP_ID}.desktop",
                     f"./usr/share/metainfo/{APP_ID}.metainfo.xml",
                     "./usr/share/icons/hicolor/128x128/apps/vemo.png",
                     "./usr/share/vemo/help/index.html", "./usr/share/vemo/help/index.en.html"):
            h.check(re.search(rf"\s{re.escape(path)}$", contents, re.M),
                    f"the package holds {path}")

        # apt resolves the package's dependencies against what is installed, without installing.
        simulated = run("apt-get", "install", "--simulate", "--no-install-recommends",
                        os.path.abspath(deb), env={**os.environ, "LC_ALL": "C"})
        h.check("Inst vemo" in simulated, f"apt-get would install the package:\n{simulated}")

        root = os.path.join(scratch, "root")
        run("dpkg", "-x", deb, root)
        icon = run("file", "-b", os.path.join(root, "usr/share/icons/hicolor/128x128/apps/vemo.png"))
        h.check("PNG image data, 128 x 128" in icon, f"the 128 icon is a 128 x 128 PNG: {icon}")
        with open(os.path.join(root, f"usr/share/applications/{APP_ID}.desktop")) as f:
            entry = f.read()
        h.check(re.search(r"^Exec=vemo$", entry, re.M), "the desktop entry starts vemo with no file")
        h.check(f"X-Vemo-Version={version}\n" in entry, "the desktop entry carries the version")

        recommends = run("dpkg-deb", "-f", deb, "Recommends")
        h.check("xdg-utils" in recommends, f"the package recommends xdg-utils for its help: {recommends}")

        with h.Display() as display:
            handler = h.RecordingHandler(display)
            with h.Vemo(display, os.path.join(root, "usr/bin/vemo"), env=handler.env) as app:
                h.check(app.no_file_state(), "the unpacked program starts empty")
                # The help button finds the page the package put beside the program.
                app.click(h.require(app.window, "push button", "ﾍﾙﾌﾟ"))
                h.wait_for("the help page handed over", handler.opened)
                h.check_equal(handler.opened(), [os.path.join(root, "usr/share/vemo/help/index.html")],
                              "what the help button handed over")
                app.key("Escape")
                h.check_equal(app.wait_exit(), 0, "the exit status after Escape")


if __name__ == "__main__":
    h.main(test)
