#!/usr/bin/env python3
"""Reads a Date value as a reader's mail program would (Python's email.utils)
and prints the moment it names, in seconds since 1970, and its offset from UTC
in minutes; prints "unreadable" when Python cannot read it, and "no zone" when
it reads it without a zone (as it does with an obsolete zone name)."""
import sys
from email.utils import parsedate_to_datetime

try:
    moment = parsedate_to_datetime(sys.argv[1])
except (TypeError, ValueError):
    print('unreadable')
    sys.exit(0)
if moment.tzinfo is None:
    print('no zone')
else:
    print(int(moment.timestamp()), int(moment.utcoffset().total_seconds() // 60))
