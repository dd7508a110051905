"""The notebook runs to its end and draws its figures."""
import pathlib

# scripts/setup.sh installs them (python3-nbformat, python3-nbclient): a
# missing one fails here rather than skipping the notebook.
import nbclient
import nbformat


def test_first_look_runs_and_draws():
    path = pathlib.Path(__file__).resolve().parents[2] / "examples" / "notebooks" / "first_look.ipynb"
    notebook = nbformat.read(path, as_version=4)
    nbclient.NotebookClient(notebook, timeout=600, kernel_name="python3", allow_errors=True).execute()
    code = [c for c in notebook.cells if c.cell_type == "code"]
    assert all(c.execution_count for c in code)
    errors = [o.get("ename", "") + ": " + o.get("evalue", "") for c in code for o in c.outputs
              if o.get("output_type") == "error"]
    assert not errors
    figures = [o for c in code for o in c.outputs if "image/png" in o.get("data", {})]
    assert len(figures) >= 2  # the plate's picture and the sweep's plot
    assert "image/png" in str(code[-1].outputs)
