"""The symbols the project draws itself: the small words no emoji pictures
clearly (in, on, under, all, some, big, who, where ...).

Each drawing is the inside of a 32 x 32 SVG, in the flat style and the
colours of the emoji set the other symbols come from, so that they sit
beside them in the symbol row. Some are built on emoji shapes from that set
(a clock with a question mark for "when"); `EMOJI_USED[name]` lists them,
for the sources table. `svg(name, icons)` gives the whole SVG document.
"""

# Colours of the emoji set.
RED = "#f8312f"
BLUE = "#00a6ed"
DARK_BLUE = "#0074ba"
GREEN = "#00d26a"
YELLOW = "#ffb02e"
PURPLE = "#8d65c5"
GREY = "#9b9b9b"
DARK_GREY = "#636363"
BOX_FRONT = "#e19747"
BOX_RIM = "#ffce7c"
BOX_INSIDE = "#8c5543"
WOOD = "#a56953"
GLASS = "#e6e6e6"
GLASS_EDGE = "#b4acbc"

SIZE = 32


def ball(cx, cy, r, colour=RED):
    """A shiny ball, the thing the place words show the place of."""
    return (f'<circle cx="{cx}" cy="{cy}" r="{r}" fill="{colour}"/>'
            f'<circle cx="{cx - r * 0.35:.2f}" cy="{cy - r * 0.35:.2f}" r="{r * 0.28:.2f}" fill="#fff" '
            f'fill-opacity=".55"/>')


def open_box(x, y, w, h, inside_it=""):
    """A crate seen a little from above: the dark inside shows over its front,
    and `inside_it` is drawn between the two."""
    inside = h * 0.3
    return (f'<rect x="{x}" y="{y - inside}" width="{w}" height="{inside + 1}" rx="1" fill="{BOX_INSIDE}"/>'
            + inside_it
            + box_front(x, y, w, h))


def box_front(x, y, w, h):
    return (f'<rect x="{x}" y="{y}" width="{w}" height="{h}" rx="1.5" fill="{BOX_FRONT}"/>'
            f'<rect x="{x}" y="{y}" width="{w}" height="2.2" rx="1" fill="{BOX_RIM}"/>'
            f'<rect x="{x + w * 0.3:.2f}" y="{y + 4}" width="{w * 0.4:.2f}" height="1.6" rx=".8" '
            f'fill="{BOX_INSIDE}" fill-opacity=".45"/>')


def closed_box(x, y, w, h):
    lid = 3
    return (box_front(x, y + lid - 1, w, h - lid + 1)
            + f'<rect x="{x - 1}" y="{y}" width="{w + 2}" height="{lid}" rx="1" fill="{BOX_RIM}"/>')


def arrow(path, colour=BLUE, width=1.8, head=None):
    """A line with a triangular head; `head` is the tip and the two back corners."""
    drawn = (f'<path d="{path}" fill="none" stroke="{colour}" stroke-width="{width}" '
             f'stroke-linecap="round" stroke-linejoin="round"/>')
    if head:
        tip, left, right = head
        drawn += (f'<path d="M{tip[0]} {tip[1]}L{left[0]} {left[1]}L{right[0]} {right[1]}Z" '
                  f'fill="{colour}" stroke="{colour}" stroke-width="1" stroke-linejoin="round"/>')
    return drawn


def dot_grid(filled):
    """Nine dots in a square; `filled` says which (row by row) are full."""
    parts = []
    for i in range(9):
        cx, cy = 8 + 8 * (i % 3), 8 + 8 * (i // 3)
        if filled[i]:
            parts.append(f'<circle cx="{cx}" cy="{cy}" r="3.2" fill="{GREEN}"/>')
        else:
            parts.append(f'<circle cx="{cx}" cy="{cy}" r="2.6" fill="none" stroke="{GREY}" stroke-width="1.3"/>')
    return "".join(parts)


def glass(water):
    outline = "M7 4h18l-2.2 24a2 2 0 0 1-2 1.8H11.2a2 2 0 0 1-2-1.8z"
    drawn = f'<path d="{outline}" fill="{GLASS}" fill-opacity=".6"/>'
    if water:
        drawn += f'<path d="M7.7 11h16.6l-1.5 17a2 2 0 0 1-2 1.8H11.2a2 2 0 0 1-2-1.8z" fill="{BLUE}"/>'
        drawn += f'<path d="M7.7 11h16.6l-.15 1.7H7.85z" fill="#5fc9f7"/>'
    return drawn + f'<path d="{outline}" fill="none" stroke="{GLASS_EDGE}" stroke-width="1.4"/>'


def emoji(icons, name, x, y, scale):
    """An emoji of the set, moved and scaled inside the 32 x 32 square."""
    return f'<g transform="translate({x} {y}) scale({scale})">{icons["icons"][name]["body"]}</g>'


def asking(icons, name):
    """A question about something: its emoji with a red question mark beside it."""
    return (emoji(icons, name, 0, 3, 0.8)
            + '<circle cx="24.5" cy="9" r="7" fill="#fff"/>'
            + emoji(icons, "red-question-mark", 17.5, 2, 0.45))


def in_box(icons):
    return open_box(5, 16, 22, 13, ball(16, 14.5, 5.5))


def on_box(icons):
    return closed_box(6, 17, 20, 12) + ball(16, 11, 5.5)


def under_table(icons):
    return (f'<rect x="3" y="8" width="26" height="3.5" rx="1.2" fill="{WOOD}"/>'
            f'<rect x="5" y="11" width="3" height="18" rx="1" fill="{BOX_INSIDE}"/>'
            f'<rect x="24" y="11" width="3" height="18" rx="1" fill="{BOX_INSIDE}"/>'
            + ball(16, 24.5, 4.5))


def over_box(icons):
    return (closed_box(9, 19, 14, 10)
            + arrow("M4 25C5 10 11 6 16 6s11 4 12 16", head=((28.2, 25), (25.8, 21), (30.2, 21.3)))
            + ball(16, 6, 3.8))


def out_of_box(icons):
    return (open_box(2, 17, 15, 12)
            + arrow("M10 12C12 5 20 5 23 14", head=((24, 18), (21, 14.3), (25.6, 13.5)))
            + ball(25, 24, 4.5))


def behind_box(icons):
    return ball(21, 12, 6.5) + closed_box(4, 14, 20, 15)


def between_boxes(icons):
    return closed_box(2, 17, 9, 12) + closed_box(21, 17, 9, 12) + ball(16, 23, 4.5)


def all_dots(icons):
    return (f'<rect x="2.5" y="2.5" width="27" height="27" rx="5" fill="none" stroke="{DARK_GREY}" '
            f'stroke-width="1.6"/>' + dot_grid([True] * 9))


def some_dots(icons):
    return dot_grid([True, False, True, False, True, False, False, False, True])


def many_dots(icons):
    spots = [(6, 7, RED), (13, 5, BLUE), (21, 6, GREEN), (27, 9, YELLOW), (8, 14, PURPLE), (16, 12, YELLOW),
             (24, 15, RED), (4, 21, GREEN), (11, 20, BLUE), (19, 19, RED), (27, 22, PURPLE), (7, 27, YELLOW),
             (15, 26, GREEN), (23, 27, BLUE), (29, 28, RED)]
    return "".join(f'<circle cx="{x}" cy="{y}" r="2.6" fill="{c}"/>' for x, y, c in spots)


def different_shapes(icons):
    return (f'<circle cx="9" cy="16" r="6.5" fill="{RED}"/>'
            f'<path d="M24 8.5l6.3 12.5a1 1 0 0 1-.9 1.5H18.6a1 1 0 0 1-.9-1.5z" fill="{BLUE}"/>')


def growing(r, outward):
    """A ball with four arrows that push out from it (big) or in on it (small)."""
    drawn = f'<circle cx="16" cy="16" r="{r}" fill="{BLUE}"/>'
    for sx, sy in ((-1, -1), (1, -1), (-1, 1), (1, 1)):
        near, far = r + 2.5, 14.5
        start, end = (near, far) if outward else (far, near)
        tip = (16 + sx * end * 0.7071, 16 + sy * end * 0.7071)
        tail = (16 + sx * start * 0.7071, 16 + sy * start * 0.7071)
        # the head's two corners, 3 back from the tip and 2 to each side
        dx, dy = (tip[0] - tail[0]), (tip[1] - tail[1])
        length = (dx * dx + dy * dy) ** 0.5
        ux, uy = dx / length, dy / length
        back = (tip[0] - 3 * ux, tip[1] - 3 * uy)
        left = (back[0] - 2 * uy, back[1] + 2 * ux)
        right = (back[0] + 2 * uy, back[1] - 2 * ux)
        drawn += arrow(f"M{tail[0]:.2f} {tail[1]:.2f}L{back[0]:.2f} {back[1]:.2f}", colour=DARK_GREY,
                       head=((round(tip[0], 2), round(tip[1], 2)), (round(left[0], 2), round(left[1], 2)),
                             (round(right[0], 2), round(right[1], 2))))
    return drawn


def big_ball(icons):
    return growing(7.5, True)


def small_ball(icons):
    return growing(3, False)


def long_bar(icons):
    return (f'<rect x="2" y="10" width="28" height="7" rx="3.5" fill="{GREEN}"/>'
            + arrow("M6 24H26", colour=DARK_GREY, head=((29, 24), (25.5, 21.8), (25.5, 26.2)))
            + arrow("M26 24H6", colour=DARK_GREY, head=((3, 24), (6.5, 21.8), (6.5, 26.2))))


def full_glass(icons):
    return glass(True)


def empty_glass(icons):
    return glass(False)


def opened_box(icons):
    lid = (f'<g transform="rotate(-35 5 15)"><rect x="4" y="12" width="24" height="3" rx="1" '
           f'fill="{BOX_RIM}"/></g>')
    return open_box(5, 17, 22, 12) + lid + arrow(
        "M22 12V4", head=((22, 1.5), (19.8, 5), (24.2, 5)))


def closed_lid(icons):
    return closed_box(5, 15, 22, 14) + arrow("M16 2.5V9", head=((16, 12.5), (13.8, 9), (18.2, 9)))


def a_thing(icons):
    return ('<path d="M16 3l11 6v13l-11 6.5L5 22V9z" fill="#0084ce"/>'
            '<path d="M16 3l11 6l-11 6.3L5 9z" fill="#5fc9f7"/>'
            '<path d="M16 15.3l11-6.3v13l-11 6.5z" fill="#00a6ed"/>')


def and_sign(icons):
    return (f'<text x="16" y="26" font-family="Andika" font-weight="bold" font-size="27" '
            f'text-anchor="middle" fill="{DARK_BLUE}">&amp;</text>')


def or_choice(icons):
    return (ball(8, 17, 5.5)
            + f'<path d="M19 23.5L29 23.5L24 11.5z" fill="{BLUE}" stroke="{BLUE}" stroke-linejoin="round"/>'
            + arrow("M14 27L18 6", colour=DARK_GREY, width=2.2))


def when_asked(icons):
    return asking(icons, "mantelpiece-clock")


def where_asked(icons):
    return asking(icons, "round-pushpin")


def who_asked(icons):
    return asking(icons, "bust-in-silhouette")


def jumping(icons):
    return ('<ellipse cx="16" cy="29.5" rx="6" ry="1.5" fill="#d3d3d3"/>'
            + arrow("M11 27.5l1.5-2.5M16 27.5v-3M21 27.5l-1.5-2.5", colour=GREY, width=1.2)
            + emoji(icons, "person-standing", 5, 0, 0.7))


def playing(icons):
    return emoji(icons, "teddy-bear", 0, 2, 0.68) + emoji(icons, "soccer-ball", 15, 14, 0.53)


DRAWINGS = {
    "in": in_box,
    "on": on_box,
    "under": under_table,
    "over": over_box,
    "out": out_of_box,
    "behind": behind_box,
    "between": between_boxes,
    "all": all_dots,
    "some": some_dots,
    "many": many_dots,
    "different": different_shapes,
    "big": big_ball,
    "small": small_ball,
    "long": long_bar,
    "full": full_glass,
    "empty": empty_glass,
    "open": opened_box,
    "close": closed_lid,
    "it": a_thing,
    "and": and_sign,
    "or": or_choice,
    "when": when_asked,
    "where": where_asked,
    "who": who_asked,
    "jump": jumping,
    "play": playing,
}

# The emoji shapes a drawing is built on, by drawing.
EMOJI_USED = {
    "when": ["mantelpiece-clock", "red-question-mark"],
    "where": ["round-pushpin", "red-question-mark"],
    "who": ["bust-in-silhouette", "red-question-mark"],
    "jump": ["person-standing"],
    "play": ["teddy-bear", "soccer-ball"],
}


def svg(name, icons):
    body = DRAWINGS[name](icons)
    return (f'<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 {SIZE} {SIZE}" '
            f'width="{SIZE}" height="{SIZE}">{body}</svg>')
