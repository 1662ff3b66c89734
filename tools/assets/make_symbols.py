#!/usr/bin/env python3
"""Builds the symbol pictures and the two language files.

Usage: make_symbols.py [--tables-only] ICONS_JSON [REPO_ROOT]

ICONS_JSON is icons.json of the npm package @iconify-json/fluent-emoji-flat
(MIT licence, Microsoft's Fluent Emoji in flat style), installed anywhere:
    npm install --prefix /tmp/emoji @iconify-json/fluent-emoji-flat
    ICONS_JSON=/tmp/emoji/node_modules/@iconify-json/fluent-emoji-flat/icons.json

Writes data/Symbols/*.bmp (100 x 100, 24-bit, black transparent),
data/Symbols/emoji.txt (which symbol pictures which emoji, from the set's
chars.json beside ICONS_JSON), data/Symbols/core.txt (the core words' symbols),
data/Languages/little-words.txt (the symbols a letter's own text leaves as words),
data/LICENSES/SymbolSources.txt (where each picture comes from and its
licence), data/Languages/english.language and data/Languages/norsk.language
(Windows-1252 bytes). The emoji pictures and the project's own drawings
(own_symbols.py) are rendered by render_assets.sh; --tables-only writes the
text files and leaves the pictures as they are.
"""
import json
import subprocess
import sys
import tempfile
from pathlib import Path

import own_symbols
from symbol_table import ALSO_EMOJI, CORE_WORDS, DRAWN, EXTRA_WORDS, LITTLE_WORDS, SYMBOLS

KEYWORDS = ["hum", "food", "house", "misc", "mood", "natur", "play", "trav"]

# The picture each category's list shows as its icon: the category's first
# stem in name order, so no new stem may sort before it.
CATEGORY_ICONS = ["hum_baby", "food_apple", "house_abode", "misc_adore", "mood_beaming", "natur_butterfly",
                  "play_ball", "trav_auto"]

EMOJI_SOURCE = "Fluent Emoji Flat"
EMOJI_LICENCE = "MIT (FluentEmoji-MIT.txt)"
OWN_SOURCE = "drawn by the Vimlo project (tools/assets/own_symbols.py)"
OWN_LICENCE = "the project's own work"


def category_of(file_name):
    lower = file_name.lower()
    for number, keyword in enumerate(KEYWORDS):
        if keyword in lower:
            return number
    return -1


def symbol_name(file_name):
    """The program's name rule: strip every trailing '.', 'b', 'm', 'p'."""
    return file_name.rstrip(".bmp")


def drawing_of(picture):
    """The own drawing's name of a picture, or None for an emoji."""
    return picture[len(DRAWN):] if picture.startswith(DRAWN) else None


def check_table(icons):
    problems = []
    stems = [row[0] for row in SYMBOLS]
    if len(set(stems)) != len(stems):
        problems.append("a file name is used twice")
    for stem in CORE_WORDS:
        if stem not in stems:
            problems.append(f"{stem}: a core word that is not in the table")
    for stem in LITTLE_WORDS:
        if stem not in stems:
            problems.append(f"{stem}: a little word that is not in the table")
    for number, icon in enumerate(CATEGORY_ICONS):
        first = min((s for s in stems if s.startswith(KEYWORDS[number] + "_")), default=None)
        if first != icon:
            problems.append(f"category {KEYWORDS[number]}: {first} would become its icon instead of {icon}")
    pictured = {}
    for stem, picture, *_ in SYMBOLS:
        drawing = drawing_of(picture)
        if drawing is not None:
            if drawing not in own_symbols.DRAWINGS:
                problems.append(f"{stem}: no drawing {drawing!r} in own_symbols.py")
            continue
        if picture not in icons["icons"] and picture not in icons.get("aliases", {}):
            problems.append(f"{stem}: the emoji set has no {picture!r}")
        if picture in pictured:
            problems.append(f"{stem}: {picture!r} is already the picture of {pictured[picture]}")
        pictured[picture] = stem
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


def picture_svg(icons, picture):
    drawing = drawing_of(picture)
    return own_symbols.svg(drawing, icons) if drawing is not None else emoji_svg(icons, picture)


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


# Emoji the set draws as a mirrored alias of another, which its chars.json
# does not list.
ALIAS_CODE_POINTS = {"backhand-index-pointing-right": ["1f449"]}


def code_points(chars, name):
    """Every sequence the set gives for an emoji name, as "1f9d1-200d-1f3eb",
    without variation selectors (the program takes them off before it looks)."""
    found = list(ALIAS_CODE_POINTS.get(name, []))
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
    for stem, picture, *_ in SYMBOLS:
        sequences = []
        # An own drawing pictures no emoji of its own; its line names it alone.
        names = ([] if drawing_of(picture) is not None else [picture]) + ALSO_EMOJI.get(stem, [])
        for name in names:
            found = code_points(chars, name)
            if not found:
                sys.exit(f"{stem}: the set has no code points for {name!r}")
            sequences += [s for s in found if s not in sequences]
        lines.append(" ".join([stem] + sequences))
    path.write_bytes(("\n".join(lines) + "\n").encode("ascii"))


def write_core_words(path):
    lines = ["# The core words' symbols, written by tools/assets/make_symbols.py: the small",
             "# words most of what a young child says is made of, in the order a row of them",
             "# shows them. A line: a symbol's name."]
    path.write_bytes(("\n".join(lines + CORE_WORDS) + "\n").encode("ascii"))


def write_little_words(path):
    lines = ["# The little words' symbols, written by tools/assets/make_symbols.py: the glue",
             "# of a sentence, which the text of a letter an adult wrote leaves as words (a",
             "# symbol line still carries them). A line: a symbol's name."]
    path.write_bytes(("\n".join(lines + LITTLE_WORDS) + "\n").encode("ascii"))


def write_sources(path):
    lines = ["# Where each shipped symbol picture comes from, written by tools/assets/make_symbols.py.",
             "# A line: the symbol's name, a tab, its licence, a tab, its source.",
             "# Fluent Emoji Flat: Microsoft's Fluent Emoji in flat style, from the npm package",
             "# @iconify-json/fluent-emoji-flat, rendered to 100 x 100 by the project."]
    for stem, picture, *_ in SYMBOLS:
        drawing = drawing_of(picture)
        if drawing is None:
            licence, source = EMOJI_LICENCE, f"{EMOJI_SOURCE}: {picture}"
        elif drawing in own_symbols.EMOJI_USED:
            shapes = ", ".join(own_symbols.EMOJI_USED[drawing])
            licence = f"{OWN_LICENCE}; the emoji shapes in it {EMOJI_LICENCE}"
            source = f"{OWN_SOURCE}: {drawing}, with {EMOJI_SOURCE} shapes {shapes}"
        else:
            licence, source = OWN_LICENCE, f"{OWN_SOURCE}: {drawing}"
        lines.append(f"{stem}\t{licence}\t{source}")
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
    problems = check_table(icons)
    if problems:
        sys.exit("symbol table problems:\n  " + "\n  ".join(problems))

    symbols = root / "data" / "Symbols"
    symbols.mkdir(parents=True, exist_ok=True)
    write_emoji_table(symbols / "emoji.txt", chars)
    write_core_words(symbols / "core.txt")
    write_sources(root / "data" / "LICENSES" / "SymbolSources.txt")
    languages = root / "data" / "Languages"
    languages.mkdir(parents=True, exist_ok=True)
    write_language(languages / "english.language", "English", 2, "english", "ascii")
    write_language(languages / "norsk.language", "Norsk", 3, "norsk", "cp1252")
    write_little_words(languages / "little-words.txt")
    if tables_only:
        return
    for old in symbols.glob("*.bmp"):
        old.unlink()
    with tempfile.TemporaryDirectory() as tmp:
        jobs = []
        for stem, picture, *_ in SYMBOLS:
            svg = Path(tmp) / f"{stem}.svg"
            svg.write_text(picture_svg(icons, picture))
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
