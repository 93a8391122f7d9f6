#!/usr/bin/env bash
# Runs a make target of this tree inside a fresh minimal root of a Debian release, as a new user
# of that release would: nothing in the root but `debootstrap --variant=minbase` and `make`; the
# target's own first step installs the rest.
#
#   scripts/release-root.sh RELEASE [TARGET]      RELEASE: bookworm, trixie, forky, sid; TARGET: test
#
# The bare root of each release is made once and kept under VEMO_ROOTS (default
# /var/tmp/vemo-roots), with the packages apt downloads; each run works in a new copy of it, so
# what one run installs never reaches the next. The tree is copied in as git sees it (tracked files
# and new ones not ignored). The target runs with no network (the root's own loopback only): its
# X displays and buses stay apart from the machine's and from other roots'; the packages it needs
# are installed before that, with the network.
set -euo pipefail

release=${1:?usage: $0 RELEASE [TARGET]}
target=${2:-test}
src=$(cd "$(dirname "$0")/.." && pwd)
roots=${VEMO_ROOTS:-/var/tmp/vemo-roots}

case "$release" in
  bookworm | trixie | forky | sid) ;;
  *) echo "release-root: unknown release '$release' (bookworm, trixie, forky or sid)" >&2; exit 2 ;;
esac
if [ "$(id -u)" -ne 0 ]; then
  exec sudo --preserve-env=VEMO_ROOTS,JOBS "$0" "$@"
fi

# The archive the machine's own apt uses; a release's Release files may be past their
# Valid-Until date where the archive is a snapshot.
mirror=$(sed -n 's/^URIs: *\([^ ]*\/debian\)$/\1/p' /etc/apt/sources.list.d/*.sources 2>/dev/null | head -n1)
[ -n "$mirror" ] || mirror=$(sed -n 's/^deb  *\([^ ]*\/debian\)  *.*/\1/p' /etc/apt/sources.list 2>/dev/null | head -n1)
[ -n "$mirror" ] || { echo "release-root: no Debian archive in the machine's apt sources" >&2; exit 1; }

base=$roots/$release.base
cache=$roots/$release.apt
mkdir -p "$roots" "$cache/partial"

# Everything made below goes when the run ends, mounts first (the root stays where VEMO_ROOT_KEEP
# is set, to look into).
run=$(mktemp -d "$roots/$release.run.XXXXXX")
root=$run/root
cleanup() {
  set +e
  grep -o " $run/[^ ]*" /proc/self/mounts | sort -r | while read -r m; do umount -l "$m"; done
  if [ -n "${VEMO_ROOT_KEEP:-}" ]; then
    echo "release-root: the root is kept in $root"
  else
    rm -rf --one-file-system "$run"
  fi
}
trap cleanup EXIT

if [ ! -e "$base/.complete" ]; then
  echo "release-root: making a minimal root of $release in $base"
  rm -rf --one-file-system "$base"
  # debootstrap knows a release by its script; a newer testing than it knows is made like sid.
  script=/usr/share/debootstrap/scripts/$release
  [ -e "$script" ] || script=/usr/share/debootstrap/scripts/sid
  debootstrap --variant=minbase --include=make --cache-dir="$cache" \
    "$release" "$base" "$mirror" "$script" > "$roots/$release.debootstrap.log" 2>&1 ||
    { tail -n 30 "$roots/$release.debootstrap.log" >&2; exit 1; }
  # A snapshot archive's testing lists may be past their Valid-Until date.
  echo 'Acquire::Check-Valid-Until "false";' > "$base/etc/apt/apt.conf.d/10vemo-valid-until"
  touch "$base/.complete"
fi

cp -a "$base" "$root"
# A clone of the tree, with what is changed and new in the work tree over it (the same as the
# clone where all is committed, as in CI).
git clone -q --no-hardlinks "$src" "$root/src"
git -C "$src" ls-files -z --cached --others --exclude-standard |
  (cd "$src" && xargs -0 sh -c 'for f; do [ -e "$f" ] || [ -L "$f" ] && printf "%s\0" "$f"; done' sh) |
  tar -C "$src" --null -T - -cf - | tar -C "$root/src" -xf -
cp /etc/resolv.conf "$root/etc/resolv.conf"

# What a container gives a process: /proc, /sys, /dev (with /dev/fuse for the tests' own file
# system), a private /tmp, /run and /dev/shm; apt's downloads kept for the next run.
mounts() {
  mount -t proc proc "$root/proc"
  mount -t sysfs sys "$root/sys"
  mount --rbind /dev "$root/dev"
  mount --make-rslave "$root/dev"
  mount -t tmpfs -o mode=1777 tmpfs "$root/dev/shm"
  mount -t tmpfs -o mode=1777 tmpfs "$root/tmp"
  mount -t tmpfs -o mode=755 tmpfs "$root/run"
  mount --bind "$cache" "$root/var/cache/apt/archives"
}

# VEMO_RELEASE_ROOT keeps the root's own `make test` from making roots in turn.
env_in=(env -i HOME=/root PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin
  LANG=C.UTF-8 TERM=dumb VEMO_RELEASE_ROOT=$release ${JOBS:+JOBS=$JOBS} ${CI:+CI=$CI})

echo "release-root: $release: installing what the tree asks for"
unshare -m --propagation private bash -c "set -e; $(declare -f mounts); root=$root cache=$cache; mounts
  exec chroot $root ${env_in[*]} bash -c 'cd /src && make deps'"

echo "release-root: $release: make $target (no network)"
start=$(date +%s)
status=0
unshare -m -n --propagation private bash -c "set -e; $(declare -f mounts); root=$root cache=$cache; mounts
  ip link set lo up 2>/dev/null || true
  exec chroot $root ${env_in[*]} bash -c 'cd /src && make $target'" || status=$?
echo "release-root: $release: make $target ended with status $status after $(( $(date +%s) - start )) s"
exit "$status"
