#!/usr/bin/env python3
"""Writes draft language files for the shipped symbols from Unicode CLDR's
emoji annotations, to be checked by hand against the pictures.

Usage: draft_languages.py OUT_FOLDER [CLDR_FOLDER]

CLDR_FOLDER is the "common" folder of Debian's unicode-cldr-core
(default /usr/share/unicode/cldr/common). For each language below this
writes OUT_FOLDER/<file>.language (Windows-1252, CRLF, the same layout as
the shipped files) and OUT_FOLDER/<file>.notes.txt: per symbol the draft
word, CLDR's name and keywords for the emoji, and why the draft needs a
look (no emoji found, a name of several words, a word used twice).

A draft is never shipped as it is: CLDR names what an emoji shows to an
adult ("grinning face with big eyes"), and a child says "glad". The
checked files are data/Languages/*.language; a symbol that already has a
checked word there keeps it in the draft, so a draft for new symbols
changes nothing else.
"""
import re
import sys
import xml.etree.ElementTree as ET
from pathlib import Path

from symbol_table import SYMBOLS

# File stem, the language's name (the file's first word), CLDR locale.
# Nynorsk falls back to bokmål where CLDR has no nynorsk name of its own.
LANGUAGES = [
    ("nynorsk", "Nynorsk", ["nn", "no"]),
    ("svenska", "Svenska", ["sv"]),
    ("dansk", "Dansk", ["da"]),
    ("suomi", "Suomi", ["fi"]),
    ("deutsch", "Deutsch", ["de"]),
]


def read_annotations(cldr, locale):
    """Emoji -> (name, [keywords]) for a locale, derived names included."""
    found = {}
    for folder in ("annotationsDerived", "annotations"):
        path = cldr / folder / f"{locale}.xml"
        if not path.exists():
            continue
        for node in ET.parse(path).getroot().iter("annotation"):
            if node.text is None or node.text.strip() in ("", "↑↑↑"):
                continue
            emoji = node.get("cp")
            name, keywords = found.get(emoji, (None, []))
            if node.get("type") == "tts":
                name = node.text.strip()
            else:
                keywords = [k.strip() for k in node.text.split("|") if k.strip()]
            found[emoji] = (name, keywords)
    return found


def slug(text):
    """The emoji set's icon name for an English CLDR name."""
    return re.sub(r"[^a-z0-9]+", "-", text.lower()).strip("-")


def emoji_of_icons(english):
    by_slug = {}
    for emoji, (name, _) in english.items():
        if name and slug(name) not in by_slug:
            by_slug[slug(name)] = emoji
    return {stem: by_slug.get(icon) for stem, icon, *_ in SYMBOLS}


def checked_words(path):
    """Symbol -> word of a checked language file, when there is one."""
    if not path.exists():
        return {}
    tokens = path.read_bytes().decode("cp1252").split()
    pairs = zip(tokens[1::2], tokens[2::2])
    words = {}
    for symbol, word in pairs:
        words.setdefault(symbol.lower(), word.lower())
    return words


def draft_word(name, keywords):
    """One token a child might say: a one-word name or keyword, else the name
    joined with hyphens (to be replaced by hand)."""
    for candidate in [name] + keywords:
        if candidate and " " not in candidate:
            return candidate.lower(), ""
    if name:
        return "-".join(name.lower().split()), "name of several words"
    return "?", "no emoji in CLDR"


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    out = Path(sys.argv[1])
    cldr = Path(sys.argv[2]) if len(sys.argv) > 2 else Path("/usr/share/unicode/cldr/common")
    shipped = Path(__file__).resolve().parents[2] / "data" / "Languages"
    out.mkdir(parents=True, exist_ok=True)
    emoji = emoji_of_icons(read_annotations(cldr, "en"))

    for stem, language_name, locales in LANGUAGES:
        tables = [read_annotations(cldr, locale) for locale in locales]
        checked = checked_words(shipped / f"{stem}.language")
        rows = []
        for symbol, icon, english, bokmal in SYMBOLS:
            name, keywords = None, []
            for table in tables:
                if emoji[symbol] in table:
                    name, keywords = table[emoji[symbol]]
                    break
            if symbol in checked:
                word, why = checked[symbol], "checked"
            elif symbol.startswith("misc_") and english.isdigit():
                word, why = english, ""
            else:
                word, why = draft_word(name, keywords)
            rows.append([symbol, word, why, english, bokmal, name, keywords])
        seen = {}
        for row in rows:
            if row[1] in seen:
                row[2] = (row[2] + "; " if row[2] else "") + f"also the word of {seen[row[1]]}"
            seen.setdefault(row[1], row[0])

        lines = [language_name] + [f"{row[0]} {row[1]}" for row in rows]
        (out / f"{stem}.language").write_bytes(("\r\n".join(lines) + "\r\n").encode("cp1252", "replace"))
        notes = [
            f"{symbol:22} {word:18} en={english} nb={bokmal} cldr={name!r} {' | '.join(keywords)}"
            + (f"   <-- {why}" if why and why != "checked" else "")
            for symbol, word, why, english, bokmal, name, keywords in rows
        ]
        (out / f"{stem}.notes.txt").write_text("\n".join(notes) + "\n")
        print(f"{stem}: {sum(1 for r in rows if r[2] and r[2] != 'checked')} of {len(rows)} drafts need a look")


if __name__ == "__main__":
    main()
