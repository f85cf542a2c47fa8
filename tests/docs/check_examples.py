#!/usr/bin/env python3
"""Runs the examples of the documentation and fails on every one that is false.

    check_examples.py MARLOWICK REPOSITORY

In README.md and docs/*.md, every fenced block is read:

- a json block must be JSON, or JSON Lines (one document a line); a block that shows a shape
  with placeholders (PROJECT, ...) is fenced without a language;
- a json block that is a script ({"calls": [...]}) is run and must exit with 0; when the next
  fenced block holds answer lines ({"call": ...}), they must be its output, line for line;
- a json block that is a world ({"projects": [...]}, or null) must load;
- a line "$ COMMAND" in any block is run by bash, and the lines after it (up to the next "$ "
  line or the end of the block) must be what it writes to standard output and standard error.
  For a command that reads standard input ("... -" with no pipe), the lines that start with "["
  are that input.

Everything runs in a scratch folder holding a copy of examples/, so the commands' relative paths
mean what they mean in the repository and nothing is written into it. Full file names are
absolute: in what the host writes, the scratch folder is shown as /home/me/marlowick, the folder
the examples of the documentation are run from. `marlowick` and
`build/default/src/marlowick` in a command stand for the host under test.
"""
import json
import pathlib
import re
import shutil
import subprocess
import sys
import tempfile

host = str(pathlib.Path(sys.argv[1]).resolve())
repo = pathlib.Path(sys.argv[2]).resolve()
failures = []


def blocks(text):
    """(language, first line number, lines) of every fenced block."""
    found, lines, lang, start = [], None, None, 0
    for number, line in enumerate(text.splitlines(), 1):
        if line.startswith("```"):
            if lines is None:
                lang, lines, start = line[3:].strip(), [], number + 1
            else:
                found.append((lang, start, lines))
                lines = None
        elif lines is not None:
            lines.append(line)
    return found


def json_documents(lines):
    """The block as one JSON document, else as JSON Lines; None when it is neither."""
    text = "\n".join(lines)
    try:
        return [json.loads(text)]
    except ValueError:
        pass
    try:
        return [json.loads(line) for line in lines if line.strip()]
    except ValueError:
        return None


SHOWN_FOLDER = "/home/me/marlowick"


def run(args, scratch, stdin=""):
    done = subprocess.run(args, cwd=scratch, input=stdin, capture_output=True, text=True,
                          timeout=60)
    shown = lambda text: text.replace(str(scratch), SHOWN_FOLDER)
    return done.returncode, shown(done.stdout), shown(done.stderr)


def host_command(command):
    command = command.replace("build/default/src/marlowick", host)
    return re.sub(r"(^|[|;&]\s*)marlowick\b", lambda m: m.group(1) + host, command)


def check_commands(where, lines, scratch):
    i = 0
    while i < len(lines):
        if not lines[i].startswith("$ "):
            i += 1
            continue
        command, expected, stdin = lines[i][2:], [], []
        i += 1
        reads_input = command.rstrip().endswith(" -") and "|" not in command
        while i < len(lines) and not lines[i].startswith("$ "):
            if reads_input and lines[i].startswith("["):
                stdin.append(lines[i])
            else:
                expected.append(lines[i])
            i += 1
        code, out, err = run(["bash", "-c", host_command(command) + " 2>&1"], scratch,
                             "".join(l + "\n" for l in stdin))
        if out.splitlines() != expected:
            failures.append(f"{where}: $ {command}\n  expected: {expected}\n  got:      "
                            f"{out.splitlines()}")


def check_script(where, script, answers, scratch):
    path = scratch / "examples" / "doc-example.json"
    path.write_text(json.dumps(script))
    code, out, err = run([host, "run", "examples/doc-example.json"], scratch)
    if code != 0:
        failures.append(f"{where}: the script exits with {code}: {err.strip()}")
    elif answers is not None and out.splitlines() != answers:
        failures.append(f"{where}: the answers shown are not the script's:\n  shown: {answers}\n"
                        f"  run:   {out.splitlines()}")


def check_world(where, world, scratch):
    path = scratch / "examples" / "doc-world.json"
    path.write_text(json.dumps(world))
    code, out, err = run([host, "run", "--world", str(path), "-"], scratch)
    if code != 0:
        failures.append(f"{where}: the world does not load: {err.strip()}")


def answer_lines(block):
    lang, _, lines = block
    if lang != "json":
        return None
    kept = [line for line in lines if line.strip()]
    return kept if kept and all(line.startswith('{"call":') for line in kept) else None


def check_file(path, scratch):
    found = blocks(path.read_text(encoding="utf-8"))
    for n, (lang, start, lines) in enumerate(found):
        where = f"{path.relative_to(repo)}:{start}"
        if any(line.startswith("$ ") for line in lines):
            check_commands(where, lines, scratch)
        if lang != "json":
            continue
        documents = json_documents(lines)
        if documents is None:
            failures.append(f"{where}: the json block is no JSON")
            continue
        if len(documents) != 1:
            continue
        document = documents[0]
        if isinstance(document, dict) and "calls" in document:
            following = answer_lines(found[n + 1]) if n + 1 < len(found) else None
            check_script(where, document, following, scratch)
        elif isinstance(document, dict) and "projects" in document:
            check_world(where, document, scratch)


with tempfile.TemporaryDirectory() as folder:
    scratch = pathlib.Path(folder).resolve()
    shutil.copytree(repo / "examples", scratch / "examples")
    (scratch / "build").mkdir()
    for page in [repo / "README.md", *sorted((repo / "docs").glob("*.md"))]:
        check_file(page, scratch)

for failure in failures:
    print(failure)
print(f"{len(failures)} false example(s) in the documentation")
sys.exit(1 if failures else 0)
