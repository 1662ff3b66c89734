#!/usr/bin/env python3
"""The same mail work done with Python's standard poplib and smtplib, timed from
connecting to the answer to QUIT. Prints the seconds taken.

    python_peers.py pop3 HOST PORT LOGIN PASSWORD EXPECTED_COUNT
    python_peers.py smtp HOST PORT FROM TO COUNT
"""
import poplib
import smtplib
import sys
import time


def pop3(host, port, login, password, expected):
    start = time.perf_counter()
    client = poplib.POP3(host, int(port))
    client.user(login)
    client.pass_(password)
    count = client.stat()[0]
    for number in range(1, count + 1):
        client.retr(number)
        client.dele(number)
    client.quit()
    elapsed = time.perf_counter() - start
    if count != int(expected):
        sys.exit(f"poplib saw {count} messages, expected {expected}")
    return elapsed


def smtp(host, port, sender, recipient, count):
    start = time.perf_counter()
    client = smtplib.SMTP(host, int(port))
    client.helo("bench")
    for number in range(int(count)):
        data = (f"Date: Mon, 01 Jan 24 10:00:00 UTC\r\nFrom: {sender}\r\nTo: <{recipient}>\r\n"
                f"Subject: Vimlo mail\r\nX-Mailer: CSMTP class for MFC\r\n\r\nVIMLO: sol hus {number} \r\n")
        client.sendmail(sender, [recipient], data.encode("latin-1"))
    client.quit()
    return time.perf_counter() - start


if __name__ == "__main__":
    if len(sys.argv) != 7 or sys.argv[1] not in ("pop3", "smtp"):
        sys.exit(__doc__)
    work = pop3 if sys.argv[1] == "pop3" else smtp
    print(f"{work(*sys.argv[2:]):.6f}")
