#!/usr/bin/env python3
"""Writes core/src/unicode_classes.cpp from Debian's Unicode character database.

The plug-in reads typed parameter values with two Unicode classes: White_Space
(from PropList.txt) and Alphabetic (from DerivedCoreProperties.txt). ASCII is
handled in code; above it the Alphabetic class is a sorted table of ranges.

    sudo apt-get install unicode-data      # also in scripts/install-deps.sh
    python3 tools/unicode_classes/make_unicode_classes.py [--ucd DIR] [--out FILE]
"""
import argparse
import pathlib
import re
import sys

ROOT = pathlib.Path(__file__).resolve().parents[2]
LINE = re.compile(r"^([0-9A-F]{4,6})(?:\.\.([0-9A-F]{4,6}))?\s*;\s*(\w+)")


def ranges_with(path, prop):
    """The code point ranges of `prop` in a UCD property file, merged and sorted."""
    spans = []
    for line in path.read_text(encoding="utf-8").splitlines():
        m = LINE.match(line)
        if m and m.group(3) == prop:
            first = int(m.group(1), 16)
            spans.append((first, int(m.group(2), 16) if m.group(2) else first))
    spans.sort()
    merged = []
    for first, last in spans:
        if merged and first <= merged[-1][1] + 1:
            merged[-1] = (merged[-1][0], max(merged[-1][1], last))
        else:
            merged.append((first, last))
    return merged


def version(ucd):
    text = (ucd / "DerivedCoreProperties.txt").read_text(encoding="utf-8")
    m = re.search(r"DerivedCoreProperties-(\d+\.\d+\.\d+)\.txt", text)
    return m.group(1) if m else "unknown"


def white_space_function(spans):
    singles = [c for first, last in spans if last - first < 2 for c in range(first, last + 1)]
    runs = [(first, last) for first, last in spans if last - first >= 2]
    cases = " ".join(f"case 0x{c:02X}:" for c in singles)
    tests = " || ".join(f"(c >= 0x{a:X} && c <= 0x{b:X})" for a, b in runs) or "false"
    return (
        "bool is_white_space(char32_t c) noexcept {\n"
        "  switch (c) {\n"
        f"    {cases}\n"
        "      return true;\n"
        "    default:\n"
        f"      return {tests};\n"
        "  }\n"
        "}\n"
    )


def source(ucd):
    alphabetic = [(a, b) for a, b in ranges_with(ucd / "DerivedCoreProperties.txt", "Alphabetic") if b >= 0x80]
    alphabetic = [(max(a, 0x80), b) for a, b in alphabetic]
    white = ranges_with(ucd / "PropList.txt", "White_Space")
    cells = [f"{{0x{a:X}, 0x{b:X}}}," for a, b in alphabetic]
    rows = ["    " + " ".join(cells[i:i + 6]) for i in range(0, len(cells), 6)]
    return (
        "// Unicode character classes used to read typed parameter values: White_Space\n"
        f"// and Alphabetic (Unicode {version(ucd)}). Made by\n"
        "// tools/unicode_classes/make_unicode_classes.py from the Unicode character\n"
        "// database; do not edit by hand. ASCII is handled in code.\n"
        '#include "unicode_classes.hpp"\n'
        "\n"
        "#include <algorithm>\n"
        "#include <array>\n"
        "\n"
        "namespace lumentide {\n"
        "namespace {\n"
        "\n"
        "struct Range {\n"
        "  char32_t first;\n"
        "  char32_t last;\n"
        "};\n"
        "\n"
        f"constexpr std::array<Range, {len(alphabetic)}> ALPHABETIC_ABOVE_ASCII{{{{\n"
        + "\n".join(rows)
        + "\n}};\n"
        "\n"
        "}  // namespace\n"
        "\n"
        + white_space_function(white)
        + "\n"
        "bool is_alphabetic(char32_t c) noexcept {\n"
        "  if (c < 0x80) return (c >= U'a' && c <= U'z') || (c >= U'A' && c <= U'Z');\n"
        "  const auto it = std::upper_bound(ALPHABETIC_ABOVE_ASCII.begin(), ALPHABETIC_ABOVE_ASCII.end(), c,\n"
        "                                   [](char32_t v, const Range& r) { return v < r.first; });\n"
        "  if (it == ALPHABETIC_ABOVE_ASCII.begin()) return false;\n"
        "  return c <= std::prev(it)->last;\n"
        "}\n"
        "\n"
        "}  // namespace lumentide\n"
    )


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--ucd", default="/usr/share/unicode", type=pathlib.Path)
    parser.add_argument("--out", default=ROOT / "core/src/unicode_classes.cpp", type=pathlib.Path)
    args = parser.parse_args()
    for name in ("DerivedCoreProperties.txt", "PropList.txt"):
        if not (args.ucd / name).is_file():
            sys.exit(f"{args.ucd / name} is missing: install Debian's unicode-data package")
    args.out.write_text(source(args.ucd), encoding="utf-8")
    print(f"wrote {args.out}")


if __name__ == "__main__":
    main()
