#!/usr/bin/env python3
"""A small OAuth 2.0 authorization server for the tests, on loopback only.

    oauth_server.py --port PORT --key-file FILE --users a@x,b@x [--pid-file F]

Endpoints (plain http, 127.0.0.1 only):
  GET  /authorize   response_type=code, client_id, redirect_uri (a loopback
                    http://127.0.0.1:PORT/ address), state, code_challenge,
                    code_challenge_method=S256, login_hint (the account that
                    signs in; it must be one of --users). Answers 302 to the
                    redirect URI with code and state, or with error and state.
  POST /token       grant_type=authorization_code (code, redirect_uri,
                    client_id, code_verifier: the PKCE S256 check) or
                    grant_type=refresh_token (refresh_token, client_id).
                    Access tokens are JWTs signed HS256 with the key in
                    --key-file (base64, as Dovecot reads it), azp the client id.
  POST /revoke      token=REFRESH_TOKEN: that refresh token is refused from now on.
  POST /test/lifetime  seconds=N: access tokens issued from now on live N seconds.
  GET  /test/state  JSON: how many codes and refreshes were served, for tests.

Codes are single use and live 60 seconds. Nothing is written to disk but the
pid file.
"""

import argparse
import base64
import hashlib
import hmac
import json
import os
import secrets
import signal
import sys
import threading
import time
import urllib.parse
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer

CODE_LIFETIME = 60


def b64url(data: bytes) -> str:
    return base64.urlsafe_b64encode(data).rstrip(b"=").decode("ascii")


class State:
    def __init__(self, key: bytes, users):
        self.key = key
        self.users = set(users)
        self.lock = threading.Lock()
        self.codes = {}  # code -> dict(client_id, redirect_uri, challenge, user, expires)
        self.refresh = {}  # refresh token -> dict(client_id, user, revoked)
        self.lifetime = 3600
        self.codes_served = 0
        self.refreshes_served = 0

    def access_token(self, client_id: str, user: str):
        now = int(time.time())
        header = {"alg": "HS256", "typ": "JWT"}
        body = {
            "sub": user,
            "email": user,
            "azp": client_id,
            "iat": now,
            "nbf": now,
            "exp": now + self.lifetime,
            "jti": secrets.token_hex(8),
        }
        signing_input = (
            b64url(json.dumps(header, separators=(",", ":")).encode())
            + "."
            + b64url(json.dumps(body, separators=(",", ":")).encode())
        )
        signature = hmac.new(self.key, signing_input.encode("ascii"), hashlib.sha256).digest()
        return signing_input + "." + b64url(signature), self.lifetime


def loopback_redirect(uri: str) -> bool:
    parts = urllib.parse.urlsplit(uri)
    return parts.scheme == "http" and parts.hostname == "127.0.0.1" and parts.port is not None


def with_query(uri: str, values: dict) -> str:
    parts = urllib.parse.urlsplit(uri)
    query = urllib.parse.urlencode(values)
    if parts.query:
        query = parts.query + "&" + query
    return urllib.parse.urlunsplit((parts.scheme, parts.netloc, parts.path or "/", query, ""))


class Handler(BaseHTTPRequestHandler):
    server_version = "VimloTestAuth/1"
    state: State = None  # set before serving

    def log_message(self, fmt, *args):
        # Tokens must never appear in the tests' logs: log the path only.
        sys.stderr.write("oauth_server: %s %s\n" % (self.command, self.path.split("?")[0]))

    def send_json(self, status: int, value: dict):
        body = json.dumps(value).encode()
        self.send_response(status)
        self.send_header("Content-Type", "application/json")
        self.send_header("Cache-Control", "no-store")
        self.send_header("Content-Length", str(len(body)))
        self.end_headers()
        self.wfile.write(body)

    def form(self) -> dict:
        length = int(self.headers.get("Content-Length") or 0)
        raw = self.rfile.read(length).decode("ascii", "replace")
        return {k: v[0] for k, v in urllib.parse.parse_qs(raw, keep_blank_values=True).items()}

    def do_GET(self):
        parts = urllib.parse.urlsplit(self.path)
        query = {k: v[0] for k, v in urllib.parse.parse_qs(parts.query, keep_blank_values=True).items()}
        if parts.path == "/authorize":
            self.authorize(query)
        elif parts.path == "/test/state":
            with self.state.lock:
                self.send_json(200, {"codes": self.state.codes_served, "refreshes": self.state.refreshes_served})
        else:
            self.send_json(404, {"error": "not_found"})

    def authorize(self, query: dict):
        redirect = query.get("redirect_uri", "")
        if not loopback_redirect(redirect) or not query.get("client_id"):
            # Never redirect to an address we cannot vouch for.
            self.send_json(400, {"error": "invalid_request"})
            return
        state = query.get("state", "")
        answer = {"state": state} if state else {}
        user = query.get("login_hint", "")
        if query.get("response_type") != "code":
            answer["error"] = "unsupported_response_type"
        elif query.get("code_challenge_method") != "S256" or not query.get("code_challenge"):
            answer["error"] = "invalid_request"
        elif user not in self.state.users:
            answer["error"] = "access_denied"
        else:
            code = secrets.token_urlsafe(24)
            with self.state.lock:
                self.state.codes[code] = {
                    "client_id": query["client_id"],
                    "redirect_uri": redirect,
                    "challenge": query["code_challenge"],
                    "user": user,
                    "expires": time.time() + CODE_LIFETIME,
                }
            answer["code"] = code
        self.send_response(302)
        self.send_header("Location", with_query(redirect, answer))
        self.send_header("Content-Length", "0")
        self.end_headers()

    def do_POST(self):
        path = urllib.parse.urlsplit(self.path).path
        values = self.form()
        if path == "/token":
            self.token(values)
        elif path == "/revoke":
            with self.state.lock:
                entry = self.state.refresh.get(values.get("token", ""))
                if entry:
                    entry["revoked"] = True
            self.send_json(200, {})
        elif path == "/test/lifetime":
            try:
                seconds = int(values.get("seconds", ""))
            except ValueError:
                self.send_json(400, {"error": "invalid_request"})
                return
            with self.state.lock:
                self.state.lifetime = seconds
            self.send_json(200, {"lifetime": seconds})
        else:
            self.send_json(404, {"error": "not_found"})

    def token(self, values: dict):
        grant = values.get("grant_type")
        client_id = values.get("client_id", "")
        with self.state.lock:
            if grant == "authorization_code":
                entry = self.state.codes.pop(values.get("code", ""), None)
                if not entry or entry["expires"] < time.time():
                    self.send_json(400, {"error": "invalid_grant"})
                    return
                verifier = values.get("code_verifier", "")
                challenge = b64url(hashlib.sha256(verifier.encode("ascii", "replace")).digest())
                if (
                    entry["client_id"] != client_id
                    or entry["redirect_uri"] != values.get("redirect_uri")
                    or not 43 <= len(verifier) <= 128
                    or not hmac.compare_digest(challenge, entry["challenge"])
                ):
                    self.send_json(400, {"error": "invalid_grant"})
                    return
                refresh = secrets.token_urlsafe(32)
                self.state.refresh[refresh] = {"client_id": client_id, "user": entry["user"], "revoked": False}
                self.state.codes_served += 1
                user = entry["user"]
            elif grant == "refresh_token":
                refresh = values.get("refresh_token", "")
                entry = self.state.refresh.get(refresh)
                if not entry or entry["revoked"] or entry["client_id"] != client_id:
                    self.send_json(400, {"error": "invalid_grant", "error_description": "Token has been revoked."})
                    return
                self.state.refreshes_served += 1
                user = entry["user"]
            else:
                self.send_json(400, {"error": "unsupported_grant_type"})
                return
            token, lifetime = self.state.access_token(client_id, user)
        answer = {"access_token": token, "token_type": "Bearer", "expires_in": lifetime}
        if grant == "authorization_code":
            answer["refresh_token"] = refresh
        self.send_json(200, answer)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--port", type=int, required=True)
    parser.add_argument("--key-file", required=True)
    parser.add_argument("--users", required=True)
    parser.add_argument("--pid-file")
    args = parser.parse_args()
    with open(args.key_file, "rb") as f:
        key = base64.b64decode(f.read().strip())
    Handler.state = State(key, [u for u in args.users.split(",") if u])
    server = ThreadingHTTPServer(("127.0.0.1", args.port), Handler)
    server.daemon_threads = True
    if args.pid_file:
        with open(args.pid_file, "w") as f:
            f.write(str(os.getpid()))
    signal.signal(signal.SIGTERM, lambda *_: threading.Thread(target=server.shutdown).start())
    server.serve_forever()


if __name__ == "__main__":
    main()
