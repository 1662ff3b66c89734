#pragma once
// What an IMAP server says, framed and parsed. A response is one line ending
// in CRLF, or several when it carries literals: a line that ends in "{n}" is
// followed by n bytes of anything, and the response goes on after them.
// Plain C++, so the fuzzer reaches every step.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace imap
{

// One item of a response's data.
struct Value
{
    enum class Type
    {
        Atom,   // a bare word: FLAGS, \Seen, BODY[HEADER.FIELDS (FROM)]<0>
        Number, // digits only
        String, // a quoted string or a literal, unescaped
        Nil,    // NIL
        List,   // ( ... )
    };
    Type type = Type::Atom;
    std::string text;         // the atom, the digits or the string
    std::vector<Value> items; // a list's items

    bool operator==(const Value&) const = default;
};

struct Response
{
    enum class Kind
    {
        Untagged,     // "* ..."
        Tagged,       // "A1 OK ...": the end of a command
        Continuation, // "+ ...": the server waits for the rest of a command
    };
    Kind kind = Kind::Untagged;
    std::string tag;                     // a tagged response's tag
    std::optional<std::uint32_t> number; // "* 3 EXISTS", "* 7 FETCH (...)"
    // The response's name in capitals: OK, NO, BAD, PREAUTH, BYE for a status
    // response; EXISTS, FETCH, SEARCH, CAPABILITY, FLAGS ... for data.
    std::string name;
    std::string code;          // a status response's code, without brackets: "UIDVALIDITY 3857529045"
    std::string text;          // a status response's or continuation's text
    std::vector<Value> values; // the data after the name

    bool IsStatus() const;
};

enum class Framing
{
    Complete, // `length` bytes make one response
    NeedMore, // the response is not all there yet
    TooLarge, // a literal is larger than allowed
};

struct Frame
{
    Framing state = Framing::NeedMore;
    std::size_t length = 0;
};

// The first response at the front of `buffer`. A literal larger than
// `maxLiteral` bytes, or a line longer than `maxLine`, is TooLarge.
Frame FrameResponse(std::string_view buffer, std::size_t maxLiteral, std::size_t maxLine);

// The literal's size when `line` (without its CRLF) ends in "{n}" or "{n+}".
std::optional<std::size_t> LiteralAtEnd(std::string_view line);

// One whole response as FrameResponse framed it, its last CRLF included.
// Nothing when it does not follow the grammar; `error` then says why.
std::optional<Response> ParseResponse(std::string_view bytes, std::string* error = nullptr);

// A value written back in IMAP's own syntax (strings always quoted), for
// logs and tests.
std::string Describe(const Value& value);
std::string Describe(const std::vector<Value>& values);

} // namespace imap
