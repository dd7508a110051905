"""`pip install .`: the Python module moveplate, built by the project's own
CMake (only the core, the video plugin and the module) with Debian's
pybind11 and setuptools; nothing is downloaded. Use it with
`pip install --no-build-isolation .`, in a virtual environment made with
`--system-site-packages` from /usr/bin/python3 (NumPy and pandas come from
Debian's packages)."""
import os
import pathlib
import re
import shutil
import subprocess
import sys

from setuptools import Extension, setup
from setuptools.command.build_ext import build_ext

ROOT = pathlib.Path(__file__).resolve().parent


class CMakeBuild(build_ext):
    def build_extension(self, ext):
        build = pathlib.Path(self.build_temp).resolve() / "cmake"
        generator = ["-G", "Ninja"] if shutil.which("ninja") else []
        subprocess.run(["cmake", "-S", str(ROOT), "-B", str(build), *generator, "-DCMAKE_BUILD_TYPE=Release",
                        "-DMOVEPLATE_ONLY_PYTHON=ON", "-DPython_EXECUTABLE=" + sys.executable], check=True)
        subprocess.run(["cmake", "--build", str(build), "--parallel", str(os.cpu_count() or 1), "--target",
                        "moveplate_python", "moveplate-video"], check=True)
        target = pathlib.Path(self.get_ext_fullpath(ext.name))
        target.parent.mkdir(parents=True, exist_ok=True)
        shutil.copy2(next((build / "python" / "moveplate").glob("_core*.so")), target)
        # The video plugin beside the module, where the core looks for it.
        shutil.copy2(build / "moveplate-video.so", target.parent / "moveplate-video.so")


def version():
    text = (ROOT / "CMakeLists.txt").read_text()
    return re.search(r"project\(MovePlate VERSION ([0-9.]+)", text).group(1)


setup(
    version=version(),
    packages=["moveplate"],
    package_data={"moveplate": ["py.typed", "_core.pyi"]},
    package_dir={"": "python"},
    ext_modules=[Extension("moveplate._core", sources=[])],
    cmdclass={"build_ext": CMakeBuild},
    options={"build": {"build_base": "build-python"}},
)
