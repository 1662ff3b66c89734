#!/usr/bin/env python3
"""Prints, as JSON, every folder of an IMAP account with the messages in it:
their Message-ID and flags, as the adult's web mail would find them.
Arguments: port login password (the test servers on 127.0.0.1)."""
import email
import json
import re
import sys
import imaplib
from email import policy

port, login, password = int(sys.argv[1]), sys.argv[2], sys.argv[3]
imap = imaplib.IMAP4('127.0.0.1', port)
imap.login(login, password)
folders = {}
status, listed = imap.list()
for line in listed:
    name = line.decode().rsplit(' ', 1)[1].strip('"')
    imap.select('"' + name + '"', readonly=True)
    status, data = imap.uid('SEARCH', None, 'ALL')
    messages = []
    for uid in data[0].split():
        status, fetched = imap.uid('FETCH', uid, '(FLAGS BODY.PEEK[])')
        meta, raw = fetched[0]
        flags = re.search(rb'FLAGS \(([^)]*)\)', meta).group(1).decode().split()
        message = email.message_from_bytes(raw, policy=policy.default)
        messages.append({'messageId': str(message['Message-ID'] or ''), 'flags': flags,
                         'from': str(message['From'] or ''), 'size': len(raw)})
    folders[name] = messages
imap.logout()
print(json.dumps(folders))
