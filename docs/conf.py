# The MovePlate documentation: Sphinx with MyST Markdown, built by
# scripts/build_docs.sh from Debian's packages, nothing from the internet.
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "_ext"))

project = "MovePlate"
author = "the MovePlate authors"
copyright = "2026, " + author
extensions = ["myst_parser", "nbsphinx", "sphinx.ext.autodoc", "sphinx_copybutton", "moveplate_docs"]
source_suffix = {".md": "markdown"}
myst_heading_anchors = 3
myst_enable_extensions = ["colon_fence"]
exclude_patterns = ["_build", "clusters/*.sh", "**.ipynb_checkpoints"]
html_theme = "furo"
html_title = "MovePlate"
html_static_path = []
# The notebooks run when the site is built: a tutorial that fails stops it.
nbsphinx_execute = "always"
nbsphinx_allow_errors = False
nbsphinx_timeout = 300
autodoc_member_order = "bysource"
copybutton_prompt_text = "$ "
suppress_warnings = []
