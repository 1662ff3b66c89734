#!/usr/bin/env python3
"""Draws the program's own pictures (splash, buttons, step header, screen
pictures, the program icon, and the three pictures that ship beside the
program) as SVG, and renders them.

Usage: make_pictures.py ICONS_JSON [REPO_ROOT]

ICONS_JSON is icons.json of @iconify-json/fluent-emoji-flat (see
make_symbols.py). The SVGs are written to resources/pictures/ (they embed
the emoji shapes they use, so they render without the package), the
bitmaps to resources/bitmaps/, the icon to resources/icons/, and
WriteIcon.bmp, ReadIcon.bmp and unknown.bmp to data/.

Colours follow the screens: background RGB(73, 121, 180), frames and
headings RGB(33, 81, 140); the header band above the screens is white.
"""
import json
import re
import subprocess
import sys
import tempfile
from pathlib import Path

SCREEN_BLUE = "#4979b4"   # RGB(73, 121, 180)
DARK_BLUE = "#21518c"     # RGB(33, 81, 140)
BUTTON_BLUE = "#6c9fdc"
BUTTON_EDGE = "#2f619e"
LIGHT_BLUE = "#e1ebf5"    # RGB(225, 235, 245)
DISABLED_FILL = "#7d93ad"
DISABLED_EDGE = "#5d7594"
DISABLED_ARROW = "#a4b3c5"
GREEN = "#2fa84f"
FONT = "font-family=\"Andika\" font-weight=\"bold\""

ICONS = {}
_uses = [0]


def emoji(name, x, y, size, rotate=0):
    """The emoji `name` as a group whose 32-unit box lands at (x, y) with the
    given size. Ids inside the shape are made unique per use."""
    body = ICONS["icons"][name]["body"]
    _uses[0] += 1
    prefix = f"e{_uses[0]}_"
    body = re.sub(r'id="([^"]+)"', lambda m: f'id="{prefix}{m.group(1)}"', body)
    body = re.sub(r'url\(#([^)]+)\)', lambda m: f'url(#{prefix}{m.group(1)})', body)
    body = re.sub(r'href="#([^"]+)"', lambda m: f'href="#{prefix}{m.group(1)}"', body)
    s = size / 32.0
    turn = f" rotate({rotate} 16 16)" if rotate else ""
    return f'<g transform="translate({x:g} {y:g}) scale({s:g}){turn}">{body}</g>'


def svg(width, height, content, background=None):
    back = f'<rect width="{width}" height="{height}" fill="{background}"/>' if background else ""
    return (f'<svg xmlns="http://www.w3.org/2000/svg" width="{width}" height="{height}" '
            f'viewBox="0 0 {width} {height}">{back}{content}</svg>\n')


def place(content, x, y, scale):
    return f'<g transform="translate({x:g} {y:g}) scale({scale:g})">{content}</g>'


# --- compositions, each drawn in its own box ---------------------------------

def child_at_computer():
    """400 x 320: a child sits at a desk with a computer."""
    return "".join([
        # chair back
        '<rect x="22" y="150" width="30" height="150" rx="12" fill="#8a5a34"/>',
        # body in a red jumper, head from the emoji set
        '<path d="M38 300 L38 232 Q38 186 95 186 Q152 186 152 232 L152 300 Z" fill="#f8312f"/>',
        emoji("child", 20, 52, 150),
        # arm reaching for the keyboard
        '<path d="M128 226 Q170 250 232 244" stroke="#f8312f" stroke-width="26" '
        'stroke-linecap="round" fill="none"/>',
        '<circle cx="236" cy="243" r="14" fill="#ffb02e"/>',
        # computer on the desk
        emoji("desktop-computer", 170, 38, 215),
        # desk
        '<rect x="12" y="250" width="376" height="24" rx="10" fill="#c68a4f"/>',
        '<rect x="40" y="272" width="18" height="48" fill="#a06a3a"/>',
        '<rect x="342" y="272" width="18" height="48" fill="#a06a3a"/>',
    ])


def letter_postbox_question():
    """480 x 420: a hand holding a letter, a post box and a big question mark."""
    return "".join([
        emoji("red-question-mark", 150, -6, 210),
        emoji("postbox", 270, 140, 270),
        emoji("envelope", 10, 150, 230, rotate=-12),
        emoji("palm-up-hand", 30, 230, 190),
    ])


def child_writing():
    """300 x 285: a child writes a letter."""
    return "".join([
        emoji("page-facing-up", 100, 60, 230, rotate=8),
        emoji("child", -5, -5, 150),
        emoji("writing-hand", 140, 120, 160),
    ])


def letters_before_globe():
    """300 x 285: a pile of letters in front of the globe."""
    return "".join([
        emoji("globe-showing-europe-africa", 70, -10, 240),
        emoji("envelope", 0, 130, 170, rotate=-8),
        emoji("envelope", 30, 160, 170, rotate=6),
        emoji("love-letter", 10, 190, 170, rotate=-3),
    ])


def four_symbols():
    """300 x 285: four symbols in a square, as on the message area."""
    out = []
    for i, name in enumerate(("red-heart", "dog-face", "sun", "red-apple")):
        x = 18 + (i % 2) * 138
        y = 10 + (i // 2) * 138
        out.append(f'<rect x="{x}" y="{y}" width="126" height="126" rx="18" '
                   f'fill="{LIGHT_BLUE}" stroke="{SCREEN_BLUE}" stroke-width="4"/>')
        out.append(emoji(name, x + 8, y + 8, 110))
    return "".join(out)


# --- the pictures --------------------------------------------------------------

def step_picture(content, box_w, box_h, width, height, framed):
    """A header step: the drawing centred on white; the current step gets a
    dark blue frame, the others a thin grey one."""
    inset = 10
    scale = min((width - 2 * inset) / box_w, (height - 2 * inset) / box_h)
    x = (width - box_w * scale) / 2
    y = (height - box_h * scale) / 2
    frame = (f'<rect x="3" y="3" width="{width - 6}" height="{height - 6}" rx="14" fill="none" '
             f'stroke="{DARK_BLUE}" stroke-width="6"/>' if framed else
             f'<rect x="2" y="2" width="{width - 4}" height="{height - 4}" rx="14" fill="none" '
             f'stroke="#b0b0b0" stroke-width="2"/>')
    return svg(width, height, place(content, x, y, scale) + frame, "#ffffff")


def nav_button(kind, arrow):
    """130 x 65 Back/Next button. kind: normal (blue), hot (white, green frame)
    or disabled (greyed out: faded button, pale arrow). arrow: 'right' or 'left'."""
    w, h = 130, 65
    if kind == "hot":
        body = (f'<rect x="3" y="3" width="{w - 6}" height="{h - 6}" rx="18" fill="#ffffff" '
                f'stroke="{GREEN}" stroke-width="5"/>')
        fill, edge = GREEN, "#1d7a37"
    elif kind == "disabled":
        # The same button and arrow, greyed out, so the child still sees which way it
        # leads but that it cannot be pressed now.
        body = (f'<rect x="3" y="3" width="{w - 6}" height="{h - 6}" rx="18" fill="{DISABLED_FILL}" '
                f'stroke="{DISABLED_EDGE}" stroke-width="4"/>')
        fill, edge = DISABLED_ARROW, DISABLED_EDGE
    else:
        body = (f'<rect x="3" y="3" width="{w - 6}" height="{h - 6}" rx="18" fill="{BUTTON_BLUE}" '
                f'stroke="{BUTTON_EDGE}" stroke-width="4"/>'
                f'<rect x="10" y="8" width="{w - 20}" height="14" rx="7" fill="#ffffff" opacity="0.25"/>')
        fill, edge = DARK_BLUE, "#ffffff"
    pts = "34,24 72,24 72,12 100,32.5 72,53 72,41 34,41"
    shape = f'<g transform="translate({w} 0) scale(-1 1)">' if arrow == "left" else "<g>"
    shape += (f'<polygon points="{pts}" fill="{fill}" stroke="{edge}" stroke-width="3" '
              f'stroke-linejoin="round"/></g>')
    return svg(w, h, body + shape, SCREEN_BLUE)


def word_button(word, text_colour, size):
    w, h = 200, 69
    body = (f'<rect x="3" y="3" width="{w - 6}" height="{h - 6}" rx="20" fill="{BUTTON_BLUE}" '
            f'stroke="{BUTTON_EDGE}" stroke-width="4"/>'
            f'<rect x="12" y="9" width="{w - 24}" height="14" rx="7" fill="#ffffff" opacity="0.22"/>')
    text = (f'<text x="{w / 2}" y="{h / 2 + size * 0.35:g}" text-anchor="middle" {FONT} '
            f'font-size="{size}" fill="{text_colour}">{word}</text>')
    return svg(w, h, body + text, SCREEN_BLUE)


def splash():
    w, h = 500, 312
    letters = []
    # Each letter a little tilted and lifted, so the name looks hand-drawn.
    # Centres from the letters' widths in Andika Bold at 150 pixels.
    for ch, x, turn, lift in zip("Vimlo", (84, 163, 258, 353, 424), (-8, 5, -4, 7, -5), (0, 8, -4, 6, 0)):
        y = 176 + lift
        letters.append(f'<text x="{x}" y="{y}" text-anchor="middle" {FONT} font-size="150" '
                       f'fill="{DARK_BLUE}" transform="rotate({turn} {x} {y - 50})">{ch}</text>')
    sub = (f'<text x="{w / 2}" y="262" text-anchor="middle" {FONT} font-size="40" '
           f'fill="{SCREEN_BLUE}">E-post v1.0</text>')
    deco = emoji("incoming-envelope", 410, 2, 72)
    return svg(w, h, "".join(letters) + sub + deco, "#ffffff")


def app_icon():
    return svg(256, 256, f'<rect x="8" y="8" width="240" height="240" rx="52" fill="{SCREEN_BLUE}"/>'
               + emoji("envelope", 28, 36, 200) + emoji("red-heart", 128, 120, 110), None)


def recipient_picture():
    """530 x 500, the left half of the recipient screen. The friend's picture is
    drawn by the screen in a frame at (297, 390), 98 x 89 pixels: kept free,
    with a light spot under it (whole inside the picture) and the letter flying
    towards it."""
    return svg(530, 500, "".join([
        '<ellipse cx="346" cy="434" rx="78" ry="63" fill="#6b97cc"/>',
        emoji("girl", 10, 150, 220),
        '<path d="M52 470 L52 392 Q52 350 120 350 Q188 350 188 392 L188 470 Z" fill="#00a6ed"/>',
        '<path d="M176 380 Q220 330 252 290" stroke="#00a6ed" stroke-width="30" stroke-linecap="round" fill="none"/>',
        emoji("envelope", 220, 200, 120, rotate=-15),
        '<path d="M340 250 Q380 300 360 360" stroke="#ffffff" stroke-width="6" stroke-dasharray="4 14" '
        'stroke-linecap="round" fill="none"/>',
        emoji("red-heart", 360, 40, 110),
        emoji("sparkles", 60, 40, 90),
    ]), SCREEN_BLUE)


def pile_of_envelopes():
    out = []
    spots = [(40, 210, -14, "envelope"), (230, 220, 10, "envelope"), (120, 140, 4, "envelope"),
             (20, 60, 8, "envelope"), (250, 70, -10, "envelope"), (130, 10, -4, "love-letter")]
    for x, y, turn, name in spots:
        out.append(emoji(name, x, y, 230, rotate=turn))
    return svg(497, 439, "".join(out), SCREEN_BLUE)


def envelope_picture():
    """100 x 59: a plain envelope in the emoji set's colours, drawn to fit."""
    return svg(100, 59, "".join([
        '<rect x="2.5" y="2.5" width="95" height="54" rx="5" fill="#f3eef8" stroke="#998ea4" stroke-width="3"/>',
        '<path d="M4 55 L40 27 M96 55 L60 27" stroke="#cdc4d6" stroke-width="3" fill="none"/>',
        '<path d="M4 5 L50 36 L96 5" stroke="#998ea4" stroke-width="3" fill="#e1d8ec" stroke-linejoin="round"/>',
    ]), SCREEN_BLUE)


def fetch_failed_picture():
    """497 x 439, in the place of the pile of envelopes: a letter held up
    behind a grey cloud, an hourglass beside it. The letters could not be
    fetched now; the child's own letters are still listed beside it."""
    return svg(497, 439, "".join([
        emoji("envelope", 120, 150, 230, rotate=-8),
        emoji("cloud", 40, -10, 330),
        emoji("hourglass-not-done", 340, 250, 130),
    ]), SCREEN_BLUE)


def new_mail_envelope():
    """84 x 62: the new-mail mark on a list row, an envelope on a square white card
    with a dark blue edge, readable on a white row and on a chosen one; the
    program draws the count in a red circle on its top right corner."""
    return svg(84, 62, "".join([
        f'<rect x="1.5" y="1.5" width="81" height="59" fill="#ffffff" stroke="{DARK_BLUE}" stroke-width="3"/>',
        emoji("envelope", 10, -1, 64),
    ]), "#ffffff")


def picture_button(kind, content):
    """110 x 100 button of the message screen and the inbox, a picture on it
    and no word: blue when normal, white with a green frame when pressed or
    under the pointer, like Back and Next."""
    w, h = 110, 100
    if kind == "hot":
        body = (f'<rect x="3" y="3" width="{w - 6}" height="{h - 6}" rx="18" fill="#ffffff" '
                f'stroke="{GREEN}" stroke-width="5"/>')
    else:
        body = (f'<rect x="3" y="3" width="{w - 6}" height="{h - 6}" rx="18" fill="{BUTTON_BLUE}" '
                f'stroke="{BUTTON_EDGE}" stroke-width="4"/>'
                f'<rect x="10" y="8" width="{w - 20}" height="14" rx="7" fill="#ffffff" opacity="0.25"/>')
    return svg(w, h, body + content, SCREEN_BLUE)


def answer_picture():
    """An envelope with a curved arrow going back to where the letter came from."""
    return emoji("envelope", 14, 14, 74) + emoji("right-arrow-curving-left", 50, 42, 50)


def bin_picture():
    """A waste-paper basket with a crumpled letter going in."""
    return emoji("wastebasket", 22, 18, 70) + emoji("envelope", 40, 6, 34, rotate=-25)


def write_icon():
    return svg(100, 100, emoji("memo", 4, 4, 92), "#ffffff")


def read_icon():
    return svg(100, 100, emoji("envelope", 2, -2, 86) + emoji("eyes", 44, 44, 56), "#ffffff")


def unknown_picture():
    return svg(100, 100, emoji("bust-in-silhouette", 6, 10, 88)
               + emoji("red-question-mark", 52, 0, 50), "#ffffff")


def wizard_side():
    """125 x 200: the new-user wizard's side picture. A child with a letter
    under a sky of envelopes on the screens' blue, fading to light at the foot."""
    return svg(125, 200, "".join([
        '<defs><linearGradient id="sky" x1="0" y1="0" x2="0" y2="1">'
        f'<stop offset="0" stop-color="{DARK_BLUE}"/><stop offset="0.55" stop-color="{SCREEN_BLUE}"/>'
        f'<stop offset="1" stop-color="{LIGHT_BLUE}"/></linearGradient></defs>',
        '<rect width="125" height="200" fill="url(#sky)"/>',
        emoji("envelope", 10, 14, 34, rotate=-14),
        emoji("love-letter", 70, 34, 38, rotate=12),
        emoji("sparkles", 52, 6, 22),
        emoji("glowing-star", 96, 6, 18),
        emoji("child", 8, 88, 88),
        emoji("incoming-envelope", 82, 158, 38),
    ]))


def pictures():
    """(file stem, svg text, width, height, mode, output folder key, resource id or None, what)"""
    steps = [
        (291, 289, child_at_computer(), 400, 320, 142, 142, "a child at a computer (who are you)"),
        (280, 279, letter_postbox_question(), 480, 420, 142, 135, "a letter, a post box and a question mark (read or write)"),
        (281, 282, child_writing(), 300, 285, 142, 135, "a child writing a letter (writing)"),
        (283, 284, letters_before_globe(), 300, 285, 142, 135, "a pile of letters before a globe (reading)"),
        (285, 286, four_symbols(), 300, 285, 142, 135, "four symbols (composing or reading the symbols)"),
    ]
    out = []
    # Screen pictures on the blue screen background.
    out.append(("bitmap140", svg(419, 335, place(child_at_computer(), 9.5, 7, 1.0), SCREEN_BLUE),
                419, 335, "opaque", "bitmaps", 140, "start screen: a child at a computer"))
    out.append(("bitmap269", svg(496, 440, place(letter_postbox_question(), 8, 10, 1.0), SCREEN_BLUE),
                496, 440, "opaque", "bitmaps", 269, "task screen: a hand holding a letter, a post box and a large question mark"))
    out.append(("bitmap209", splash(), 500, 312, "indexed", "bitmaps", 209,
                "splash: Vimlo in large dark blue hand-drawn letters on white, E-post v1.0 below in lighter blue (256 colours)"))
    out.append(("bitmap256", word_button("Programoppsett", "#000000", 22), 200, 69, "opaque", "bitmaps", 256,
                "user set-up button, normal: the word Programoppsett in black on a blue button"))
    out.append(("bitmap257", word_button("Programoppsett", "#ffffff", 22), 200, 69, "opaque", "bitmaps", 257,
                "user set-up button, pressed and hover: Programoppsett in white"))
    out.append(("bitmap264", word_button("Avslutt", "#000000", 32), 200, 69, "opaque", "bitmaps", 264,
                "quit button, normal: the word Avslutt in black on a blue button"))
    out.append(("bitmap263", word_button("Avslutt", "#ffffff", 32), 200, 69, "opaque", "bitmaps", 263,
                "quit button, pressed and hover: Avslutt in white"))
    out.append(("bitmap260", nav_button("normal", "right"), 130, 65, "opaque", "bitmaps", 260,
                "Next, normal: a blue arrow to the right on a blue button"))
    out.append(("bitmap258", nav_button("hot", "right"), 130, 65, "opaque", "bitmaps", 258,
                "Next, pressed and hover: a green arrow on a white button with a green frame"))
    out.append(("bitmap259", nav_button("disabled", "right"), 130, 65, "opaque", "bitmaps", 259,
                "Next, disabled: the arrow to the right, greyed out on a greyed-out button"))
    out.append(("bitmap261", nav_button("normal", "left"), 130, 65, "opaque", "bitmaps", 261,
                "Back, normal: a blue arrow to the left on a blue button"))
    out.append(("bitmap262", nav_button("disabled", "left"), 130, 65, "opaque", "bitmaps", 262,
                "Back, disabled: the arrow to the left, greyed out on a greyed-out button"))
    for grey, colour, content, bw, bh, w, h, what in steps:
        out.append((f"bitmap{colour}", step_picture(content, bw, bh, w, h, True), w, h, "opaque", "bitmaps",
                    colour, f"step, current (colour, dark blue frame): {what}"))
        out.append((f"bitmap{grey}", step_picture(content, bw, bh, w, h, False), w, h, "grey", "bitmaps",
                    grey, f"step, inactive (grey): {what}"))
    arrow = ('<polygon points="3,10 15,10 15,3 28,15.5 15,28 15,21 3,21" '
             f'fill="{SCREEN_BLUE}" stroke="{DARK_BLUE}" stroke-width="2" stroke-linejoin="round"/>')
    out.append(("bitmap288", svg(30, 31, arrow, "#ffffff"), 30, 31, "opaque", "bitmaps", 288,
                "arrow between the steps, on the white header"))
    icon = app_icon()
    for size in (16, 24, 32, 48, 64, 128, 256):
        out.append((f"icon128_{size}", icon, size, size, "alpha", "icons", 128, f"program icon, {size} x {size}"))
    # Pictures of the recipient, inbox, send and message screens.
    out.append(("bitmap270", recipient_picture(), 530, 500, "opaque", "bitmaps", 270,
                "recipient screen, left half: a child holding out a letter towards the chosen friend's picture (frame at 297, 390, 98 x 89 left free)"))
    out.append(("bitmap271", pile_of_envelopes(), 497, 439, "opaque", "bitmaps", 271,
                "inbox: a pile of envelopes"))
    out.append(("bitmap272", envelope_picture(), 100, 59, "opaque", "bitmaps", 272,
                "send and inbox animation: an envelope"))
    out.append(("bitmap300", fetch_failed_picture(), 497, 439, "opaque", "bitmaps", 300,
                "inbox after a fetch that failed: a letter held up behind a grey cloud, an hourglass beside it"))
    out.append(("bitmap273", svg(245, 236, emoji("laptop", 2, -2, 240), SCREEN_BLUE), 245, 236, "opaque",
                "bitmaps", 273, "inbox while fetching: a laptop computer"))
    out.append(("bitmap274", svg(245, 236, emoji("globe-showing-europe-africa", 10, 2, 225), SCREEN_BLUE),
                245, 236, "opaque", "bitmaps", 274, "inbox while fetching: a globe"))
    arrow_on_blue = ('<polygon points="3,10 16,10 16,3 29,15.5 16,28 16,21 3,21" '
                     f'fill="{DARK_BLUE}" stroke="#ffffff" stroke-width="2" stroke-linejoin="round"/>')
    out.append(("bitmap294", svg(32, 31, arrow_on_blue, SCREEN_BLUE), 32, 31, "opaque", "bitmaps", 294,
                "message screen: an arrow pointing right, from the sender's picture to the recipient's"))
    for rid, kind, what in ((295, "normal", "message screen, answer button, normal: an envelope with a curved arrow back, on a blue button"),
                            (296, "hot", "message screen, answer button, pressed and hover: the envelope and arrow on a white button with a green frame")):
        out.append((f"bitmap{rid}", picture_button(kind, answer_picture()), 110, 100, "opaque", "bitmaps", rid, what))
    for rid, kind, what in ((297, "normal", "message screen and inbox, throw-away button, normal: a waste-paper basket with a letter going in, on a blue button"),
                            (298, "hot", "message screen and inbox, throw-away button, pressed and hover: the basket on a white button with a green frame")):
        out.append((f"bitmap{rid}", picture_button(kind, bin_picture()), 110, 100, "opaque", "bitmaps", rid, what))
    out.append(("bitmap299", new_mail_envelope(), 84, 62, "opaque", "bitmaps", 299,
                "start and task screen, new-mail mark: an envelope on a white card with a dark blue edge (the count is drawn on its corner)"))
    for rid, name, what in ((253, "globe-with-meridians", "user set-up dialog, beside the default servers: a globe"),
                            (254, "busts-in-silhouette", "user set-up dialog, beside the user list: two people"),
                            (255, "e-mail", "mail-server dialog: an e-mail")):
        icon_svg = svg(32, 32, emoji(name, 0, 0, 32), None)
        for size in (16, 32, 48):
            out.append((f"icon{rid}_{size}", icon_svg, size, size, "alpha", "icons", rid, f"{what}, {size} x {size}"))
    out.append(("bitmap184", wizard_side(), 125, 200, "opaque", "bitmaps", 184,
                "new-user wizard, side picture of every page: a child under flying letters on blue"))
    out.append(("WriteIcon", write_icon(), 100, 100, "opaque", "data", None,
                "task list row 0, Skrive en ny e-post: a paper with a pencil"))
    out.append(("ReadIcon", read_icon(), 100, 100, "opaque", "data", None,
                "task list row 1, Lese e-post: a letter and two eyes"))
    out.append(("unknown", unknown_picture(), 100, 100, "opaque", "data", None,
                "picture of a user without a picture: a silhouette and a question mark"))
    return out


def main():
    if len(sys.argv) < 2:
        sys.exit(__doc__)
    ICONS.update(json.loads(Path(sys.argv[1]).read_text()))
    root = Path(sys.argv[2]) if len(sys.argv) > 2 else Path(__file__).resolve().parents[2]
    folders = {
        "bitmaps": root / "resources" / "bitmaps",
        "icons": root / "resources" / "icons",
        "data": root / "data",
    }
    sources = root / "resources" / "pictures"
    for folder in list(folders.values()) + [sources]:
        folder.mkdir(parents=True, exist_ok=True)
    jobs = []
    to_index = []
    table = []
    written_svgs = set()
    for stem, text, w, h, mode, where, rid, what in pictures():
        svg_name = stem.split("_")[0] if stem.startswith("icon") else stem
        svg_file = sources / f"{svg_name}.svg"
        if svg_name not in written_svgs:
            svg_file.write_text(text)
            written_svgs.add(svg_name)
        ext = "png" if mode == "alpha" else "bmp"
        target = folders[where] / f"{stem}.{ext}"
        if mode == "indexed":
            # Rendered in full colour first; ImageMagick then picks the 256
            # colours (Qt's own reduction uses a fixed colour cube).
            full = Path(tempfile.gettempdir()) / f"vimlo-{stem}-full.bmp"
            to_index.append((full, target))
            jobs.append(f"opaque {w} {h} #ffffff {svg_file} {full}")
        else:
            jobs.append(f"{mode} {w} {h} #ffffff {svg_file} {target}")
        table.append((rid, w, h, what, target.relative_to(root), svg_file.relative_to(root)))
    with tempfile.TemporaryDirectory() as tmp:
        job_file = Path(tmp) / "jobs.txt"
        job_file.write_text("\n".join(jobs) + "\n")
        subprocess.run([str(Path(__file__).with_name("render_assets.sh")), str(job_file)], check=True)
    for full, target in to_index:
        subprocess.run(["convert", str(full), "-dither", "None", "-colors", "256", "-type", "Palette", "-compress", "None",
                        f"BMP3:{target}"], check=True)
        full.unlink()
    # The icon as one Windows .ico file as well, for desktop files and packaging.
    pngs = [str(folders["icons"] / f"icon128_{s}.png") for s in (16, 24, 32, 48, 64, 256)]
    subprocess.run(["convert", *pngs, str(folders["icons"] / "icon128.ico")], check=True)
    write_resource_files(root, table)
    for rid, w, h, what, target, source in table:
        print(f"{rid if rid is not None else '-':>4} {w:>3}x{h:<3} {target}  ({source})  {what}")


CONSTANT_NAMES = {
    140: "StartPicture", 184: "WizardSide", 209: "Splash", 256: "SetupNormal", 257: "SetupPressed",
    258: "NextPressed", 259: "NextDisabled", 260: "NextNormal", 261: "BackNormal",
    262: "BackDisabled", 263: "QuitPressed", 264: "QuitNormal", 269: "TaskPicture",
    279: "Step2Colour", 280: "Step2Grey", 281: "Step3WritingGrey", 282: "Step3WritingColour",
    270: "RecipientPicture", 271: "InboxEnvelopes", 272: "Envelope", 273: "Laptop", 274: "Globe",
    294: "MessageArrow", 295: "AnswerNormal", 296: "AnswerPressed", 297: "BinNormal", 298: "BinPressed",
    299: "NewMailEnvelope", 300: "FetchFailed",
    283: "Step3ReadingGrey", 284: "Step3ReadingColour", 285: "Step4Grey", 286: "Step4Colour",
    288: "StepArrow", 289: "Step1Colour", 291: "Step1Grey",
}


def write_resource_files(root, table):
    res = root / "resources"
    bitmaps = sorted((r for r in table if r[0] is not None and str(r[4]).startswith("resources/bitmaps")),
                     key=lambda r: r[0])
    icons = [r for r in table if str(r[4]).startswith("resources/icons")]
    shipped = [r for r in table if r[0] is None]

    lines = ["# Resource table: the program's pictures", "",
             "Generated by `tools/assets/make_pictures.py`; the drawings are the SVG files in",
             "`resources/pictures/`, rendered with `tools/assets/render_assets.sh`. Embedded through",
             "the build as `:/bitmaps/<number>.pixels` (decoded from the BMP files when the program is",
             "built) and through `resources/resources.qrc` as `:/icons/<number>-<size>.png`;",
             "`resources/ResourceIds.h` has the numbers and paths for code.", "",
             "| Number | Size (pixels) | What it shows | File | Drawing |", "|---|---|---|---|---|"]
    for rid, w, h, what, target, source in bitmaps + icons:
        lines.append(f"| {'icon ' if 'icons' in str(target) else ''}{rid} | {w} x {h} | {what} | "
                     f"`{target}` | `{source}` |")
    lines += ["", "Shipped beside the program (copied with `data/`), not embedded:", "",
              "| File | Size (pixels) | What it shows | Drawing |", "|---|---|---|---|"]
    for rid, w, h, what, target, source in shipped:
        lines.append(f"| `{target}` | {w} x {h} | {what} | `{source}` |")
    lines += ["", "Bitmaps are 24-bit BMP with a 40-byte information header, except 209, which is an",
              "8-bit BMP with a 256-colour table. The icon also exists as `resources/icons/icon128.ico`",
              "(16 to 256 pixels).", "",
              "Picture shapes from Fluent Emoji (flat style, MIT licence, `resources/LICENSES/`);",
              "letters in Andika (SIL Open Font License); buttons, frames, arrows, desk and layout",
              "are the project's own drawing.", ""]
    (res / "ResourceTable.md").write_text("\n".join(lines))

    # The bitmaps are embedded by the build, decoded (resources/CMakeLists.txt).
    qrc = ["<!DOCTYPE RCC>", '<RCC version="1.0">', '<qresource prefix="/icons">']
    for rid, w, h, what, target, source in icons:
        qrc.append(f'    <file alias="{rid}-{w}.png">{Path(target).relative_to("resources")}</file>')
    qrc += ["</qresource>", "</RCC>", ""]
    (res / "resources.qrc").write_text("\n".join(qrc))

    h = ["// Numbers of the program's bitmaps and icon, and where their embedded copies are.",
         "// Generated by tools/assets/make_pictures.py together with resources.qrc.",
         "#pragma once", "", "#include <array>", "#include <string_view>", "",
         "namespace vimlo::res {", "",
         "// Bitmaps, by the number the screens and buttons use."]
    for rid, w, h_, what, target, source in bitmaps:
        h.append(f"constexpr int k{CONSTANT_NAMES[rid]} = {rid}; // {w} x {h_}")
    h += ["", "// Icons: the program icon and the three dialog icons.", "constexpr int kProgramIcon = 128;",
          "constexpr int kServersIcon = 253; // user set-up dialog, default servers",
          "constexpr int kUsersIcon = 254; // user set-up dialog, user list",
          "constexpr int kMailServerIcon = 255; // mail-server dialog", "",
          "struct Picture", "{", "    int id;", "    int width;", "    int height;",
          "    std::string_view path; // Qt resource path", "};", "",
          f"inline constexpr std::array<Picture, {len(bitmaps)}> kBitmaps{{{{"]
    for rid, w, h_, what, target, source in bitmaps:
        h.append(f'    {{{rid}, {w}, {h_}, ":/bitmaps/{rid}.pixels"}},')
    h += ["}};", "",
          f"inline constexpr std::array<Picture, {len(icons)}> kIcons{{{{"]
    for rid, w, h_, what, target, source in icons:
        h.append(f'    {{{rid}, {w}, {h_}, ":/icons/{rid}-{w}.png"}},')
    h += ["}};", "",
          "// The embedded bitmap with this number, or nullptr when there is none.",
          "constexpr const Picture *findBitmap(int id)", "{",
          "    for (const Picture &p : kBitmaps)", "        if (p.id == id)", "            return &p;",
          "    return nullptr;", "}", "",
          "// The embedded copy of icon `id` at `size` pixels square, or nullptr.",
          "constexpr const Picture *findIcon(int id, int size)", "{",
          "    for (const Picture &p : kIcons)", "        if (p.id == id && p.width == size)",
          "            return &p;", "    return nullptr;", "}", "",
          "// Pictures that ship beside the program (see data/).",
          'constexpr std::string_view kWriteIconFile = "WriteIcon.bmp";',
          'constexpr std::string_view kReadIconFile = "ReadIcon.bmp";',
          'constexpr std::string_view kUnknownPictureFile = "unknown.bmp";', "",
          "} // namespace vimlo::res", ""]
    (res / "ResourceIds.h").write_text("\n".join(h))


if __name__ == "__main__":
    main()
