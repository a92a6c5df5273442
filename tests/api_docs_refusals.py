"""The reference generator refuses a header where a call has no contract of
its own: a comment block above a run of calls, or no comment at all.

  api_docs_refusals.py TOOLS_FOLDER
"""
import os
import sys
import tempfile

sys.path.insert(0, sys.argv[1])
import api_docs  # noqa: E402

# (header text, the refusals it must give: (line, call, the call whose block it is))
CASES = [
    ("// Adds.\nint A();\nint B();\n", [(3, "B", "A")]),
    ("// Adds.\nint A();\n// Takes.\nint B();\n", []),
    ("int A();  // adds\nint B();  // takes\n", []),
    ("// Adds.\nint A();\nint B();  // takes\n", []),
    ("int A();\n", [(1, "A", None)]),
    ("// Copies.\nvoid A(int a,\n       int b);\nvoid B(int a,\n       int b);\nvoid C();\n",
     [(4, "B", "A"), (6, "C", "A")]),
    ("namespace m {\n\n// ---- a section ----\n// Adds.\nint A();\n\nint B();\n\n}  // namespace m\n",
     [(7, "B", None)]),
]

failures = 0
with tempfile.TemporaryDirectory() as tmp:
    for number, (text, want) in enumerate(CASES):
        path = os.path.join(tmp, f"case{number}.h")
        with open(path, "w", encoding="utf-8") as f:
            f.write("// A header.\n#pragma once\n" + text)
        refused = []
        api_docs.parse(path, refused)
        got = [(line - 2, api_docs.call_name(decl), owner and api_docs.call_name(owner))
               for _, line, decl, owner in refused]
        if got != want:
            failures += 1
            print(f"FAIL: case {number}:\n{text}gave {got}, not {want}")
print("FAIL" if failures else "PASS")
sys.exit(1 if failures else 0)
