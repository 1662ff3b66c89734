#pragma once
// vimlo-mail read: what the message screen shows for a raw message file.

// `vimlo-mail read --program DIR --language NAME FILE`; argv[1] is "read".
// Prints one "symbol NAME" line per picture symbol, one "picture FILE WxH"
// line per photo or drawing that comes with the letter (MailPictures.h), then
// "speak: TEXT" (UTF-8). Returns the exit status.
int ReadCommand(int argc, char** argv);
