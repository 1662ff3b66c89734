#!/usr/bin/env python3
"""Start-up time of the program against a bare Qt window.

    bench/startup/startup_bench.py [--build build-bench] [--runs 7] [--users 30] [--emails 0] [--symbols 0]
                                   [--window-manager]

Lays out a program folder in a temporary folder (a copy of BUILD/program:
the executable with the shipped symbols, languages, sounds and fonts) with
USERS children on the start screen, each with a picture, and EMAILS
received e-mails in its mailbox (from one child to the next), and with
--symbols as many symbols as SYMBOLS (the shipped ones and copies of them
under other names, each in its category), then times RUNS
runs of its `vimlo` and of BUILD/bench/startup/bench_bare_window, in turn,
after one run of each that is not counted. A run is timed from the start of
the process until it has ended: both programs end as soon as their main
window has first been painted (the program when VIMLO_EXIT_WHEN_SHOWN is set
in its environment). Prints each one's median and the ratio of the medians.

The windows go to the X display in DISPLAY (Xvfb with openbox, for example);
without DISPLAY, to Qt's offscreen platform. The first line says which, and
whether a window manager has taken the display. With --window-manager it
first waits until one has: a window manager started just before can still
be starting, and one that is may leave the bare window unmapped.
"""
import argparse
import os
import pathlib
import runpy
import shutil
import statistics
import struct
import subprocess
import sys
import tempfile
import time

ROOT = pathlib.Path(__file__).resolve().parents[2]


def demo_user_record():
    """The demo script's writer of one user record (its main part does not run)."""
    return runpy.run_path(str(ROOT / "tools/demo/make-demo-users.py"))["user"]


def lay_out_folder(program, folder, count):
    shutil.copytree(program, folder, ignore=shutil.ignore_patterns("*.vimlo", "*.vimlo.tmp-*", "vimlo.lock",
                                                                   "Pictures"))
    user_record = demo_user_record()
    pictures = sorted(p.name for p in (folder / "Symbols").glob("hum_*.bmp"))
    first = [True]
    body = struct.pack("<I", count)
    for n in range(count):
        uid = n + 2
        # Each child has the next two children as friends.
        friends = [(n + k) % count + 2 for k in (1, 2)]
        body += user_record(uid, f"Barn {n + 1}", f"barn{n + 1}@skole.test", pictures[n % len(pictures)], True,
                            folder, friends, first)
    (folder / "userlist.vimlo").write_bytes(body)
    (folder / "configuration.vimlo").write_bytes(struct.pack("<I", count + 1) + b"\x00\x00")


def add_symbol_copies(folder, count):
    """Copies of the shipped symbol pictures under other names, until the folder holds COUNT."""
    symbols = folder / "Symbols"
    shipped = sorted(symbols.glob("*.bmp"))
    for n in range(len(shipped), count):
        picture = shipped[n % len(shipped)]
        shutil.copyfile(picture, symbols / f"{picture.stem}_{n // len(shipped)}x.bmp")


def write_configuration(folder, next_id):
    (folder / "configuration.vimlo").write_bytes(struct.pack("<I", next_id) + b"\x00\x00")


def archive_string(text):
    """A stored 8-bit string with its length in front (short texts only)."""
    assert len(text) < 0xFF
    return bytes([len(text)]) + text


def write_mailbox(folder, users, count):
    """EMAILS records as the mailbox stores them: id, path, read flag, to, from, time, body."""
    records = [struct.pack("<I", count)]
    for n in range(count):
        to = f"barn{n % users + 1}@skole.test".encode()
        sender = f"barn{(n + 1) % users + 1}@skole.test".encode()
        body = f"VIMLO: sol hus bil tre ball katt hund fisk {n} ".encode()
        records.append(struct.pack("<I", users + 2 + n) + archive_string(b"") + struct.pack("<I", n % 3 == 0) +
                       archive_string(to) + archive_string(sender) + struct.pack("<I", 1700000000 + n) +
                       archive_string(body))
    (folder / "emails.vimlo").write_bytes(b"".join(records))
    return users + 2 + count


def has_window_manager(env):
    """Whether a window manager has taken the X display: it names itself on the root window."""
    try:
        done = subprocess.run(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], env=env, capture_output=True, text=True,
                              timeout=10)
    except FileNotFoundError:
        sys.exit("xprop is needed to see the window manager (Debian's x11-utils)")
    return done.returncode == 0 and "window id" in done.stdout


def wait_for_window_manager(env, seconds=10):
    deadline = time.monotonic() + seconds
    while not has_window_manager(env):
        if time.monotonic() > deadline:
            sys.exit(f"no window manager took the X display {env['DISPLAY']} within {seconds} s")
        time.sleep(0.1)


def timed(command, env):
    start = time.perf_counter()
    done = subprocess.run(command, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, timeout=60)
    took = time.perf_counter() - start
    if done.returncode != 0:
        sys.exit(f"{command[0]} ended with {done.returncode}:\n{done.stderr.decode(errors='replace')}")
    return took


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", default=str(ROOT / "build-bench"), help="the build folder")
    parser.add_argument("--runs", type=int, default=7)
    parser.add_argument("--users", type=int, default=30)
    parser.add_argument("--emails", type=int, default=0)
    parser.add_argument("--symbols", type=int, default=0, help="as many symbols as this, copies of the shipped ones")
    parser.add_argument("--window-manager", action="store_true",
                        help="wait until a window manager has taken the X display")
    args = parser.parse_args()
    build = pathlib.Path(args.build).resolve()
    bare = build / "bench/startup/bench_bare_window"
    if not (build / "program/vimlo").exists() or not bare.exists():
        sys.exit(f"build vimlo and bench_bare_window in {build} first (-DVIMLO_BENCH=ON)")

    env = dict(os.environ)
    if not env.get("DISPLAY"):
        env["QT_QPA_PLATFORM"] = "offscreen"
    with tempfile.TemporaryDirectory(prefix="vimlo-startup-") as temp:
        temp = pathlib.Path(temp)
        env.setdefault("XDG_RUNTIME_DIR", str(temp))
        env["XDG_CONFIG_HOME"] = str(temp / "config")
        folder = temp / "program"
        lay_out_folder(build / "program", folder, args.users)
        if args.emails:
            write_configuration(folder, write_mailbox(folder, args.users, args.emails))
        add_symbol_copies(folder, args.symbols)
        program_env = dict(env, VIMLO_EXIT_WHEN_SHOWN="1")
        vimlo = [str(folder / "vimlo")]
        where = "offscreen"
        if env.get("DISPLAY"):
            if args.window_manager:
                wait_for_window_manager(env)
            managed = "with" if has_window_manager(env) else "without"
            where = f"X display {env['DISPLAY']} {managed} a window manager"
        elif args.window_manager:
            sys.exit("--window-manager needs DISPLAY")
        print(f"start-up until the main window is painted, {args.users} users, {args.emails} e-mails, "
              f"{len(list((folder / 'Symbols').glob('*.bmp')))} symbols, {where}")

        # The program first: it reminds a window manager that is still
        # finishing its start of its window, so the bare window after it
        # meets one that maps windows.
        timed(vimlo, program_env)
        timed([str(bare)], env)
        program_times, bare_times = [], []
        for _ in range(args.runs):
            program_times.append(timed(vimlo, program_env))
            bare_times.append(timed([str(bare)], env))

    def ms(values):
        return " ".join(f"{v * 1000:.0f}" for v in values)

    program_median = statistics.median(program_times)
    bare_median = statistics.median(bare_times)
    print(f"vimlo       median {program_median * 1000:7.1f} ms   runs (ms): {ms(program_times)}")
    print(f"bare window median {bare_median * 1000:7.1f} ms   runs (ms): {ms(bare_times)}")
    print(f"ratio {program_median / bare_median:.2f}")


if __name__ == "__main__":
    main()
