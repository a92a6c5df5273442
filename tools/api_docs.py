#!/usr/bin/env python3
"""Writes docs/API.md, the game programmer's reference, from the public headers.

Every call a game can make is listed by module with the one-line contract that
its header gives above it (or beside it). The headers are the ones the umbrella
header include/ox.h pulls in, in its order.

  tools/api_docs.py            rewrite docs/API.md
  tools/api_docs.py --check    exit 1 (and say which lines differ) when
                               docs/API.md is not what the headers give

Each call needs a contract of its own. A comment block above a run of two or
more declarations would be given to every call of the run: both modes refuse
such a run, and a call with no contract at all, naming the calls; they then
exit 1 and write nothing.
"""
import difflib
import os
import re
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
OUT = os.path.join(ROOT, "docs", "API.md")


def public_headers():
    """The headers of include/ox.h, in order."""
    with open(os.path.join(ROOT, "include", "ox.h"), encoding="utf-8") as f:
        names = re.findall(r'#include "([^"]+)"', f.read())
    return [n for n in names if os.path.exists(os.path.join(ROOT, n))]


def clean_comment(line):
    return re.sub(r"^\s*//\s?", "", line).rstrip()


def squash(decl):
    decl = re.sub(r"__attribute__\s*\(\((?:[^()]|\([^()]*\))*\)\)", "", decl)
    decl = re.sub(r"/\*.*?\*/", "", decl)
    decl = re.sub(r"\s+", " ", decl).strip()
    return decl.rstrip(";").strip()


def parse(path, refused=None):
    """Returns (header summary, [(namespace, section, declaration, contract)]).
    Appends to `refused` (path, line, declaration, first declaration) for every
    call that would get the comment block of a call above it, and (path, line,
    declaration, None) for every call without a contract."""
    with open(os.path.join(ROOT, path), encoding="utf-8") as f:
        lines = f.read().split("\n")
    summary = []
    i = 0
    while i < len(lines) and lines[i].startswith("//"):
        summary.append(clean_comment(lines[i]))
        i += 1
    entries = []
    namespace = ""
    section = ""
    comment = []    # the comment block just above, if nothing came between
    depth = 0       # braces of structs, classes and inline bodies
    decl = None     # a declaration spanning lines
    owner = None    # the declaration the comment block was given to first
    for number, line in enumerate(lines[i:], start=i + 1):
        stripped = line.strip()
        if decl is not None:
            decl.append(line)
            if ";" in stripped or "{" in stripped:
                text = " ".join(decl)
                owner = finish(entries, namespace, section, comment, text, owner, path, start, refused)
                depth += text.count("{") - text.count("}")
                decl = None
            continue
        m = re.match(r"namespace (\w+) \{", stripped)
        if m and depth == 0:
            namespace, section, comment = m.group(1), "", []
            continue
        if stripped.startswith("}  // namespace"):
            namespace, comment = "", []
            continue
        if depth > 0:
            depth += stripped.count("{") - stripped.count("}")
            continue
        if stripped.startswith("//"):
            m = re.match(r"//\s*-{3,}\s*(.*?)\s*-{3,}\s*$", stripped)
            if m:
                section, comment = m.group(1), []
            else:
                if comment and comment[-1] is None:
                    comment = []
                comment.append(clean_comment(stripped))
            continue
        if not stripped or stripped.startswith("#"):
            comment = []
            continue
        if re.match(r"(struct|class|enum|union)\b", stripped) or stripped.startswith(("using ", "template", "constexpr", "extern", "static_assert", "inline constexpr")):
            depth += stripped.count("{") - stripped.count("}")
            comment = []
            continue
        if "(" in stripped:
            if ";" in stripped or "{" in stripped:
                owner = finish(entries, namespace, section, comment, line, owner, path, number, refused)
                depth += stripped.count("{") - stripped.count("}")
            else:
                decl, start = [line], number
            continue
        comment = []
    return summary, entries


def finish(entries, namespace, section, comment, text, owner, path, number, refused):
    """Adds the declaration; returns the one its comment block belongs to."""
    trailing = ""
    code = text
    # A comment beside the declaration is its contract; one above it otherwise.
    m = re.search(r"\s//\s?(.*)$", text.split("\n")[-1])
    if "//" in text:
        parts = [p for p in re.split(r"\s//\s?", text)]
        code = parts[0]
        trailing = " ".join(p.strip() for p in parts[1:])
    if "{" in code:
        code = code[: code.index("{")]
    contract = trailing or " ".join(c for c in comment if c)
    entries.append((namespace, section, squash(code), contract.strip()))
    if not contract.strip() and refused is not None:
        refused.append((path, number, squash(code), None))
    if trailing or not comment:
        return owner
    # A block already given to a declaration above would be this one's too.
    if comment[-1] is None:
        if refused is not None:
            refused.append((path, number, squash(code), owner))
        return owner
    # A later comment line starts a new block rather than extending this one.
    comment.append(None)
    return squash(code)


def render(refused=None):
    out = ["# ox API reference", "",
           "Every call a game can make, by module, with its contract as its header states it.",
           "Generated by `tools/api_docs.py` from the headers that `ox.h` includes; do not edit by hand.", ""]
    for path in public_headers():
        summary, entries = parse(path, refused)
        if not entries:
            continue
        modules = []
        for ns, *_ in entries:
            if ns not in modules:
                modules.append(ns)
        title = ", ".join(f"`{m}`" if m else "entry points" for m in modules)
        out += [f"## {title} (`{path}`)", ""]
        text = " ".join(s for s in summary if s)
        if text:
            out += [text, ""]
        current = None
        for ns, section, code, contract in entries:
            key = (ns, section)
            if key != current:
                current = key
                if section:
                    out += ["", f"### {section}" + (f" ({ns})" if len(modules) > 1 and ns else ""), ""]
            name = f"{ns}::" if ns else ""
            m = re.match(r"(.*?)(\b\w+)\s*\((.*)\)(.*)$", code)
            if m:
                code = f"{m.group(1)}{name}{m.group(2)}({m.group(3)}){m.group(4)}".strip()
            out.append(f"- `{code}`" + (f": {contract}" if contract else ""))
        out.append("")
    return "\n".join(out).rstrip() + "\n"


def call_name(decl):
    m = re.match(r".*?(\b\w+)\s*\(", decl)
    return m.group(1) if m else decl


def main():
    refused = []
    text = render(refused)
    if refused:
        for path, number, decl, owner in refused:
            whose = f": the comment above it is {call_name(owner)}'s" if owner else ""
            sys.stderr.write(f"{path}:{number}: {call_name(decl)} has no contract of its own{whose}\n")
        sys.stderr.write("give each call its own one-line contract; docs/API.md not written\n")
        return 1
    if "--check" in sys.argv[1:]:
        try:
            with open(OUT, encoding="utf-8") as f:
                old = f.read()
        except FileNotFoundError:
            old = ""
        if old != text:
            sys.stderr.write("docs/API.md is out of date with the headers; run tools/api_docs.py\n")
            sys.stderr.writelines(list(difflib.unified_diff(old.splitlines(True), text.splitlines(True),
                                                            "docs/API.md", "from the headers"))[:60])
            return 1
        print("docs/API.md is current")
        return 0
    os.makedirs(os.path.dirname(OUT), exist_ok=True)
    with open(OUT, "w", encoding="utf-8") as f:
        f.write(text)
    return 0


if __name__ == "__main__":
    sys.exit(main())
