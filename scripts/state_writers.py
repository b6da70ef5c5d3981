#!/usr/bin/env python3
"""Each field of a subsystem's state has one owner (scripts/check-includes runs this).

The window holds one state record of each subsystem (docs/code-layout.md, Who writes
which state). For every record below, reads its fields from its header and reports each
line of the product (tests/ and bench/ left out) outside the folders allowed to write it
that assigns, increments, clears or otherwise changes one of them. Prints what it finds
and exits 1, or exits 0 in silence.
"""
import re
import subprocess
import sys

# header -> folders whose code may write its fields (the owner, and app/, whose start-up
# gives the folders their first values)
RECORDS = {
    "settings/StationFolders.h": ("settings", "app"),
    "ocr/OcrState.h": ("ocr",),
    "scanner/ScannerState.h": ("scanner",),
    "jobs/ScanJob.h": ("jobs",),
}

FIELD = re.compile(r"^\s+[\w:<>]+\s+(\w+)(?:\s*=[^;]*)?;")
MUTATORS = r"(?:clear|assign|append|push_back|insert|erase|swap|resize|Number)"


def fields_of(header):
    return [m.group(1) for line in open(header) if (m := FIELD.match(line))]


def writes(field):
    member = r"(?:\.|->)" + field + r"\b"
    return "|".join([
        member + r"\s*(?:[-+*/%&|^]?=(?!=)|\+\+|--)",  # x.f = ..., x.f += ..., x.f++
        r"(?:\+\+|--)\s*[\w.>-]*" + member,  # ++x.f
        member + r"\s*\.\s*" + MUTATORS + r"\s*\(",  # x.f.clear()
    ])


def main():
    sources = subprocess.run(["git", "ls-files", "*.cpp", "*.h"], capture_output=True, text=True,
                             check=True).stdout.split()
    sources = [s for s in sources if not s.startswith(("tests/", "bench/"))]
    found = []
    for header, writers in RECORDS.items():
        pattern = re.compile("|".join(f"(?:{writes(f)})" for f in fields_of(header)))
        for source in sources:
            if source.split("/")[0] in writers:
                continue
            for number, line in enumerate(open(source, encoding="utf-8"), 1):
                code = line.split("//")[0]
                if pattern.search(code):
                    found.append(f"{source}:{number}: writes a field of {header}, which only "
                                 f"{', '.join(w + '/' for w in writers)} may write: {line.strip()}")
    print("\n".join(found))
    return 1 if found else 0


if __name__ == "__main__":
    sys.exit(main())
