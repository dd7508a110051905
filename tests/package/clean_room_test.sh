#!/usr/bin/env bash
# The Debian packages as a user on a clean Debian 12 gets them: a minimal
# system made with debootstrap from Debian's own packages (kept as a tar in
# a cache folder between runs), unpacked into a temp folder; each package
# installed there with apt, one after the other, and used:
#   moveplate-script   alone, with no Qt and no X library in the system;
#                      an example replays to its pinned trace
#   python3-moveplate  steps a plate to the runner's stats line
#   moveplate          the window starts under Xvfb: its screenshot shows it
#   moveplate-web      the page's files, and index.html names its script
# Usage: clean_room_test.sh BUILD (configured with MOVEPLATE_WEB_PAGE).
# Needs root (debootstrap, chroot) and Debian's mirror.
set -euo pipefail
build=$(realpath "$1")
source_dir=$(realpath "$(dirname "$0")/../..")
fail() { echo "FAIL: $*"; exit 1; }
[ "$(id -u)" = 0 ] || fail "the clean room needs root (debootstrap and chroot)"
for tool in debootstrap cpack unshare chroot lintian; do
  command -v "$tool" > /dev/null || fail "$tool is not installed (scripts/setup.sh installs it)"
done
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
export TMPDIR="$tmp"  # lintian leaves its scratch here

(cd "$build" && cpack -G DEB -B "$tmp/out" > "$tmp/cpack.log" 2>&1) || { cat "$tmp/cpack.log"; fail "cpack"; }
for package in moveplate-script moveplate-video moveplate python3-moveplate moveplate-web; do
  ls "$tmp"/out/${package}_*.deb > /dev/null 2>&1 || fail "cpack made no $package"
done
lintian --fail-on error "$tmp"/out/moveplate-web_*.deb > /dev/null 2>&1 || fail "lintian reports errors for moveplate-web"

# The base system, made once (a few minutes) and kept.
cache=${MOVEPLATE_CACHE:-/var/cache/moveplate}
base=$cache/bookworm-minbase.tar
mirror=$(sed -n 's/^URIs: *//p' /etc/apt/sources.list.d/debian.sources 2> /dev/null | head -n 1)
mirror=${mirror:-http://deb.debian.org/debian}
if [ ! -s "$base" ]; then
  mkdir -p "$cache"
  debootstrap --variant=minbase bookworm "$tmp/made" "$mirror" > "$tmp/debootstrap.log" 2>&1 ||
    { tail -n 20 "$tmp/debootstrap.log"; fail "debootstrap"; }
  tar -C "$tmp/made" -cf "$base.part" . && mv "$base.part" "$base"
  rm -rf "$tmp/made"
fi
root=$tmp/root
mkdir "$root"
tar -C "$root" -xf "$base"
cp /etc/resolv.conf "$root/etc/resolv.conf"
mkdir "$root/debs" "$root/work"
cp "$tmp"/out/*.deb "$root/debs/"
cp "$source_dir"/examples/first_steps.mps "$source_dir"/examples/first_steps.expected "$root/work/"

# A command inside, in mount and process namespaces of its own: its /proc
# and the host's package cache (the downloads are kept) go when it ends, and
# when unshare ends every process inside ends with it.
inside() { (exec_inside "$@"); }
exec_inside() {
  exec unshare --mount --pid --fork --kill-child sh -c '
    root=$1; shift
    mount --make-rprivate /
    mount -t proc proc "$root/proc"
    mount --bind /var/cache/apt/archives "$root/var/cache/apt/archives"
    exec chroot "$root" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LANG=C.UTF-8 \
      DEBIAN_FRONTEND=noninteractive "$@"' sh "$root" "$@"
}
# Installs with apt and says how many packages it pulled in.
install() {
  inside apt-get install -y -q "$@" > "$tmp/apt.log" 2>&1 || { tail -n 20 "$tmp/apt.log"; fail "apt-get install $*"; }
  echo "${*##*/}: $(sed -n 's/.* \([0-9]*\) newly installed.*/\1/p' "$tmp/apt.log") packages newly installed"
}
# A package's file as the system inside sees it.
deb() { echo "/debs/$(basename "$(ls "$root"/debs/"$1"_*.deb)")"; }
inside apt-get update -q > "$tmp/apt.log" 2>&1 || { cat "$tmp/apt.log"; fail "apt-get update"; }

install "$(deb moveplate-script)"
desktop=$(inside dpkg-query -W -f '${Package}\n' | grep -E '^(libqt|qt6|libx11|libxcb|libav|libgl)' || true)
[ -z "$desktop" ] || fail "the runner brought a desktop: $desktop"
inside sh -c 'cd /work && moveplate-script first_steps.mps > first_steps.trace' || fail "the runner in the clean room"
cmp "$root/work/first_steps.trace" "$root/work/first_steps.expected" || fail "the example's trace differs"
runner=$(printf 'seed 5\ncreate-pts\nstep 24\nstats\n' | inside moveplate-script -)

install "$(deb python3-moveplate)"
module=$(inside python3 -c '
import moveplate
p = moveplate.Plate(seed=5)
p.create_points()
p.step(24)
s = p.stats()
print("stats step=%d agents=%d red=%d blue=%d yellow=%d bonds=%d" % tuple(s[k] for k in
      ("step", "agents", "red", "blue", "yellow", "bonds")))') || fail "python3 -c 'import moveplate'"
[ "$module" = "$(tail -n 1 <<< "$runner")" ] || fail "the module says '$module', the runner '$runner'"

install "$(deb moveplate)" "$(deb moveplate-video)" xvfb
mkdir "$root/work/screen"
# The window under Xvfb, whose screen is a file (the screenshot): waited for
# until it is lit where the window is, then stopped with its namespace. Xvfb
# takes a free display of its own (-displayfd): abstract sockets are shared
# with the host.
( exec_inside sh -c 'Xvfb -displayfd 1 -screen 0 1024x768x24 -fbdir /work/screen -nolisten tcp > /work/display &
  for k in $(seq 1 300); do [ -s /work/display ] && break; sleep 0.1; done
  [ -s /work/display ] || { echo "Xvfb did not start"; exit 1; }
  DISPLAY=:$(cat /work/display) QT_QPA_PLATFORM=xcb exec moveplate' ) > "$tmp/window.log" 2>&1 &
window=$!
trap 'kill -KILL $window 2> /dev/null || true; wait $window 2> /dev/null || true; rm -rf "$tmp"' EXIT
lit() {
  /usr/bin/python3 - "$root/work/screen/Xvfb_screen0" <<'PY'
import struct, sys
try:
    data = open(sys.argv[1], "rb").read()
    fields = struct.unpack(">25I", data[:100])
except (OSError, struct.error):
    print(0)
    sys.exit()
size, width, height, bpp, line, colours = fields[0], fields[4], fields[5], fields[11], fields[12], fields[19]
at = size + 12 * colours
print(sum(1 for y in range(0, height, 4) for x in range(0, width, 4)
          if data[at + y * line + x * bpp // 8:at + y * line + x * bpp // 8 + 3] != b"\0\0\0"))
PY
}
for k in $(seq 1 600); do
  [ "$(lit)" -gt 1000 ] && break
  kill -0 $window 2> /dev/null || { cat "$tmp/window.log"; fail "the window ended under Xvfb"; }
  sleep 0.1
done
lit=$(lit)
cp "$root/work/screen/Xvfb_screen0" "$tmp/screenshot.xwd"
kill -KILL $window 2> /dev/null || true  # unshare ignores SIGTERM while it waits; its namespace dies with it
wait $window 2> /dev/null || true
[ "$lit" -gt 1000 ] || { cat "$tmp/window.log"; fail "the window's screenshot is dark ($lit lit samples)"; }
echo "the window under Xvfb: $lit lit samples of 49152"

install "$(deb moveplate-web)"
for f in index.html page.js plate_worker.js paint_worker.js moveplate-core.js page.css; do
  [ -s "$root/usr/share/moveplate/web/$f" ] || fail "moveplate-web has no $f"
done
grep -q 'src="page.js"' "$root/usr/share/moveplate/web/index.html" || fail "index.html names no script"
[ -s "$root/usr/share/doc/moveplate-web/README" ] || fail "moveplate-web has no README"
echo "1 passed, 0 failed"
