#include "model/ReplyText.h"

#include "platform/AsciiText.h"

#include <vector>

using platform::EndsWithNoCase;
using platform::ForEachLine;
using platform::StartsWithNoCase;
using platform::Trim;

std::string OwnText(std::string_view text)
{
    std::vector<std::string_view> lines;
    ForEachLine(
        text,
        [&](std::string_view line)
        {
            const std::string_view trimmed = Trim(line);
            if (!trimmed.empty() && trimmed.front() == '>')
                return true;
            const auto names = [](std::string_view candidate)
            {
                return candidate.find(" skrev ") != std::string_view::npos ||
                       candidate.find(" wrote ") != std::string_view::npos;
            };
            const auto opens = [](std::string_view candidate)
            { return StartsWithNoCase(Trim(candidate), "On ") || StartsWithNoCase(Trim(candidate), "Den "); };
            // "On ..., Anna <a@b> wrote:" and "Den ... skrev Anna <a@b>:",
            // which mail programs often break over two lines.
            const bool endsAttribution =
                EndsWithNoCase(trimmed, "wrote:") || EndsWithNoCase(trimmed, "skrev:");
            const bool endsAddress = trimmed.size() > 2 && EndsWithNoCase(trimmed, ">:");
            const bool brokenBefore =
                !lines.empty() && ((endsAttribution && !opens(trimmed) && opens(lines.back())) ||
                                   (endsAddress && !names(trimmed) && names(lines.back())));
            const bool original =
                trimmed.find("-----Original Message-----") != std::string_view::npos ||
                trimmed.find("-----Opprinnelig melding-----") != std::string_view::npos ||
                (trimmed.size() >= 10 && trimmed.find_first_not_of('_') == std::string_view::npos);
            // A signature follows "-- " on a line of its own; a phone's or mail
            // program's footer says only where it was written.
            const bool signature = line == "-- ";
            if (StartsWithNoCase(trimmed, "Sent from my ") || StartsWithNoCase(trimmed, "Sendt fra min ") ||
                StartsWithNoCase(trimmed, "Sent from Outlook") ||
                StartsWithNoCase(trimmed, "Sendt fra Outlook"))
                return true;
            if (endsAttribution || (endsAddress && names(trimmed)) || brokenBefore || original || signature)
            {
                if (brokenBefore)
                    lines.pop_back();
                return false;
            }
            lines.push_back(line);
            return true;
        });
    std::string own;
    for (const std::string_view line : lines)
    {
        own += line;
        own += "\r\n";
    }
    return own;
}
