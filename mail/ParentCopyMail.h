#pragma once
// The copy a parent gets of a letter fetched for a child: a short text that
// says whose letter it is and, for a letter that waits for an adult, why it
// waits, and the letter itself attached as it came (message/rfc822), photos
// and all. It comes from the child's own address. A copy says it is one
// (kParentCopyHeader), and a letter that says so is never copied again, so
// that a parent who is also a Vimlo child, or a friend, makes no round.

#include <cstddef>
#include <string>
#include <string_view>

class CInternetMessage;

// Why the parent gets the copy.
enum class CopyReason
{
    Received,       // the child got it
    WaitsStranger,  // it waits for an adult: the sender is not the child's friend
    WaitsNoAddress, // it waits for an adult: it has no sender address mail could answer
};

// A letter larger than this is not attached whole: the copy carries its
// header lines only, and says so. The copy then stays well inside the 10 MB
// that mail servers take by default.
inline constexpr std::size_t kParentCopyLargestLetter = 8 * 1024 * 1024;

// The header line that marks a copy.
inline constexpr const char* kParentCopyHeader = "X-Vimlo-Parent-Copy";

struct ParentCopyLetter
{
    std::string childName; // Windows-1252
    std::string childAddress;
    std::string parentAddress;
    CopyReason reason = CopyReason::Received;
    std::string headerBlock; // the letter's header lines as they came, without the empty line after them
    std::string body;        // its body as it came
    std::string heldHeaders; // its From, Subject and Date lines (HeldHeaders.h), for the text
};

// The copy as it waits (model/ParentCopies.h): its Subject line and the rest
// of its header lines, an empty line, and its body. `uniqueText` makes the
// boundary and the Message-ID.
std::string BuildParentCopy(const ParentCopyLetter& letter, const std::string& uniqueText);

// Fills a message with a waiting copy: the subject, the MIME lines and the
// body; the caller sets the sender and the recipient. False when the text is
// not one BuildParentCopy made.
bool ParentCopyToMessage(const std::string& copy, CInternetMessage& message);

// Whether a letter's header block marks it as a copy for a parent.
bool IsParentCopy(std::string_view headerBlock);
