#!/usr/bin/env python3
"""Writes a small demonstration user list into a program folder.

    tools/demo/make-demo-users.py build/program
    tools/demo/make-demo-users.py --pair build/demo

Without --pair: three children who use this machine and one adult who only
receives mail, with pictures from the program's own symbols; passwords empty.
With --pair: two children who are friends of each other, Anna (bokmål) and
Bjørn (English), with the mail accounts of the local test servers
(tests/mailserver/mailserver.sh, on the ports its VIMLO_SMTP_PORT and
VIMLO_POP3_PORT name) as the default servers, so that they can write to each
other on one machine. Their passwords are written in the clear;
the program protects them the first time it saves the user list.
An existing userlist.vimlo is left alone unless --force is given.
"""
import os
import pathlib
import struct
import sys

USERS = [
    # id, name, e-mail, picture, local
    (2, "Ingrid", "ingrid@skole.test", "hum_girl.bmp", True),
    (3, "Jonas", "jonas@skole.test", "hum_boy.bmp", True),
    (4, "Sofie", "sofie@skole.test", "hum_princess.bmp", True),
    (5, "Mamma", "mamma@hjemme.test", "hum_mother.bmp", False),
]


def string(text):
    data = text.encode("cp1252")
    if len(data) < 255:
        return bytes([len(data)]) + data
    return b"\xff" + struct.pack("<H", len(data)) + data


PAIR = [
    # id, name, e-mail, picture, local, language, login, password
    (2, "Anna", "anna@vimlo.test", "hum_girl.bmp", True, "Norsk", "anna", "anna-pass"),
    (3, "Bjørn", "bjorn@vimlo.test", "hum_boy.bmp", True, "English", "bjorn", "bjorn-pass"),
]


def portrait(folder, symbol):
    """A copy of a symbol picture with a light background instead of the
    black that symbols leave transparent: a person's picture is shown as it is."""
    data = bytearray((folder / "Symbols" / symbol).read_bytes())
    offset = struct.unpack_from("<I", data, 10)[0]
    width, height, _, bits = struct.unpack_from("<iiHH", data, 18)
    if data[:2] != b"BM" or bits != 24:
        return folder / "Symbols" / symbol
    row = (width * 3 + 3) // 4 * 4
    rows = abs(height)

    def dark(x, y):
        at = offset + y * row + x * 3
        return max(data[at:at + 3]) < 24

    # Only the black joined to the edge is background: dark eyes stay dark.
    todo = [(x, y) for x in range(width) for y in (0, rows - 1)]
    todo += [(x, y) for y in range(rows) for x in (0, width - 1)]
    seen = set()
    while todo:
        x, y = todo.pop()
        if (x, y) in seen or not (0 <= x < width and 0 <= y < rows) or not dark(x, y):
            continue
        seen.add((x, y))
        todo += [(x + 1, y), (x - 1, y), (x, y + 1), (x, y - 1)]
    for x, y in seen:
        at = offset + y * row + x * 3
        data[at:at + 3] = bytes((250, 240, 225))  # pale blue (stored blue, green, red)
    pictures = folder / "Pictures"
    pictures.mkdir(exist_ok=True)
    target = pictures / ("demo-" + symbol)
    target.write_bytes(data)
    return target


def user(uid, name, email, picture, local, folder, friends, first_friend_in_file,
         language="Norsk", login=None, password=""):
    # A picture inside the program folder is stored relative to it, as the
    # program stores it, so that the folder can be moved.
    out = struct.pack("<I", uid) + string(portrait(folder, picture).relative_to(folder).as_posix())
    out += struct.pack("<H", len(friends))
    for friend in friends:
        if first_friend_in_file[0]:
            out += b"\xff\xff\x01\x00\x07\x00CFriend"
            first_friend_in_file[0] = False
        else:
            out += b"\x01\x80"
        out += struct.pack("<I", friend) + b"\x00\x00"
    out += string(name) + string(email) + string(language)
    out += struct.pack("<III", 1 if local else 0, 0, 0)
    out += string(login if login is not None else email.split("@")[0])
    out += string(password) + string("") + string("")
    return out


def main():
    args = [a for a in sys.argv[1:] if a not in ("--force", "--pair")]
    pair = "--pair" in sys.argv
    if len(args) != 1:
        sys.exit(__doc__)
    folder = pathlib.Path(args[0]).resolve()
    target = folder / "userlist.vimlo"
    if target.exists() and "--force" not in sys.argv:
        sys.exit(f"{target} exists; use --force to replace it")
    first = [True]
    if pair:
        body = struct.pack("<I", len(PAIR))
        for uid, name, email, picture, local, language, login, password in PAIR:
            friends = [other[0] for other in PAIR if other[0] != uid]
            body += user(uid, name, email, picture, local, folder, friends, first, language, login, password)
        # Test servers on other ports (mailserver.sh's VIMLO_SMTP_PORT and
        # VIMLO_POP3_PORT) are named with their port.
        smtp_port = os.environ.get("VIMLO_SMTP_PORT", "25")
        pop3_port = os.environ.get("VIMLO_POP3_PORT", "110")
        smtp = "127.0.0.1" if smtp_port == "25" else f"127.0.0.1:{smtp_port}"
        pop3 = "127.0.0.1" if pop3_port == "110" else f"127.0.0.1:{pop3_port}"
        servers = string(smtp) + string(pop3)
        last_id = len(PAIR) + 1
    else:
        body = struct.pack("<I", len(USERS))
        for uid, name, email, picture, local in USERS:
            friends = [other[0] for other in USERS if other[0] != uid]
            body += user(uid, name, email, picture, local, folder, friends, first)
        servers = b"\x00\x00"
        last_id = 5
    target.write_bytes(body)
    config = folder / "configuration.vimlo"
    if not config.exists() or "--force" in sys.argv:
        config.write_bytes(struct.pack("<I", last_id) + servers)
    print(f"wrote {target}")


if __name__ == "__main__":
    main()
