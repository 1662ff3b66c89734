#!/usr/bin/env python3
"""Writes a small demonstration user list into a program folder, so that the
start screen has children to pick before the user set-up exists.

    tools/demo/make-demo-users.py build/program

Three children who use this machine and one adult who only receives mail,
with pictures from the program's own symbols. An existing userlist.vimlo is
left alone unless --force is given. Passwords are empty.
"""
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


def user(uid, name, email, picture, local, folder, friends, first_friend_in_file):
    out = struct.pack("<I", uid) + string(str(folder / "Symbols" / picture))
    out += struct.pack("<H", len(friends))
    for friend in friends:
        if first_friend_in_file[0]:
            out += b"\xff\xff\x01\x00\x07\x00CFriend"
            first_friend_in_file[0] = False
        else:
            out += b"\x01\x80"
        out += struct.pack("<I", friend) + b"\x00\x00"
    out += string(name) + string(email) + string("Norsk")
    out += struct.pack("<III", 1 if local else 0, 0, 0)
    out += string(email.split("@")[0]) + string("") + string("") + string("")
    return out


def main():
    args = [a for a in sys.argv[1:] if a != "--force"]
    if len(args) != 1:
        sys.exit(__doc__)
    folder = pathlib.Path(args[0]).resolve()
    target = folder / "userlist.vimlo"
    if target.exists() and "--force" not in sys.argv:
        sys.exit(f"{target} exists; use --force to replace it")
    first = [True]
    body = struct.pack("<I", len(USERS))
    for uid, name, email, picture, local in USERS:
        friends = [other[0] for other in USERS if other[0] != uid]
        body += user(uid, name, email, picture, local, folder, friends, first)
    target.write_bytes(body)
    config = folder / "configuration.vimlo"
    if not config.exists() or "--force" in sys.argv:
        config.write_bytes(struct.pack("<I", 5) + b"\x00\x00")
    print(f"wrote {target}")


if __name__ == "__main__":
    main()
