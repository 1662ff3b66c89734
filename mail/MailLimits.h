#pragma once
// Bounds shared by the mail clients.

#include <cstddef>
#include <string>

// The largest reply or retrieved message a client takes in; anything larger
// fails cleanly instead of filling the memory.
inline constexpr std::size_t kMaxMailReplyBytes = 32u * 1024 * 1024;

// True when `text` holds a CR or LF, which would end a protocol line early and
// let the rest pass as a command or a header of its own.
inline bool HasLineBreak(const std::string& text)
{
    return text.find_first_of("\r\n") != std::string::npos;
}
