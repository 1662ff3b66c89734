#!/usr/bin/env python3
"""Parses one sent message with Python's own MIME parser and prints what a
reader's mail program would find in it, as JSON, for the picture-mail test."""
import email
import json
import re
import sys
from email import policy

with open(sys.argv[1], 'rb') as file:
    message = email.message_from_binary_file(file, policy=policy.default)

plain = message.get_body(preferencelist=('plain',))
html = message.get_body(preferencelist=('html',))
page = html.get_content() if html is not None else ''
images = [part for part in message.walk() if part.get_content_maintype() == 'image']
ids = {str(part['Content-ID']).strip('<>') for part in images}
sources = re.findall(r'src="([^"]*)"', page)
print(json.dumps({
    'type': message.get_content_type(),
    'mimeVersion': str(message['MIME-Version']),
    'messageId': str(message['Message-ID'] or ''),
    'defects': sum(len(part.defects) for part in message.walk()),
    'plain': plain.get_content() if plain is not None else None,
    'charset': plain.get_content_charset() if plain is not None else None,
    'transferEncoding': str(plain['Content-Transfer-Encoding']) if plain is not None else None,
    'outerTransferEncoding': str(message['Content-Transfer-Encoding']),
    'relatedTransferEncoding': next((str(part['Content-Transfer-Encoding']) for part in message.walk()
                                     if part.get_content_type() == 'multipart/related'), None),
    'html': html is not None,
    'pageWords': re.findall(r'<span[^>]*>([^<]*)</span>', page),
    'pageText': page,
    'images': len(images),
    'pngs': all(part.get_content()[:8] == b'\x89PNG\r\n\x1a\n' for part in images),
    'inline': all(part.get_content_disposition() == 'inline' for part in images),
    'imageNames': [part.get_filename() for part in images],
    'sources': sources,
    'sourcesInline': all(s.startswith('cid:') and s[4:] in ids for s in sources),
    'script': '<script' in page.lower(),
}))
