#!/usr/bin/env bash
# Installs what vemo's build, the program and its tests need on Debian 12, 13 and testing.
# Safe to run again: apt-get skips what is already there.
set -euo pipefail

packages=(
  # build; git lists the files the format check and the package's builds take
  cmake g++ make git pkg-config qt6-base-dev libgtest-dev libbenchmark-dev libx11-dev clang-format
  # build: xcb, to ask the X server where it shows a window
  libxcb1-dev
  # the benchmarks: a start timed to the first full paint, read from the X server's damage reports
  libxdamage-dev
  # run: the dialog font's stand-in, Qt's X11 platform plugin and Japanese texts
  fonts-ipafont-gothic qt6-qpa-plugins qt6-translations-l10n
  # tests: a virtual X display, input from outside, the accessibility bus, screenshots
  xvfb xauth xdotool x11-xkb-utils dbus at-spi2-core python3-pyatspi x11-apps imagemagick
  # tests: gdbus, to ask a desktop's services on the bus
  libglib2.0-bin
  # tests: real window managers, and reading and sending what they read (xprop, xwininfo, wmctrl)
  metacity openbox x11-utils wmctrl
  # tests: the desktops users run, each started headless: KDE's KWin (X11 and Wayland), GNOME's
  # mutter, the tiling i3 and sway, Xfce's xfwm4; XWayland for X11 programs on the Wayland ones,
  # and xhost to let the tests reach the XWayland of a sway that runs as another user
  kwin-x11 kwin-wayland mutter i3-wm sway xfwm4 xwayland x11-xserver-utils
  # tests: Plasma's window frames, without which KWin 6 frames no Wayland client's window
  kwin-style-breeze
  # tests: Qt's Wayland platform plugin (the program runs natively there too), and screenshots on
  # sway
  qt6-wayland grim
  # desktop metadata checks
  file desktop-file-utils appstream
  # the Debian package: its build (dpkg-buildpackage, dh) and its checks (lintian, hardening-check,
  # the manual page rendered by man)
  build-essential debhelper devscripts lintian man-db
  # tests: the other Debian releases, each in a minimal root that debootstrap makes
  debootstrap
  # tests: a small FUSE file system of their own whose entries answer slowly or never
  libfuse3-dev fuse3
)

# Two runs at once (two builds side by side) would trip over apt's locks: the second waits here.
exec 9>>"${TMPDIR:-/tmp}/vemo-install-deps.lock"
flock 9

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then
  echo "install-deps: everything is installed"
  exit 0
fi

sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)
echo "install-deps: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
# The system's own apt runs (unattended upgrades) hold the locks for a while: wait for them.
apt=("${sudo[@]}" apt-get -o DPkg::Lock::Timeout=600)
for attempt in 1 2 3 4 5 6; do
  "${apt[@]}" update -q && break
  [ "$attempt" -lt 6 ] || exit 1
  sleep 10
done
"${apt[@]}" install -y -q --no-install-recommends "${missing[@]}"
