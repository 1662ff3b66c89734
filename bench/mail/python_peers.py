#!/usr/bin/env python3
"""The same mail work done with Python's standard poplib and smtplib, timed from
connecting to the answer to QUIT. Prints the seconds taken. The TLS forms check
the certificate against OpenSSL's default authorities (SSL_CERT_FILE).

    python_peers.py pop3 HOST PORT LOGIN PASSWORD EXPECTED_COUNT
    python_peers.py pop3s HOST PORT LOGIN PASSWORD EXPECTED_COUNT
    python_peers.py smtp HOST PORT FROM TO COUNT
    python_peers.py smtp-starttls HOST PORT FROM TO COUNT LOGIN PASSWORD
"""
import poplib
import smtplib
import ssl
import sys
import time


def pop3(host, port, login, password, expected, tls=False):
    start = time.perf_counter()
    if tls:
        client = poplib.POP3_SSL(host, int(port), context=ssl.create_default_context())
    else:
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


def smtp(host, port, sender, recipient, count, login=None, password=None):
    start = time.perf_counter()
    client = smtplib.SMTP(host, int(port))
    if login is None:
        client.helo("bench")
    else:
        client.ehlo("bench")
        client.starttls(context=ssl.create_default_context())
        client.ehlo("bench")
        client.login(login, password)
    for number in range(int(count)):
        data = (f"Date: Mon, 01 Jan 24 10:00:00 UTC\r\nFrom: {sender}\r\nTo: <{recipient}>\r\n"
                f"Subject: Vimlo mail\r\nX-Mailer: CSMTP class for MFC\r\n\r\nVIMLO: sol hus {number} \r\n")
        client.sendmail(sender, [recipient], data.encode("latin-1"))
    client.quit()
    return time.perf_counter() - start


if __name__ == "__main__":
    arguments = {"pop3": 7, "pop3s": 7, "smtp": 7, "smtp-starttls": 9}
    if len(sys.argv) < 2 or arguments.get(sys.argv[1]) != len(sys.argv):
        sys.exit(__doc__)
    if sys.argv[1] == "pop3":
        seconds = pop3(*sys.argv[2:])
    elif sys.argv[1] == "pop3s":
        seconds = pop3(*sys.argv[2:], tls=True)
    else:
        seconds = smtp(*sys.argv[2:])
    print(f"{seconds:.6f}")
