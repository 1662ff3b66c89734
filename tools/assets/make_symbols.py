#!/usr/bin/env python3
"""Builds the symbol pictures and the two language files.

Usage: make_symbols.py [--tables-only] ICONS_JSON [REPO_ROOT]

ICONS_JSON is icons.json of the npm package @iconify-json/fluent-emoji-flat
(MIT licence, Microsoft's Fluent Emoji in flat style), installed anywhere:
    npm install --prefix /tmp/emoji @iconify-json/fluent-emoji-flat
    ICONS_JSON=/tmp/emoji/node_modules/@iconify-json/fluent-emoji-flat/icons.json

Writes data/Symbols/*.bmp (100 x 100, 24-bit, black transparent),
data/Symbols/emoji.txt (which symbol pictures which emoji, from the set's
chars.json beside ICONS_JSON), data/Languages/english.language and
data/Languages/norsk.language (Windows-1252 bytes). The pictures are rendered
by render_assets.sh; --tables-only writes the text files and leaves the
pictures as they are.
"""
import json
import subprocess
import sys
import tempfile
from pathlib import Path

from symbol_table import ALSO_EMOJI, EXTRA_WORDS, SYMBOLS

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
        pairs = [(row[0], row[column]) for row in SYMBOLS] + extra_pairs(language)
        for stem, word in pairs:
            if word != word.lower() or not word or any(c.isspace() for c in word) or len(word.encode("cp1252")) > 80:
                problems.append(f"{language}: bad word {word!r}")
            if word == "error":
                problems.append(f"{language}: 'error' is the lookup's fallback, not a word")
            if word in seen:
                problems.append(f"{language}: {word!r} for both {seen[word]} and {stem}")
            seen[word] = stem
    for stem in list(ALSO_EMOJI) + list(EXTRA_WORDS):
        if stem not in stems:
            problems.append(f"{stem}: extra emoji or words for a symbol that is not in the table")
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


def extra_pairs(language):
    """The extra words of `language` as (stem, word) pairs, in table order."""
    return [(row[0], word) for row in SYMBOLS for word in EXTRA_WORDS.get(row[0], {}).get(language, [])]


def write_language(path, name, column, language, encoding):
    # Each symbol's own word first, so that it is the word written when
    # sending (the first pair of a symbol wins); the extra words after all of them.
    lines = [name] + [f"{row[0]} {row[column]}" for row in SYMBOLS]
    lines += [f"{stem} {word}" for stem, word in extra_pairs(language)]
    path.write_bytes(("\r\n".join(lines) + "\r\n").encode(encoding))


def code_points(chars, name):
    """Every sequence the set gives for an emoji name, as "1f9d1-200d-1f3eb",
    without variation selectors (the program takes them off before it looks)."""
    found = []
    for key, value in chars.items():
        if value == name:
            sequence = "-".join(part for part in key.split("-") if part not in ("fe0f", "fe0e"))
            if sequence not in found:
                found.append(sequence)
    return found


def write_emoji_table(path, chars):
    lines = ["# Which symbol pictures which emoji, written by tools/assets/make_symbols.py.",
             "# A line: the symbol's name, then each emoji it pictures as its code points",
             "# in hexadecimal joined by \"-\", without variation selectors."]
    for stem, emoji, *_ in SYMBOLS:
        sequences = []
        for name in [emoji] + ALSO_EMOJI.get(stem, []):
            found = code_points(chars, name)
            if not found:
                sys.exit(f"{stem}: the set has no code points for {name!r}")
            sequences += [s for s in found if s not in sequences]
        lines.append(" ".join([stem] + sequences))
    path.write_bytes(("\n".join(lines) + "\n").encode("ascii"))


def main():
    arguments = sys.argv[1:]
    tables_only = "--tables-only" in arguments
    arguments = [a for a in arguments if a != "--tables-only"]
    if not arguments:
        sys.exit(__doc__)
    icons_path = Path(arguments[0])
    icons = json.loads(icons_path.read_text())
    chars = json.loads(icons_path.with_name("chars.json").read_text())
    root = Path(arguments[1]) if len(arguments) > 1 else Path(__file__).resolve().parents[2]
    problems = check_table()
    if problems:
        sys.exit("symbol table problems:\n  " + "\n  ".join(problems))

    symbols = root / "data" / "Symbols"
    symbols.mkdir(parents=True, exist_ok=True)
    write_emoji_table(symbols / "emoji.txt", chars)
    languages = root / "data" / "Languages"
    languages.mkdir(parents=True, exist_ok=True)
    write_language(languages / "english.language", "English", 2, "english", "ascii")
    write_language(languages / "norsk.language", "Norsk", 3, "norsk", "cp1252")
    if tables_only:
        return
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

    counts = {}
    for stem, *_ in SYMBOLS:
        counts[stem.split("_")[0]] = counts.get(stem.split("_")[0], 0) + 1
    for keyword in KEYWORDS:
        first = min(s[0] for s in SYMBOLS if s[0].startswith(keyword + "_"))
        print(f"{KEYWORDS.index(keyword)} {keyword:6} {counts.get(keyword, 0):3} symbols, icon {first}")
    print(f"{len(SYMBOLS)} symbols")


if __name__ == "__main__":
    main()
