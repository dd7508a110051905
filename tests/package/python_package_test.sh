#!/usr/bin/env bash
# `pip install --no-build-isolation .` into a virtual environment made with
# --system-site-packages from Debian's Python: setuptools and pybind11 come
# from Debian, nothing is downloaded (--no-index). The installed module then
# steps a plate as the runner does.
set -euo pipefail
source=$(cd "$(dirname "$0")/../.." && pwd)
runner=$1
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
export TMPDIR="$tmp"  # lintian and the programs leave their scratch here
fail() { echo "FAIL: $*"; exit 1; }

# A clean copy of the sources, so the build leaves nothing in the checkout.
mkdir "$tmp/src"
(cd "$source" && git ls-files -z --cached --others --exclude-standard | xargs -0 cp --parents -t "$tmp/src")
/usr/bin/python3 -m venv --system-site-packages "$tmp/venv" || fail "python3 -m venv (python3-venv)"
"$tmp/venv/bin/pip" install --no-build-isolation --no-index --quiet "$tmp/src" > "$tmp/pip.log" 2>&1 ||
  { tail -40 "$tmp/pip.log"; fail "pip install"; }

cd "$tmp"
"$tmp/venv/bin/python" - > py.txt <<'PY' || fail "the installed module: $(cat py.txt)"
import moveplate, sys
assert moveplate.__file__.startswith(sys.prefix), moveplate.__file__
p = moveplate.Plate(seed=5)
p.create_points()
p.step(24)
print("bonds=%d" % p.stats()["bonds"])
p.run("video v.mp4\nstep 2\nvideo off\n")  # the plugin found beside the module
PY
[[ -s v.mp4 ]] || fail "no video from the installed module"
# The typed package as installed: its stubs and marker, and mypy reads them.
for f in py.typed _core.pyi; do
  "$tmp/venv/bin/python" -c "import moveplate, pathlib; assert (pathlib.Path(moveplate.__file__).parent / '$f').exists()" ||
    fail "the installed package has no $f"
done

# A notebook kernel of the environment (its one line in the documentation),
# and the shipped notebook run on it.
"$tmp/venv/bin/python" -m ipykernel install --prefix "$tmp/venv" --name moveplate-env > /dev/null 2>&1 ||
  fail "ipykernel install into the environment"
JUPYTER_PATH=$tmp/venv/share/jupyter "$tmp/venv/bin/python" - "$source/examples/notebooks/first_look.ipynb" <<'PY' ||
import sys, nbclient, nbformat
notebook = nbformat.read(sys.argv[1], as_version=4)
nbclient.NotebookClient(notebook, timeout=600, kernel_name="moveplate-env").execute()
PY
  fail "the notebook on the environment's kernel"
printf 'seed 5\ncreate-pts\nstep 24\nstats\n' | "$runner" - | grep -q " $(cat py.txt)\$" ||
  fail "the installed module differs from the runner ($(cat py.txt))"
echo "1 passed, 0 failed"
