"""The reference, generated from the program itself, never typed twice:

    ```{moveplate-help}                 the runner's --help (or: sweep)
    ```{moveplate-commands}             every scenario command, from --help's list
    ```{moveplate-columns}              the sweep CSV's columns, from a sweep's own header
    ```{moveplate-reasons}              every reason of the catalogue, in English and German
    ```{moveplate-settings}             the settings table: words, captions, ranges, Python names
    ```{moveplate-examples}             the window's examples library, each with its texts and scenario

and every ```mps block (a scenario) is parsed by the runner (--check): a
malformed example fails the build. The runner is $MOVEPLATE_SCRIPT, the
module comes from $PYTHONPATH (scripts/build_docs.sh sets both)."""
import os
import re
import subprocess
import tempfile

from docutils import nodes
from docutils.statemachine import StringList
from pygments.lexers.special import TextLexer
from sphinx.util import logging
from sphinx.util.docutils import SphinxDirective

log = logging.getLogger(__name__)


def runner():
    path = os.environ.get("MOVEPLATE_SCRIPT", "")
    if not os.access(path, os.X_OK):
        raise RuntimeError("MOVEPLATE_SCRIPT names no runner: %r (scripts/build_docs.sh sets it)" % path)
    return path


def run(*args, text=None):
    return subprocess.run([runner(), *args], input=text, capture_output=True, text=True, timeout=120)


def help_text(sub=None):
    return run(*([sub] if sub else []), "--help").stdout


def commands():
    """The command lines of --help's list: (word, line)."""
    text = help_text()
    body = text.split("or - for standard input:\n", 1)[1].split("\n\n", 1)[0]
    lines = [l.strip() for l in body.splitlines() if l.strip()]
    return [(l.split()[0], l) for l in lines]


class Generated(SphinxDirective):
    """A directive that writes text in its page's own language (MyST
    Markdown in these pages) and has it parsed in place."""
    has_content = False
    optional_arguments = 1

    def emit(self, lines):
        holder = nodes.container()
        self.state.nested_parse(StringList(lines, self.env.docname), self.content_offset, holder)
        return holder.children


class Help(Generated):
    def run(self):
        text = help_text(self.arguments[0] if self.arguments else None)
        return [nodes.literal_block(text, text)]


class Commands(Generated):
    def run(self):
        lines = []
        for word, line in commands():
            lines += ["(command-%s)=" % word, "- `%s`" % line, ""]
        return self.emit(lines)


class Columns(Generated):
    def run(self):
        with tempfile.TemporaryDirectory() as folder:
            scenario = os.path.join(folder, "s.mps")
            open(scenario, "w").write("create-pts\ndist-gelb $\n")
            csv = os.path.join(folder, "out.csv")
            done = run("sweep", "--vary", "dist-gelb=10,20", "--seeds", "1..1", "--steps", "1", "--csv", csv,
                       scenario)
            if done.returncode != 0:
                raise self.error("the sweep for the columns failed: " + done.stderr)
            header = open(csv).readline().strip().split(",")
        return self.emit(["The header of a sweep varying `dist-gelb`, as the runner writes it:", "",
                          "`" + ",".join(header) + "`", ""])


class Settings(Generated):
    def run(self):
        from moveplate._core import _settings

        lines = ["| word | the window's scroll bar | range | start | Python |", "|---|---|---|---|---|"]
        for word, attribute, least, most, start, caption, _ in _settings():
            lines.append('| `%s` | "%s" | %d to %d | %d | `Plate.%s` |' % (word, caption.rstrip(":"), least, most,
                                                                           start, attribute))
        lines.append('| `cells on`, `cells off` | the check box "Zellen markieren" | | on | `Plate.field_on` |')
        return self.emit(lines)


class Reasons(Generated):
    def run(self):
        import moveplate._core as core
        lines = ["| code | English | German |", "|---|---|---|"]
        for code, english, german in core._reasons():
            lines.append("| %d | %s | %s |" % (code, literal(english), literal(german)))
        return self.emit(lines)


class Examples(Generated):
    """examples/library/library.json: the examples the window's menu opens."""

    def run(self):
        import json
        library = os.path.join(os.path.dirname(__file__), "..", "..", "examples", "library")
        with open(os.path.join(library, "library.json"), encoding="utf-8") as f:
            examples = json.load(f)["examples"]
        lines = []
        for e in examples:
            en, de = e["en"], e["de"]
            lines += ["**%s** (*%s*)" % (en["title"], de["title"]), "",
                      en["shows"], "", "**What to look for:** " + en["look"], "", "**Things to try:**", ""]
            lines += ["- " + t for t in en["try"]]
            lines += ["", "**Settings:** " + en["settings"] + "; left at "
                      + ("Tempo max" if not e["tempo"] else "about %d steps a second" % e["tempo"]) + ".", "",
                      "*Auf Deutsch:* " + de["shows"] + " " + de["look"], "",
                      "`examples/library/%s`:" % e["file"], "", "```mps"]
            with open(os.path.join(library, e["file"]), encoding="utf-8") as f:
                lines += f.read().rstrip("\n").splitlines()
            lines += ["```", ""]
        return self.emit(lines)


def literal(text):
    return "`%s`" % text.replace("|", "\\|") if text else ""


def check_scenarios(app, doctree):
    for block in doctree.findall(nodes.literal_block):
        if block.get("language") != "mps":
            continue
        done = run("--check", "-", text=block.astext() + "\n")
        if done.returncode != 0:
            log.warning("a scenario example the runner refuses: %s", done.stderr.strip(), location=block)


def setup(app):
    app.add_lexer("mps", TextLexer)
    app.add_directive("moveplate-help", Help)
    app.add_directive("moveplate-commands", Commands)
    app.add_directive("moveplate-columns", Columns)
    app.add_directive("moveplate-reasons", Reasons)
    app.add_directive("moveplate-settings", Settings)
    app.add_directive("moveplate-examples", Examples)
    app.connect("doctree-read", check_scenarios)
    return {"parallel_read_safe": True}
