#include "model/HeldHeaderFile.h"

#include "platform/FileIo.h"

#include <charconv>
#include <string_view>

std::map<std::uint32_t, std::string> LoadHeldHeaderFile(const std::string& path)
{
    std::map<std::uint32_t, std::string> linesOfId;
    if (!platform::IsPlainFile(path))
        return linesOfId;
    std::string text;
    try
    {
        platform::FileReader reader(path, platform::FileReader::Missing::Fail);
        char buffer[16384];
        while (const std::size_t got = reader.ReadSome(buffer, sizeof buffer))
            text.append(buffer, got);
    }
    catch (const platform::FileError&)
    {
        return linesOfId; // the letters are then shown with what the held file has
    }
    std::size_t pos = 0;
    while (pos < text.size())
    {
        std::size_t end = text.find('\n', pos);
        if (end == std::string::npos)
            end = text.size();
        const std::string_view line(text.data() + pos, end - pos);
        pos = end + 1;
        std::uint32_t id = 0;
        const auto [idEnd, error] = std::from_chars(line.data(), line.data() + line.size(), id);
        if (error != std::errc() || idEnd == line.data() + line.size() || *idEnd != '\t')
            continue;
        std::string lines;
        std::string_view fields(idEnd + 1, static_cast<std::size_t>(line.data() + line.size() - idEnd - 1));
        while (!fields.empty())
        {
            const std::size_t tab = fields.find('\t');
            if (!fields.substr(0, tab).empty())
            {
                lines += fields.substr(0, tab);
                lines += "\r\n";
            }
            fields = tab == std::string_view::npos ? std::string_view() : fields.substr(tab + 1);
        }
        linesOfId[id] = std::move(lines);
    }
    return linesOfId;
}

void SaveHeldHeaderFile(const std::string& path, const std::map<std::uint32_t, std::string>& linesOfId)
{
    std::string text;
    for (const auto& [id, lines] : linesOfId)
    {
        if (lines.empty())
            continue;
        text += std::to_string(id);
        std::size_t pos = 0;
        while (pos < lines.size())
        {
            std::size_t end = lines.find("\r\n", pos);
            if (end == std::string::npos)
                end = lines.size();
            text += '\t';
            // A tab or line end inside a field would split it: it becomes a space.
            for (const char c : std::string_view(lines).substr(pos, end - pos))
                text += c == '\t' || c == '\n' || c == '\r' ? ' ' : c;
            pos = end + 2;
        }
        text += '\n';
    }
    if (text.empty() && !platform::IsPlainFile(path))
        return;
    platform::AtomicFileWriter writer(path);
    writer.Write(text.data(), text.size());
    writer.Commit();
}
