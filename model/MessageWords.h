#pragma once
// The words a received message is read as pictures from. Mail without MIME
// lines that has a "VIMLO: " line is read from that line as it always was.
// Other mail is read from the text its writer wrote himself (MimeText.h):
// from its "VIMLO: " line when it has one, else from all its words, so that an
// adult who writes "Jeg er glad, hund og sol!" is read as glad, dog and sun.

#include <functional>
#include <string_view>

// Hands the words to `visit` in order until it returns false. `mimeHeaders`
// are the message's MIME lines (MimeHeaderLines), empty for mail without MIME.
void ForEachMessageWord(std::string_view mimeHeaders, std::string_view body,
                        const std::function<bool(std::string_view)>& visit);

// The words of free text: split at white space, with the punctuation around
// each word taken off (Windows-1252 letters and digits are kept).
void ForEachPlainWord(std::string_view text, const std::function<bool(std::string_view)>& visit);
