#pragma once
// The header lines a held letter keeps so that an adult can judge it as it
// was written: who wrote it (From, Reply-To), what about (Subject) and when
// (Date). Kept as they came, unfolded; read out through the functions below,
// which decode the MIME words of a name or subject into Windows-1252.

#include <string>
#include <string_view>

// The From, Reply-To, Subject and Date lines of a header block, unfolded, each
// as "Name: value" ended by CR LF, in the block's order; empty when it has none.
std::string HeldHeaderLines(std::string_view headerBlock);

// The value of the first line named `name` (letter case does not count) in
// lines made by HeldHeaderLines, as written; empty when there is none.
std::string HeldHeaderValue(std::string_view lines, std::string_view name);

// A header value with its MIME words ("=?UTF-8?Q?Snill_Onkel?=", "=?...?B?...?=")
// decoded into Windows-1252; what is not a well-formed word stays as it is.
std::string DecodeHeaderWords(std::string_view value);

// The writer's own name in a From value: "Snill Onkel" of
// "\"Snill Onkel\" <onkel@fremmed.example>", of "Snill Onkel <...>" or of
// "onkel@fremmed.example (Snill Onkel)"; decoded, quotes and escapes taken
// off; empty when the value gives none.
std::string SenderDisplayName(std::string_view fromValue);
