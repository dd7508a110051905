"""What an editor and mypy see: every public function has a signature,
and `mypy --strict` passes on a typed use of the module and on the shipped
notebook's code."""
import inspect
import json
import os
import pathlib
import subprocess
import sys

import moveplate

HERE = pathlib.Path(__file__).resolve().parent


def test_every_public_callable_has_a_signature():
    names = [getattr(moveplate, n) for n in moveplate.__all__]
    names += [getattr(cls, n) for cls in (moveplate.Plate, moveplate.PlateView) for n in dir(cls)
              if not n.startswith("_") and callable(getattr(cls, n))]
    for thing in names:
        if callable(thing) and not isinstance(thing, type):
            inspect.signature(thing)
    assert str(inspect.signature(moveplate.Plate.step)) == "(self, n: 'int' = 1) -> 'None'"
    assert (pathlib.Path(moveplate.__file__).parent / "py.typed").exists()
    assert (pathlib.Path(moveplate.__file__).parent / "_core.pyi").exists()


def test_mypy_strict_passes_on_the_typed_example_and_the_notebook(tmp_path):
    notebook = json.loads((HERE.parents[1] / "examples" / "notebooks" / "first_look.ipynb").read_text())
    code = "\n\n".join("".join(c["source"]) for c in notebook["cells"] if c["cell_type"] == "code")
    (tmp_path / "notebook_code.py").write_text(code + "\n")
    env = dict(os.environ, MYPYPATH=str(pathlib.Path(moveplate.__file__).parents[1]))
    for source in (HERE / "typed_example.py", tmp_path / "notebook_code.py"):
        done = subprocess.run([sys.executable, "-m", "mypy", "--config-file", str(HERE / "mypy.ini"), str(source)],
                              capture_output=True, text=True, env=env, cwd=tmp_path)
        assert done.returncode == 0, done.stdout + done.stderr
