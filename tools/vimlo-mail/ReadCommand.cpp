#include "ReadCommand.h"

#include "model/Email.h"
#include "model/Emoji.h"
#include "model/EmojiTable.h"
#include "model/LanguageList.h"
#include "model/MailPictures.h"
#include "model/MessageWords.h"
#include "model/MimeText.h"
#include "model/Session.h"
#include "model/SymbolLibrary.h"
#include "model/SymbolNames.h"
#include "platform/AsciiText.h"
#include "platform/FileIo.h"
#include "platform/MessageBox.h"
#include "platform/Windows1252.h"

#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <unistd.h>

namespace
{

const char* const kReadUsage = "usage: vimlo-mail read --program DIR --language NAME FILE\n"
                               "DIR holds the program's Symbols and Languages folders; NAME is the reader's\n"
                               "language as its file names it (Norsk, English); FILE is one raw message.\n";

int ReadUsage(const std::string& problem)
{
    std::cerr << "vimlo-mail read: " << problem << "\n" << kReadUsage;
    return 2;
}

bool ReadWholeFile(const std::string& path, std::string& bytes)
{
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error))
        return false;
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return false;
    std::ostringstream contents;
    contents << file.rdbuf();
    bytes = contents.str();
    return true;
}

// The text read aloud on one line: white space run together, ends trimmed.
std::string OneLine(std::string_view text)
{
    std::string line;
    bool blank = false;
    for (const char c : text)
    {
        if (platform::IsAsciiSpace(c) || c == '\xA0')
        {
            blank = true;
            continue;
        }
        if (blank && !line.empty())
            line += ' ';
        blank = false;
        line += c;
    }
    return line;
}

} // namespace

int ReadCommand(int argc, char** argv)
{
    std::string program, language, file;
    for (int i = 2; i < argc; ++i)
    {
        const std::string argument = argv[i];
        if ((argument == "--program" || argument == "--language") && i + 1 < argc)
            (argument == "--program" ? program : language) = argv[++i];
        else if (argument.rfind("--", 0) == 0 || !file.empty())
            return ReadUsage("unexpected argument " + argument);
        else
            file = argument;
    }
    if (program.empty() || language.empty() || file.empty())
        return ReadUsage("--program, --language and a message file are needed");

    // The model's notices (a folder without language files) go to the error output.
    platform::SetMessageHandler([](const std::string& text)
                                { std::cerr << platform::Cp1252ToUtf8(text) << "\n"; });

    // Names on the command line are UTF-8; the language files' names are Windows-1252.
    const std::string languageName = platform::Utf8ToCp1252(language);
    CLanguageList languages;
    languages.FindLanguages(program + "/Languages");
    languages.LoadWords();
    if (languages.FindLanguage(languageName) < 0)
        return ReadUsage("no language " + language + " in " + program + "/Languages");

    // Ids come from a session of our own, in a folder that goes when we do.
    std::error_code error;
    const std::filesystem::path scratch =
        std::filesystem::temp_directory_path(error) / ("vimlo-mail-read-" + std::to_string(::getpid()));
    std::filesystem::create_directories(scratch, error);
    CSession session;
    session.SetFileName((scratch / "configuration.vimlo").string());
    CSymbolLibrary library(session);
    library.SetFileName((scratch / "symbols.vimlo").string());
    const std::string symbolsFolder = program + "/Symbols";
    const platform::FolderListing listing = platform::ListFiles(symbolsFolder, ".bmp");
    std::vector<std::unique_ptr<CSymbol>> symbols;
    for (const std::string& name : listing.names)
    {
        auto symbol = std::make_unique<CSymbol>();
        symbol->SetPath(symbolsFolder + "/" + name);
        symbol->SetName(SymbolNameOfFileName(name));
        symbol->SetCategory(CategoryOfFileName(name));
        symbols.push_back(std::move(symbol));
    }
    CEmojiTable emoji;
    emoji.Load(symbolsFolder + "/" + std::string(CEmojiTable::kFileName));
    library.SetEmojiTable(std::move(emoji));
    try
    {
        library.AddAll(std::move(symbols));
    }
    catch (const std::exception&)
    {
        // Only the scratch files failed; the symbols are in the library all the same.
    }

    std::string message;
    if (!ReadWholeFile(file, message))
    {
        std::filesystem::remove_all(scratch, error);
        return ReadUsage("cannot read " + file);
    }
    const auto [headerBlock, body] = SplitHeaderAndBody(message);
    CEmail email;
    email.SetMimeHeaders(MimeHeaderLines(headerBlock));
    email.SetBody(std::string(body));
    email.DecodeSymbolsIn(languageName, languages, library);
    for (int i = 0; i < email.GetSymbolCount(); ++i)
        if (const CSymbol* symbol = library.FindById(email.GetSymbolAt(i)))
            std::cout << "symbol " << platform::Cp1252ToUtf8(symbol->GetName()) << "\n";
    // A picture is named as its part names it; a name with white space or
    // control characters in it is shown with '_' there, so that it stays one word.
    int unnamed = 0;
    for (const CMailPicture& picture : MailPictures(email.GetMimeHeaders(), email.GetBody()))
    {
        std::string name =
            picture.fileName.empty() ? "picture-" + std::to_string(++unnamed) : picture.fileName;
        for (char& c : name)
            if (static_cast<unsigned char>(c) <= ' ' || c == '\x7F')
                c = '_';
        std::cout << "picture " << name << " " << picture.size.width << "x" << picture.size.height << "\n";
    }
    std::cout << "speak: "
              << EmojiTextToUtf8(OneLine(MessageOwnText(email.GetMimeHeaders(), email.GetBody()))) << "\n";
    std::filesystem::remove_all(scratch, error);
    return 0;
}
