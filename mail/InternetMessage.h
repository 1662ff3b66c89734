#pragma once
// One e-mail as it crosses the wire: RFC 822 text with 8-bit characters as they
// are and no folding; MIME lines, when wanted, come ready-made in
// m_extraHeaders (see PictureMail.h). It does no input or output.

#include <ctime>
#include <string>
#include <string_view>
#include <vector>

struct RecipientEntry
{
    std::string address; // the part between angle brackets
    std::string name;    // display text in front of it, possibly empty
};

// How a message's lines came off the wire: with POP3's extra dot in front of
// every line that begins with one, or as they are (IMAP).
enum class WireLines
{
    DotStuffed,
    AsTheyAre,
};

class CInternetMessage
{
  public:
    CInternetMessage() = default;
    virtual ~CInternetMessage() = default;

    bool AddRecipient(const std::string& address, const std::string& name);
    // Splits at ";" into entries "name<address>" or bare addresses. False when a
    // piece has "<" without a later ">"; entries of earlier pieces stay.
    bool AddRecipientList(const std::string& text);
    int GetRecipientCount() const;
    bool GetRecipient(std::string& address, std::string& name, int index) const;
    // A recipient of the delivery who is named in no header line (a blind
    // copy): SMTP gives it a RCPT of its own after the others.
    void AddBlindRecipient(const std::string& address) { m_blindRecipients.push_back(address); }
    const std::vector<std::string>& GetBlindRecipients() const { return m_blindRecipients; }

    // Date, From, To and Subject lines, each ended by CR LF, then
    // m_extraHeaders; sets m_date.
    bool BuildHeaders();
    // Reads From, To, Date, Subject and Cc back out of m_headerText.
    bool ParseHeaders();

    // The bytes [begin, end) of `text` as a server handed over the message:
    // the header block up to the first empty line, the body after it keeping
    // the line end of its last line (and `text`'s buffer), then the headers
    // read. A message missing a header is kept: without a From line it has no
    // sender, without a Date line it carries the time it was read.
    void FromWire(std::string text, std::size_t begin, std::size_t end, WireLines lines);

    // Dot transparency of the SMTP and POP3 data phases: every complete line of
    // the body (ended by a line feed) that begins with "." gets a second dot in
    // front; UnstuffDots takes it off again.
    void StuffDots();
    void UnstuffDots();

    // The same rules on any text, for the header block of a retrieved message.
    static void StuffDotLines(std::string& text);
    static void UnstuffDotLines(std::string& text);
    // Appends lines as they came off the wire to `out`, each without the dot
    // it was given; the last line may lack its line end.
    static void AppendUnstuffedLines(std::string& out, std::string_view lines);
    // The same for the bytes [from, to) of `text`, which become the whole of
    // `text`: a large body keeps its buffer instead of being copied.
    static void KeepUnstuffedLines(std::string& text, std::size_t from, std::size_t to);

    std::string m_sender; // bare address
    std::string m_subject;
    std::string m_headerText;
    std::string m_extraHeaders; // whole lines ended by CR LF, added by BuildHeaders
    std::time_t m_date = 0;
    std::string m_body;

  private:
    std::vector<RecipientEntry> m_recipients;
    std::vector<std::string> m_blindRecipients;
};
