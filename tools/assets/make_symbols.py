#!/usr/bin/env python3
"""Builds the symbol pictures and the two language files.

Usage: make_symbols.py ICONS_JSON [REPO_ROOT]

ICONS_JSON is icons.json of the npm package @iconify-json/fluent-emoji-flat
(MIT licence, Microsoft's Fluent Emoji in flat style), installed anywhere:
    npm install --prefix /tmp/emoji @iconify-json/fluent-emoji-flat
    ICONS_JSON=/tmp/emoji/node_modules/@iconify-json/fluent-emoji-flat/icons.json

Writes data/Symbols/*.bmp (100 x 100, 24-bit, black transparent),
data/Languages/english.language and data/Languages/norsk.language
(Windows-1252 bytes). The pictures are rendered by render_assets.sh.
"""
import json
import subprocess
import sys
import tempfile
from pathlib import Path

from symbol_table import SYMBOLS

KEYWORDS = ["hum", "food", "house", "misc", "mood", "natur", "play", "trav"]


def category_of(file_name):
    lower = file_name.lower()
    for number, keyword in enumerate(KEYWORDS):
        if keyword in lower:
            return number
    return -1


def symbol_name(file_name):
    """The program's name rule: strip every trailing '.', 'b', 'm', 'p'."""
    return file_name.rstrip(".bmp")


def check_table():
    problems = []
    stems = [row[0] for row in SYMBOLS]
    if len(set(stems)) != len(stems):
        problems.append("a file name is used twice")
    for column, language in ((2, "english"), (3, "norsk")):
        seen = {}
        for row in SYMBOLS:
            word = row[column]
            if word != word.lower() or not word or any(c.isspace() for c in word) or len(word.encode("cp1252")) > 80:
                problems.append(f"{language}: bad word {word!r}")
            if word == "error":
                problems.append(f"{language}: 'error' is the lookup's fallback, not a word")
            if word in seen:
                problems.append(f"{language}: {word!r} for both {seen[word]} and {row[0]}")
            seen[word] = row[0]
    for stem, *_ in SYMBOLS:
        file_name = stem + ".bmp"
        if stem != stem.lower():
            problems.append(f"{stem}: not lower case")
        if symbol_name(file_name) != stem:
            problems.append(f"{stem}: the name rule would give {symbol_name(file_name)!r}")
        if category_of(file_name) != KEYWORDS.index(stem.split("_")[0]):
            problems.append(f"{stem}: lands in category {category_of(file_name)}")
    return problems


def emoji_svg(icons, name):
    entry = icons["icons"].get(name)
    flip = False
    if entry is None and name in icons.get("aliases", {}):
        alias = icons["aliases"][name]
        entry = icons["icons"][alias["parent"]]
        flip = alias.get("hFlip", False)
    if entry is None:
        raise KeyError(name)
    size = icons.get("width", 32)
    body = entry["body"]
    if flip:
        body = f'<g transform="translate({size} 0) scale(-1 1)">{body}</g>'
    return (f'<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 {size} {size}" '
            f'width="{size}" height="{size}">{body}</svg>')


def write_language(path, name, column, encoding):
    lines = [name] + [f"{row[0]} {row[column]}" for row in SYMBOLS]
    path.write_bytes(("\r\n".join(lines) + "\r\n").encode(encoding))


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    icons = json.loads(Path(sys.argv[1]).read_text())
    root = Path(sys.argv[2]) if len(sys.argv) > 2 else Path(__file__).resolve().parents[2]
    problems = check_table()
    if problems:
        sys.exit("symbol table problems:\n  " + "\n  ".join(problems))

    symbols = root / "data" / "Symbols"
    symbols.mkdir(parents=True, exist_ok=True)
    for old in symbols.glob("*.bmp"):
        old.unlink()
    with tempfile.TemporaryDirectory() as tmp:
        jobs = []
        for stem, emoji, *_ in SYMBOLS:
            svg = Path(tmp) / f"{stem}.svg"
            svg.write_text(emoji_svg(icons, emoji))
            jobs.append(f"symbol 100 100 none {svg} {symbols / (stem + '.bmp')}")
        job_file = Path(tmp) / "jobs.txt"
        job_file.write_text("\n".join(jobs) + "\n")
        subprocess.run([str(Path(__file__).with_name("render_assets.sh")), str(job_file)], check=True)

    languages = root / "data" / "Languages"
    languages.mkdir(parents=True, exist_ok=True)
    write_language(languages / "english.language", "English", 2, "ascii")
    write_language(languages / "norsk.language", "Norsk", 3, "cp1252")

    counts = {}
    for stem, *_ in SYMBOLS:
        counts[stem.split("_")[0]] = counts.get(stem.split("_")[0], 0) + 1
    for keyword in KEYWORDS:
        first = min(s[0] for s in SYMBOLS if s[0].startswith(keyword + "_"))
        print(f"{KEYWORDS.index(keyword)} {keyword:6} {counts.get(keyword, 0):3} symbols, icon {first}")
    print(f"{len(SYMBOLS)} symbols")


if __name__ == "__main__":
    main()
