#!/usr/bin/env python3
"""Reads one copy for a parent, as Postfix stored it, with Python's own MIME
parser and prints what the parent's mail program finds in it, as JSON: the
header lines, the text, and the attached letter, its bytes compared with the
file the letter came from (the child's Maildir file, given second)."""
import email
import json
import sys
from email import policy

with open(sys.argv[1], 'rb') as file:
    raw = file.read()
with open(sys.argv[2], 'rb') as file:
    original = file.read().replace(b'\r\n', b'\n')

copy = email.message_from_bytes(raw, policy=policy.default)
text = copy.get_body(preferencelist=('plain',))
attached = [part for part in copy.iter_attachments()]
letter = attached[0].get_content() if attached and attached[0].get_content_type() == 'message/rfc822' else None

# The attachment's bytes as they stand in the copy, between its part's
# header lines and the closing boundary.
boundary = copy.get_boundary().encode()
parts = raw.split(b'\n--' + boundary)
attachment_bytes = b''
for part in parts:
    if b'Content-Type: message/rfc822' in part.split(b'\n\n', 1)[0]:
        attachment_bytes = part.split(b'\n\n', 1)[1]
photos = [part.get_content_type() for part in letter.walk()
          if part.get_content_maintype() == 'image'] if letter is not None else []
print(json.dumps({
    'type': copy.get_content_type(),
    'from': str(copy['From']),
    'to': str(copy['To']),
    'subject': str(copy['Subject']),
    'bcc': copy['Bcc'] is not None,
    'marked': str(copy['X-Vimlo-Parent-Copy']),
    'auto': str(copy['Auto-Submitted']),
    'text': text.get_content() if text is not None else '',
    'attachments': [part.get_content_type() for part in attached],
    'letterSubject': str(letter['Subject']) if letter is not None else '',
    'letterFrom': str(letter['From']) if letter is not None else '',
    'photos': photos,
    'sameBytes': attachment_bytes == original,
}, ensure_ascii=False))
