"""Builds the Debian package as a distribution would, twice, and checks it: the two builds are
byte-identical, lintian finds no error or warning, hardening-check finds every hardening in the
program, the manual page renders without a warning; then installs it into a scratch root with dpkg,
starts that copy on its own display and purges it again.

Each build runs from a copy of the source tree in a scratch folder inside the build tree, where
dpkg-buildpackage leaves its packages beside the copy: nothing is written outside the build tree.
The second build runs later, at another path, under another umask, time zone and parallel level.

usage: /usr/bin/python3 package_check.py SOURCE-DIR BUILD-DIR
"""

import glob
import hashlib
import os
import re
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import harness as h  # noqa: E402

pyatspi = h.pyatspi

APP_ID = "local.vemo.viewer"
PACKAGES = ("vemo", "vemo-dbgsym")


def run(*args, timeout=300, **kwargs):
    result = subprocess.run(args, capture_output=True, text=True, timeout=timeout, **kwargs)
    if result.returncode != 0:
        raise h.E2EFailure(f"{' '.join(args)} failed ({result.returncode}):\n{result.stdout}{result.stderr}")
    return result.stdout


def project_version(build):
    with open(os.path.join(build, "CMakeCache.txt")) as f:
        match = re.search(r"^CMAKE_PROJECT_VERSION:STATIC=(.+)$", f.read(), re.M)
    h.check(match, "the build's CMakeCache.txt names the project version")
    return match.group(1)


def copy_tree(source, into):
    """The files git knows of and those it would add, as they are in the work tree."""
    listed = run("git", "-C", source, "ls-files", "-z", "--cached", "--others", "--exclude-standard")
    for name in filter(None, listed.split("\0")):
        path = os.path.join(source, name)
        if os.path.lexists(path):
            os.makedirs(os.path.join(into, os.path.dirname(name)), exist_ok=True)
            shutil.copy2(path, os.path.join(into, name), follow_symlinks=False)


def build_package(source, tree, umask, env):
    """dpkg-buildpackage -us -uc -b in a copy of the source at tree; returns the packages it made,
    by name."""
    copy_tree(source, tree)
    log = os.path.join(os.path.dirname(tree), "build.log")
    old_umask = os.umask(umask)
    try:
        with open(log, "w") as out:
            result = subprocess.run(["dpkg-buildpackage", "-us", "-uc", "-b"], cwd=tree, stdout=out,
                                    stderr=subprocess.STDOUT, env={**os.environ, **env}, timeout=1500)
    finally:
        os.umask(old_umask)
    if result.returncode != 0:
        with open(log) as f:
            tail = f.read()[-6000:]
        raise h.E2EFailure(f"dpkg-buildpackage in {tree} failed ({result.returncode}):\n{tail}")
    debs = {os.path.basename(deb).split("_")[0]: deb
            for deb in glob.glob(os.path.join(os.path.dirname(tree), "*.deb"))}
    h.check_equal(sorted(debs), sorted(PACKAGES), f"the packages built in {tree}")
    return debs


def sha256(path):
    with open(path, "rb") as f:
        return hashlib.sha256(f.read()).hexdigest()


def check_reproducible(first, second):
    differ = []
    for name in PACKAGES:
        sums = sha256(first[name]), sha256(second[name])
        for digest, deb in zip(sums, (first[name], second[name])):
            print(f"{digest}  {deb}")
        if sums[0] != sums[1]:
            differ.append(name)
    if differ and shutil.which("diffoscope"):
        for name in differ:
            subprocess.run(["diffoscope", "--text", "-", first[name], second[name]], timeout=600)
    h.check(not differ, f"the two builds give the same packages; these differ: {differ}")


def check_lintian(changes):
    # Info and pedantic tags are shown, not failed on.
    result = subprocess.run(["lintian", "--fail-on", "error,warning", "--display-info", "--pedantic",
                             changes], capture_output=True, text=True, timeout=600)
    print(f"lintian:\n{result.stdout}", end="")
    h.check_equal(result.returncode, 0, "lintian's exit status (errors and warnings fail)")


def c_start_files_marked():
    """Whether the C library's start files carry the IBT and SHSTK marks: the linker marks a program
    only when every object in it does, so without them no program built here can be marked."""
    for name in ("Scrt1.o", "crti.o", "crtn.o"):
        path = run("gcc", f"-print-file-name={name}").strip()
        if "x86 feature: IBT, SHSTK" not in run("readelf", "-n", path):
            return False
    return True


def check_hardening(exe):
    arch = run("dpkg", "--print-architecture").strip()
    args = ["hardening-check"]
    cf_checked = arch != "amd64" or c_start_files_marked()
    if not cf_checked:
        args.append("--nocfprotection")
    # Debian 13's hardening-check asks every program for AArch64's branch protection: only there.
    usage = subprocess.run(["hardening-check", "--help"], capture_output=True, text=True, timeout=60).stdout
    if arch != "arm64" and "--nobranchprotection" in usage:
        args.append("--nobranchprotection")
    report = run(*args, exe)
    print(report, end="")
    for line in ("Position Independent Executable", "Stack protected", "Fortify Source functions",
                 "Read-only relocations", "Immediate binding"):
        h.check(re.search(rf"^ {line}: yes", report, re.M), f"hardening-check: {line}")
    if arch != "amd64":
        return
    code = run("objdump", "-d", "--no-show-raw-insn", "-M", "intel", exe)
    # hardening-check knows stack-clash protection only by the loop of probes the compiler writes
    # for a frame of more than four pages; the program's largest frames are smaller, for which the
    # compiler probes each page in turn.
    if not re.search(r"^ Stack clash protection: yes", report, re.M):
        # (GCC 12 and 14 probe with a quadword, GCC 16 with a byte.)
        h.check(re.search(r"sub\s+rsp,0x1000\n.*or\s+(?:BYTE|WORD|DWORD|QWORD) PTR \[rsp\],0x0", code),
                "the program probes each page of a large stack frame (-fstack-clash-protection)")
    if cf_checked:
        h.check(re.search(r"^ Control flow integrity: yes", report, re.M), "hardening-check: control flow")
    else:
        print("control flow: the C library's start files here carry no IBT and SHSTK marks, so the"
              " program cannot be marked; its own functions start with endbr64 (-fcf-protection)")
        h.check(code.count("endbr64") > 100, "the program's functions start with endbr64")


def check_manual_page(page):
    for locale in ("C.UTF-8", "C"):
        result = subprocess.run(["man", "--warnings", "-l", page], capture_output=True, text=True,
                                timeout=60, env={**os.environ, "LC_ALL": locale, "MANWIDTH": "80"})
        h.check_equal(result.returncode, 0, f"man's exit status in the {locale} locale")
        h.check_equal(result.stderr, "", f"man's warnings in the {locale} locale")
        h.check("vemo - hex-dump viewer for any file" in result.stdout, f"the page's name line: {result.stdout[:300]}")


def check_contents(deb, version, changelog):
    fields = dict(line.split(": ", 1) for line in
                  run("dpkg-deb", "-f", deb, "Package", "Version", "Depends", "Recommends").splitlines())
    h.check_equal(fields.get("Package"), "vemo", "the package name")
    h.check_equal(fields.get("Version"), version, "the package version, the project's")
    depends = fields.get("Depends", "")
    # The library scan names Qt's widgets; what it cannot see is added by hand.
    for needed in ("libqt6widgets6", "libc6", "qt6-qpa-plugins", "qt6-wayland", "fonts-ipafont-gothic"):
        h.check(needed in depends, f"the package depends on {needed}: {depends}")
    recommends = fields.get("Recommends", "")
    h.check("xdg-utils" in recommends, f"the package recommends xdg-utils for its help: {recommends}")

    contents = run("dpkg-deb", "-c", deb)
    for path in ("./usr/bin/vemo", f"./usr/share/applications/{APP_ID}.desktop",
                 f"./usr/share/metainfo/{APP_ID}.metainfo.xml",
                 "./usr/share/icons/hicolor/128x128/apps/vemo.png", "./usr/share/man/man1/vemo.1.gz",
                 "./usr/share/vemo/help/index.html", "./usr/share/vemo/help/index.en.html",
                 "./usr/share/doc/vemo/copyright", "./usr/share/doc/vemo/changelog.gz"):
        h.check(re.search(rf"\s{re.escape(path)}$", contents, re.M), f"the package holds {path}")

    # apt resolves the package's dependencies against what is installed, without installing.
    simulated = run("apt-get", "install", "--simulate", "--no-install-recommends", os.path.abspath(deb),
                    env={**os.environ, "LC_ALL": "C"})
    h.check("Inst vemo" in simulated, f"apt-get would install the package:\n{simulated}")

    # The metainfo's release is the changelog's.
    date = run("dpkg-parsechangelog", "-l", changelog, "-S", "Timestamp").strip()
    release = run("date", "-u", "-d", f"@{date}", "+%Y-%m-%d").strip()
    with tempfile.TemporaryDirectory() as unpacked:
        run("dpkg-deb", "-x", deb, unpacked)
        with open(os.path.join(unpacked, f"usr/share/metainfo/{APP_ID}.metainfo.xml")) as f:
            metainfo = f.read()
        with open(os.path.join(unpacked, f"usr/share/applications/{APP_ID}.desktop")) as f:
            entry = f.read()
        icon = run("file", "-b", os.path.join(unpacked, "usr/share/icons/hicolor/128x128/apps/vemo.png"))
        check_desktop_files(unpacked)
    h.check("PNG image data, 128 x 128" in icon, f"the 128 icon is a 128 x 128 PNG: {icon}")
    h.check(re.search(r"^Exec=vemo %f$", entry, re.M), "the desktop entry starts vemo with one file or none")
    h.check(re.search(r"^MimeType=application/octet-stream;", entry, re.M), "the desktop entry takes any file")
    h.check(f"X-Vemo-Version={version}\n" in entry, "the desktop entry carries the version")
    h.check(f'<release version="{version}" date="{release}"/>' in metainfo,
            f"the metainfo names release {version} of {release}, as the changelog does")


def check_desktop_files(root):
    """The desktop entry's icon is one the package installs for the desktop's icon theme, and the
    metainfo names the desktop entry and the icon the package installs: the validators read each
    file alone, and take any name."""
    apps = os.path.join(root, "usr/share/applications")
    entries = sorted(os.listdir(apps)) if os.path.isdir(apps) else []
    h.check_equal(entries, [f"{APP_ID}.desktop"], "the desktop entries the package installs")
    with open(os.path.join(apps, f"{APP_ID}.desktop")) as f:
        icon = re.search(r"^Icon=(.*)$", f.read(), re.M)
    h.check(icon, "the desktop entry names an icon")
    icons = sorted(os.path.relpath(path, root) for path in
                   glob.glob(os.path.join(root, f"usr/share/icons/hicolor/*/apps/{icon.group(1)}.*")))
    h.check(icons, f"the package installs icon {icon.group(1)!r} under usr/share/icons/hicolor/*/apps/")
    with open(os.path.join(root, f"usr/share/metainfo/{APP_ID}.metainfo.xml")) as f:
        metainfo = f.read()
    launchable = re.findall(r'<launchable type="desktop-id">([^<]*)</launchable>', metainfo)
    h.check_equal(launchable, entries, "the desktop entry the metainfo launches")
    stock = re.findall(r'<icon type="stock">([^<]*)</icon>', metainfo)
    h.check_equal(stock, [icon.group(1)], "the metainfo's icon, the desktop entry's")


class ScratchRoot:
    """A root of its own for dpkg: its own database, no maintainer script run outside it."""

    def __init__(self, path):
        self.path = path
        self.admin = os.path.join(path, "var/lib/dpkg")
        for sub in ("updates", "info", "triggers"):
            os.makedirs(os.path.join(self.admin, sub))
        open(os.path.join(self.admin, "status"), "w").close()

    def dpkg(self, *args):
        # The dependencies are the system's, checked above with apt.
        return run("dpkg", "--force-not-root", "--force-depends", f"--instdir={self.path}",
                   f"--admindir={self.admin}", "--log=/dev/null", *args)

    def files(self):
        found = set()
        for folder, dirs, names in os.walk(self.path):
            dirs[:] = [d for d in dirs if os.path.join(folder, d) != self.admin]
            found.update(os.path.relpath(os.path.join(folder, n), self.path) for n in dirs + names)
        return found - {"var", "var/lib"}


def check_installed(deb):
    with tempfile.TemporaryDirectory(prefix="root-", dir=os.path.dirname(deb)) as path:
        root = ScratchRoot(path)
        root.dpkg("--install", deb)
        listed = {line.lstrip("/") for line in root.dpkg("--listfiles", "vemo").splitlines()} - {"."}
        h.check(listed <= root.files() and "usr/bin/vemo" in listed, "dpkg installed the package's files")
        with h.Display() as display:
            handler = h.RecordingHandler(display)
            with h.Vemo(display, os.path.join(path, "usr/bin/vemo"), env=handler.env) as app:
                h.check(app.no_file_state(), "the installed program starts empty")
                # The help button finds the page the package put beside the program.
                app.click(h.require(app.window, pyatspi.ROLE_PUSH_BUTTON, "ﾍﾙﾌﾟ"))
                h.wait_for("the help page handed over", handler.opened)
                h.check_equal(handler.opened(), [os.path.join(path, "usr/share/vemo/help/index.html")],
                              "what the help button handed over")
                app.key("Escape")
                h.check_equal(app.wait_exit(), 0, "the exit status after Escape")
        root.dpkg("--purge", "vemo")
        h.check_equal(sorted(root.files()), [], "what the purge left behind")


def test(source, build):
    version = project_version(build)
    jobs = min(os.cpu_count() or 2, 8)
    keep = os.environ.get("VEMO_E2E_KEEP") is not None
    scratch = tempfile.mkdtemp(prefix="package-check-", dir=build)
    try:
        first = build_package(source, os.path.join(scratch, "one", "vemo"), 0o022,
                              {"DEB_BUILD_OPTIONS": f"parallel={jobs}", "TZ": "UTC"})
        second = build_package(source, os.path.join(scratch, "second", "build", "vemo-tree"), 0o002,
                               {"DEB_BUILD_OPTIONS": f"parallel={max(jobs // 2, 1)}", "TZ": "JST-9"})
        check_reproducible(first, second)
        deb = first["vemo"]
        check_lintian(glob.glob(os.path.join(os.path.dirname(deb), "*.changes"))[0])
        check_contents(deb, version, os.path.join(source, "debian/changelog"))
        with tempfile.TemporaryDirectory(dir=scratch) as unpacked:
            run("dpkg-deb", "-x", deb, unpacked)
            check_hardening(os.path.join(unpacked, "usr/bin/vemo"))
            check_manual_page(os.path.join(unpacked, "usr/share/man/man1/vemo.1.gz"))
        check_installed(deb)
    finally:
        if keep:
            print(f"kept {scratch}")
        else:
            shutil.rmtree(scratch, ignore_errors=True)


if __name__ == "__main__":
    h.main(test)
