#pragma once
// The line that ends the picture mail's page: it tells the reader, in the
// recipient's language, that an answer in ordinary words reaches the child as
// pictures and is read aloud. A language without a line of its own gets the
// English one.

#include <string>

// The line as UTF-8, for the language named as in its ".language" file
// (Windows-1252; letter case does not count).
std::string AnswerInviteLine(const std::string& languageName);
