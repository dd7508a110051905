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


class CountingClient(nbclient.NotebookClient):
    """Counts the display updates the kernel sends, by display id."""

    def __init__(self, *args, **kwargs):
        super().__init__(*args, **kwargs)
        self.updates = {}

    def process_message(self, msg, cell, cell_index):
        if msg["msg_type"] == "update_display_data":
            display = msg["content"].get("transient", {}).get("display_id")
            self.updates[display] = self.updates.get(display, 0) + 1
        return super().process_message(msg, cell, cell_index)


def png_pixels(data):
    """The pixels of an 8-bit RGB PNG with unfiltered rows, as (height, width, 3)."""
    import struct
    import zlib

    import numpy

    at, idat, width, height = 8, b"", 0, 0
    while at < len(data):
        length, kind = struct.unpack(">I4s", data[at:at + 8])
        if kind == b"IHDR":
            width, height = struct.unpack(">II", data[at + 8:at + 16])
        elif kind == b"IDAT":
            idat += data[at + 8:at + 8 + length]
        at += 12 + length
    rows = numpy.frombuffer(zlib.decompress(idat), dtype=numpy.uint8).reshape(height, 1 + 3 * width)
    assert not rows[:, 0].any()
    return rows[:, 1:].reshape(height, width, 3)


def test_a_plate_shows_as_its_picture_and_steps_live_in_one_display(tmp_path):
    import base64

    import numpy

    notebook = nbformat.v4.new_notebook()
    notebook.cells = [nbformat.v4.new_code_cell(source) for source in (
        "import moveplate\nplate = moveplate.Plate(seed=4)\nfor _ in range(10):\n    plate.create_points()\n"
        "plate.step(30)\nplate",
        "import numpy\nnumpy.save(%r, plate.image())" % str(tmp_path / "picture.npy"),
        "shown = plate.show(steps=300, every=10)\nprint(shown, plate.stats()['step'])",
    )]
    client = CountingClient(notebook, timeout=600, kernel_name="python3")
    client.execute()
    picture, _, live = notebook.cells
    png = base64.b64decode(picture.outputs[0]["data"]["image/png"])
    assert numpy.array_equal(png_pixels(png), numpy.load(tmp_path / "picture.npy"))
    # One display, updated after every 10 of the 300 steps of 1,000 agents.
    assert len(client.updates) == 1 and list(client.updates.values()) == [30], client.updates
    assert live.outputs[-1]["text"] == "31 330\n"
    shown = [o for o in live.outputs if o.get("output_type") == "display_data"]
    assert len(shown) == 1 and "Schritt 330" in shown[0]["data"]["text/html"]
