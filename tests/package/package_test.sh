#!/usr/bin/env bash
# Builds the Debian packages with CPack, has lintian check each (no errors
# allowed), checks that the runner's package needs no Qt, X or FFmpeg,
# unpacks them with dpkg-deb into one temp folder and runs the programs from
# there: versions, a short scenario with a picture and a video (the plugin
# found beside the unpacked programs), the MIME type and the papers.
set -euo pipefail
build=$1
for tool in cpack dpkg-deb lintian desktop-file-validate update-mime-database; do
  command -v "$tool" > /dev/null || { echo "FAIL: $tool is not installed (scripts/setup.sh installs it)"; exit 1; }
done
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
export TMPDIR="$tmp"  # lintian and the programs leave their scratch here
fail() { echo "FAIL: $*"; exit 1; }

(cd "$build" && cpack -G DEB -B "$tmp/out" > "$tmp/cpack.log" 2>&1) || { cat "$tmp/cpack.log"; fail "cpack"; }
deb() { ls "$tmp"/out/"$1"_*.deb 2> /dev/null || fail "no package $1"; }
for package in moveplate-script moveplate-video moveplate python3-moveplate; do
  echo "package: $(basename "$(deb $package)")"
  lintian --fail-on error --tag-display-limit 0 "$(deb $package)" 2>&1 | grep -v "running with root privileges" || true
  lintian --fail-on error "$(deb $package)" > /dev/null 2>&1 || fail "lintian reports errors for $package"
  [[ $(dpkg-deb -f "$(deb $package)" Homepage) == "" ]] || fail "$package names a homepage that is none"
done

depends() { dpkg-deb -f "$(deb "$1")" Depends; }
[[ $(depends moveplate-script) != *qt* && $(depends moveplate-script) != *libx* &&
   $(depends moveplate-script) != *libav* ]] || fail "the runner depends on a desktop: $(depends moveplate-script)"
for needed in libqt6widgets6 libqt6charts6 qt6-qpa-plugins "moveplate-script (=" "moveplate-video (="; do
  [[ $(depends moveplate) == *"$needed"* ]] || fail "the window's Depends lacks $needed: $(depends moveplate)"
done
[[ $(depends moveplate-video) == *libavcodec* ]] || fail "the plugin's Depends lacks FFmpeg: $(depends moveplate-video)"
for needed in python3-numpy python3-pandas "python3 (<<"; do
  [[ $(depends python3-moveplate) == *"$needed"* ]] || fail "the module's Depends lacks $needed"
done

root=$tmp/root
for package in "$tmp"/out/*.deb; do dpkg-deb -x "$package" "$root"; done
for f in usr/bin/moveplate usr/bin/moveplate-script usr/lib/moveplate/moveplate-video.so \
         usr/share/applications/moveplate.desktop usr/share/icons/hicolor/scalable/apps/moveplate.svg \
         usr/share/mime/packages/moveplate.xml usr/share/man/man1/moveplate.1.gz \
         usr/share/man/man1/moveplate-script.1.gz usr/share/doc/moveplate/copyright \
         usr/share/doc/moveplate-script/copyright usr/lib/python3/dist-packages/moveplate/__init__.py; do
  [[ -e $root/$f ]] || fail "the package has no $f"
done
grep -q '^Name=MovePlate$' "$root/usr/share/applications/moveplate.desktop" || fail "the menu entry is not MovePlate"
# Debian 12's validator: errors fail, hints do not.
desktop-file-validate "$root/usr/share/applications/moveplate.desktop" > "$tmp/desktop.log" 2>&1 ||
  fail "desktop-file-validate: $(cat "$tmp/desktop.log")"
grep -q '^License: Expat$' "$root/usr/share/doc/moveplate/copyright" || fail "the copyright names no licence"
grep -q '^Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/$' \
  "$root/usr/share/doc/moveplate/copyright" || fail "the copyright is not machine-readable"
grep -q '^MimeType=application/x-moveplate-state;$' "$root/usr/share/applications/moveplate.desktop" ||
  fail "the desktop entry does not open state files"

version=$(sed -n 's/^project(MovePlate VERSION \([0-9.]*\).*/\1/p' "$(dirname "$0")/../../CMakeLists.txt")
[[ $("$root/usr/bin/moveplate-script" --version) == *"$version"* ]] || fail "moveplate-script --version"
[[ $("$root/usr/bin/moveplate" --version) == "moveplate $version" ]] || fail "moveplate --version"

cd "$tmp"
printf 'seed 5\ncreate-pts\nstep 20\npng plate.png\nvideo plate.mp4\nstep 4\nvideo off\nsave plate.mpstate\nstats\n' \
  | "$root/usr/bin/moveplate-script" - > trace.txt || fail "the scenario: $(cat trace.txt)"
grep -q '^stats step=24 agents=100 ' trace.txt || fail "unexpected trace: $(cat trace.txt)"
[[ -s plate.png && -s plate.mp4 ]] || fail "no picture or no video from the unpacked runner"

# The MIME type compiles, and a saved state is recognised by its name and by its first bytes.
update-mime-database "$root/usr/share/mime" > /dev/null 2>&1 || fail "update-mime-database"
grep -q 'application/x-moveplate-state:\*\.mpstate' "$root/usr/share/mime/globs2" || fail "no glob for *.mpstate"
grep -q 'application/x-moveplate-state' "$root/usr/share/mime/magic" || fail "no magic for state files"
head -c 16 plate.mpstate | grep -q 'MOVEPLATE STATE' || fail "state files no longer begin as the MIME type says"

# Installed straight into a prefix: everything, the Python package too, lands under it.
prefix=$tmp/prefix
cmake --install "$build" --prefix "$prefix" > "$tmp/install.log" 2>&1 || { cat "$tmp/install.log"; fail "cmake --install"; }
outside=$(grep -o 'Installing: [^ ]*\|Up-to-date: [^ ]*' "$tmp/install.log" | grep -v ": $prefix/" || true)
[[ -z $outside ]] || fail "installed outside the prefix: $outside"
packages=$(ls -d "$prefix"/lib/python3*/dist-packages) || fail "no Python package under the prefix"
(cd "$tmp" && PYTHONPATH=$packages /usr/bin/python3 -c '
import moveplate
assert moveplate.__file__.startswith("'"$prefix"'"), moveplate.__file__
p = moveplate.Plate(seed=5)
p.create_points()
p.step(24)
print(p.stats()["bonds"])' > py.txt) || fail "the installed Python package"
grep -q "^stats step=24 agents=100 .* bonds=$(cat py.txt)\$" trace.txt || fail "the installed module differs from the runner"
echo "1 passed, 0 failed"
