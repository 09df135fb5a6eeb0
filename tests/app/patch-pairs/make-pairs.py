#!/usr/bin/env python3
"""Makes the pairs of files that tests/app/patch_tools_test.cpp turns into patches: two versions
of texts taken from this repository, with edits at random places, in the line breaks, final line
breaks, byte-order marks and encodings that patches must keep. Run it from the repository's top
folder; its output is committed, so it only runs again to change the pairs."""

import pathlib
import random
import shutil

random.seed(17)
OUT = pathlib.Path("tests/app/patch-pairs")


def corpus(*paths, first=0, count=None):
    lines = []
    for path in paths:
        lines += pathlib.Path(path).read_text(encoding="utf-8").split("\n")
    return lines[first:None if count is None else first + count]


def tweak(line):
    words = line.split(" ")
    i = random.randrange(len(words))
    words[i] = random.choice(["changed", "", words[i].upper(), words[i][::-1], words[i] + "_2"])
    return " ".join(words)


def edited(lines, count, pool):
    """The lines with `count` edits: a line changed, lines inserted from the pool, lines removed."""
    lines = list(lines)
    for _ in range(count):
        i = random.randrange(len(lines) + 1)
        kind = random.choice(["tweak", "replace", "insert", "delete"])
        if kind == "tweak" and i < len(lines):
            lines[i] = tweak(lines[i])
        elif kind == "replace" and i < len(lines):
            lines[i:i + random.randint(1, 4)] = random.sample(pool, random.randint(1, 4))
        elif kind == "delete" and i < len(lines):
            del lines[i:i + random.randint(1, 6)]
        else:
            lines[i:i] = random.sample(pool, random.randint(1, 5))
    return lines


def respaced(lines, count):
    """The lines with `count` of them given wider runs of blanks: equal under --ignore-space-change."""
    lines = list(lines)
    spaced = [i for i, line in enumerate(lines) if " " in line.strip()]
    for i in random.sample(spaced, count):
        lines[i] = lines[i].replace(" ", "  ", 1)
    return lines


def text(lines, brk="\n", final=True):
    return brk.join(lines) + (brk if final and lines else "")


def write(name, left, right):
    folder = OUT / name
    folder.mkdir(parents=True, exist_ok=True)
    (folder / "left").write_bytes(left)
    (folder / "right").write_bytes(right)


def main():
    for old in OUT.iterdir():
        if old.is_dir():
            shutil.rmtree(old)
    pool = corpus("src/diff/diffengine.cpp", "src/folders/folderlisting.cpp")
    source = corpus("src/workspace/workspace.cpp", "src/text/textfile.cpp")
    prose = corpus("README.md")
    big = corpus(*sorted(str(p) for p in pathlib.Path("src").rglob("*.cpp")))[:2500]
    # Names, texts and their translations: every line holds letters beyond ASCII.
    table = corpus("src/i18n/transl.dt", first=11, count=400)
    latin = [line for line in table if all(ord(c) < 256 for c in line)][:200]

    write("source-edits", text(source).encode(), text(edited(source, 25, pool)).encode())
    write("prose-edits", text(prose).encode(), text(edited(prose, 12, pool)).encode())
    write("many-edits", text(big).encode(), text(edited(big, 90, pool)).encode())
    write("spacing-edits", text(source).encode(), text(edited(respaced(source, 30), 6, pool)).encode())
    write("crlf", text(source, "\r\n").encode(), text(edited(source, 15, pool), "\r\n").encode())
    write("crlf-no-final-break", text(prose, "\r\n", False).encode(),
          text(edited(prose, 6, pool) + ["last"], "\r\n", False).encode())
    write("no-final-break-left", text(prose, final=False).encode(), text(edited(prose, 6, pool)).encode())
    write("no-final-break-right", text(prose).encode(), text(edited(prose, 6, pool), final=False).encode())
    write("last-line-changed", text(source[:40], final=False).encode(),
          text(source[:39] + ["the last line, changed"], final=False).encode())
    write("final-break-only", text(source[:30], final=False).encode(), text(source[:30]).encode())
    write("empty-left", b"", text(prose[:20]).encode())
    write("empty-right", text(prose[:20]).encode(), b"")
    write("lf-to-crlf", text(source[:60]).encode(), text(source[:60], "\r\n").encode())
    bom = b"\xef\xbb\xbf"
    write("utf8-bom", bom + text(table).encode(), bom + text(["Changed first line"] + edited(table, 20, table)[1:]).encode())
    write("bom-added", text(table[:50]).encode(), bom + text(table[:50]).encode())
    write("bom-only-left", bom, text(table[:5]).encode())
    write("bom-only-right", text(table[:5]).encode(), bom)
    write("windows-1252", text(latin).encode("cp1252"), text(edited(latin, 15, latin)).encode("cp1252"))


main()
