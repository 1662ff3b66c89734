#!/usr/bin/env python3
"""The outside world a settings lookup meets, on loopback, for the tests.

    discovery_servers.py STATE_DIR ADDRESS

Makes an authority and a certificate for the test names in STATE_DIR (with
openssl), then serves
  - DNS over UDP on ADDRESS, a free port: A, SRV and MX records of ZONE below;
  - HTTPS on ADDRESS port 443 (as root): the autoconfig files of FILES below,
    chosen by the request's Host and path; the host "autoconfig.slow.test"
    never answers.
Prints "ready DNS_PORT CA_FILE" when both listen, and serves until stdin closes.
"""
import http.server
import os
import socket
import ssl
import struct
import subprocess
import sys
import threading
import time

STATE, ADDRESS = sys.argv[1], sys.argv[2]

HTTPS_HOSTS = ["autoconfig.ac.test", "wk.test", "db-server.test", "autoconfig.mailhost.test",
               "autoconfig.plain.test", "autoconfig.slow.test", "autoconfig.half.test"]


def config(incoming, outgoing):
    def server(kind, xml_type, host, port, socket_type, auth="password-cleartext",
               user="%EMAILADDRESS%"):
        return (f'<{kind} type="{xml_type}"><hostname>{host}</hostname><port>{port}</port>'
                f'<socketType>{socket_type}</socketType><username>{user}</username>'
                f'<authentication>{auth}</authentication></{kind}>')
    parts = [server("incomingServer", *s) for s in incoming] + [server("outgoingServer", *s) for s in outgoing]
    return ('<?xml version="1.0" encoding="UTF-8"?>\n<!-- test -->\n<clientConfig version="1.1">'
            '<emailProvider id="x"><domain>x</domain>' + "".join(parts) +
            '</emailProvider></clientConfig>\n').encode()


FILES = {
    ("autoconfig.ac.test", "/mail/config-v1.1.xml"): config(
        [("imap", "IMAP.ac.test", 993, "SSL", "password-cleartext", "%EMAILLOCALPART%")],
        [("smtp", "smtp.ac.test", 465, "SSL")]),
    ("wk.test", "/.well-known/autoconfig/mail/config-v1.1.xml"): config(
        [("pop3", "pop.wk.test", 110, "plain"), ("pop3", "pop.wk.test", 995, "SSL")],
        [("smtp", "smtp.wk.test", 587, "STARTTLS")]),
    ("db-server.test", "/v1.1/db.test"): config(
        [("imap", "imap.db.test", 143, "STARTTLS")], [("smtp", "smtp.db.test", 587, "STARTTLS")]),
    ("autoconfig.mailhost.test", "/mail/config-v1.1.xml"): config(
        [("imap", "imap.mailhost.test", 993, "SSL")], [("smtp", "smtp.mailhost.test", 465, "SSL")]),
    ("autoconfig.plain.test", "/mail/config-v1.1.xml"): config(
        [("pop3", "pop.plain.test", 110, "plain")], [("smtp", "smtp.plain.test", 25, "plain")]),
    ("autoconfig.half.test", "/mail/config-v1.1.xml"): b'<clientConfig version="1.1"><emailProvider>'
        b'<incomingServer type="imap"><hostname>imap.half.test</hostname><port>99',
}

# For trying the program by hand: DISCOVERY_MAIL_DOMAIN=vimlo.test with
# DISCOVERY_IMAPS_PORT and DISCOVERY_SMTPS_PORT serves autoconfig.DOMAIN's
# file pointing at the test mail servers on 127.0.0.1, the login the address's
# local part.
if os.environ.get("DISCOVERY_MAIL_DOMAIN"):
    _domain = os.environ["DISCOVERY_MAIL_DOMAIN"]
    HTTPS_HOSTS.append("autoconfig." + _domain)
    FILES[("autoconfig." + _domain, "/mail/config-v1.1.xml")] = config(
        [("imap", "127.0.0.1", int(os.environ["DISCOVERY_IMAPS_PORT"]), "SSL", "password-cleartext",
          "%EMAILLOCALPART%")],
        [("smtp", "127.0.0.1", int(os.environ["DISCOVERY_SMTPS_PORT"]), "SSL", "password-cleartext",
          "%EMAILLOCALPART%")])

# name: list of (type, data)
ZONE = {h: [("A", ADDRESS)] for h in HTTPS_HOSTS}
ZONE.update({
    "_submissions._tcp.srv.test": [("SRV", (0, 1, 465, "mail.srv.test"))],
    "_imaps._tcp.srv.test": [("SRV", (10, 1, 993, "imap2.srv.test")), ("SRV", (0, 1, 993, "imap.srv.test"))],
    "_pop3s._tcp.srv.test": [("SRV", (0, 1, 995, "pop.srv.test"))],
    "_submissions._tcp.nopop.test": [("SRV", (0, 0, 0, "."))],
    "hosted.test": [("MX", (10, "mx1.mailhost.test")), ("MX", (20, "mx2.other.test"))],
})


def make_certificates():
    ca_key, ca = os.path.join(STATE, "ca.key"), os.path.join(STATE, "ca.pem")
    key, csr, cert = (os.path.join(STATE, n) for n in ("server.key", "server.csr", "server.pem"))
    ext = os.path.join(STATE, "san.ext")
    run = lambda *a: subprocess.run(a, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    run("openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", ca_key, "-out", ca, "-days", "2",
        "-subj", "/CN=Vimlo discovery test authority")
    run("openssl", "req", "-newkey", "rsa:2048", "-nodes", "-keyout", key, "-out", csr, "-subj", "/CN=test")
    with open(ext, "w") as f:
        f.write("subjectAltName=" + ",".join("DNS:" + h for h in HTTPS_HOSTS) + "\n")
    run("openssl", "x509", "-req", "-in", csr, "-CA", ca, "-CAkey", ca_key, "-CAcreateserial", "-out", cert,
        "-days", "2", "-extfile", ext)
    return ca, cert, key


def encode_name(name):
    out = b""
    for label in name.rstrip(".").split("."):
        if label:
            out += bytes([len(label)]) + label.encode()
    return out + b"\0"


TYPES = {"A": 1, "MX": 15, "SRV": 33}


def answer(query):
    ident, flags, qd = struct.unpack("!HHH", query[:6])
    i, labels = 12, []
    while query[i]:
        labels.append(query[i + 1:i + 1 + query[i]].decode().lower())
        i += query[i] + 1
    qtype, = struct.unpack("!H", query[i + 1:i + 3])
    question = query[12:i + 5]
    name = ".".join(labels)
    records = [r for r in ZONE.get(name, []) if TYPES[r[0]] == qtype]
    body = b""
    for kind, data in records:
        if kind == "A":
            rdata = socket.inet_aton(data)
        elif kind == "MX":
            rdata = struct.pack("!H", data[0]) + encode_name(data[1])
        else:
            rdata = struct.pack("!HHH", *data[:3]) + encode_name(data[3])
        body += b"\xc0\x0c" + struct.pack("!HHIH", qtype, 1, 60, len(rdata)) + rdata
    rcode = 0 if name in ZONE else 3
    header = struct.pack("!HHHHHH", ident, 0x8180 | rcode, 1, len(records), 0, 0)
    return header + question + body


def serve_dns(sock):
    while True:
        data, peer = sock.recvfrom(4096)
        try:
            sock.sendto(answer(data), peer)
        except Exception:
            pass


class Handler(http.server.BaseHTTPRequestHandler):
    def do_GET(self):
        host = (self.headers.get("Host") or "").split(":")[0].lower()
        if host == "autoconfig.slow.test":
            time.sleep(60)
            return
        body = FILES.get((host, self.path.split("?")[0]))
        if body is None:
            self.send_response(404)
            self.send_header("Content-Length", "0")
            self.end_headers()
            return
        self.send_response(200)
        self.send_header("Content-Type", "text/xml")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def log_message(self, *args):
        pass


def main():
    ca, cert, key = make_certificates()
    dns = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    dns.bind((ADDRESS, 0))
    threading.Thread(target=serve_dns, args=(dns,), daemon=True).start()
    try:
        https = http.server.ThreadingHTTPServer((ADDRESS, 443), Handler)
    except PermissionError:
        print("cannot listen on port 443 (not root)", flush=True)
        sys.exit(3)
    https.daemon_threads = True
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(cert, key)
    https.socket = context.wrap_socket(https.socket, server_side=True)
    threading.Thread(target=https.serve_forever, daemon=True).start()
    print("ready", dns.getsockname()[1], ca, flush=True)
    sys.stdin.read()


if __name__ == "__main__":
    main()
