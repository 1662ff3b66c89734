// Reading fetched letters as pictures: 1,000 letters of the shapes families
// send (an older Vimlo's line, phone replies with emoji, Gmail and Outlook
// replies with quotes, base64 and HTML-only mail), each decoded in a Norwegian
// reader's language against the shipped symbols, as the receive step does.

#include "model/Email.h"
#include "model/EmojiTable.h"
#include "model/LanguageList.h"
#include "model/MimeText.h"
#include "model/Session.h"
#include "model/SymbolLibrary.h"
#include "model/SymbolNames.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{

struct Letter
{
    std::string mimeHeaders;
    std::string body;
};

std::vector<Letter> Shapes()
{
    const std::string qpPlain = "MIME-Version: 1.0\r\nContent-Type: text/plain; charset=UTF-8\r\n"
                                "Content-Transfer-Encoding: quoted-printable\r\n";
    const std::string b64Plain = "MIME-Version: 1.0\r\nContent-Type: text/plain; charset=UTF-8\r\n"
                                 "Content-Transfer-Encoding: base64\r\n";
    return {
        {"", "VIMLO: sol hund katt eple hus \r\n"},
        {"MIME-Version: 1.0\r\nContent-Type: text/plain; charset=utf-8\r\nContent-Transfer-Encoding: "
         "8bit\r\n",
         "S\xc3\xa5 fin kake! \xe2\x9d\xa4\xef\xb8\x8f\xf0\x9f\x90\xb6\xe2\x98\x80\xef\xb8\x8f Mormor elsker "
         "deg "
         "og hunden ogs\xc3\xa5 \xf0\x9f\x98\x98\r\n"},
        {qpPlain, "Hei! Vi har f=C3=A5tt hundene og kakene dine. Bestemor er glad.\r\n\r\n"
                  "Den 14. des. 2026 kl. 10:00 skrev Anna <anna@example.org>:\r\n"
                  "> VIMLO: sol hund \r\n"},
        {b64Plain, "RGVhciBBbm5hLCB0aGUgZG9ncyBsb3ZlIHRoZSBzdW4hIPCfkJXwn5GN8J+PvQ0KDQpPbiBNb24s\r\n"
                   "IEFubmEgd3JvdGU6DQo+IFZJTUxPOiBzb2wgDQo=\r\n"},
        {"MIME-Version: 1.0\r\nContent-Type: multipart/alternative; boundary=\"b1\"\r\n",
         "--b1\r\nContent-Type: text/plain; charset=iso-8859-1\r\nContent-Transfer-Encoding: "
         "quoted-printable\r\n\r\n"
         "Hei, jeg s=E5 en katt og en hund i sola.\r\n\r\n-----Original Message-----\r\nFrom: Anna\r\n"
         "VIMLO: sol \r\n--b1\r\nContent-Type: text/html; charset=iso-8859-1\r\n\r\n"
         "<p>Hei, jeg s&aring; en katt</p>\r\n--b1--\r\n"},
        {"MIME-Version: 1.0\r\nContent-Type: text/html; charset=utf-8\r\n",
         "<html><head><style>p{color:red}</style></head><body><p>Kj\xc3\xa6re Anna, takk for "
         "brevet! &#x1F436; &#127774;</p><blockquote>VIMLO: sol </blockquote></body></html>\r\n"},
    };
}

struct Reader
{
    std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("vimlo-read-bench-" + std::to_string(::getpid()));
    CSession session;
    CSymbolLibrary library{session};
    CLanguageList languages;
    std::vector<Letter> letters;

    Reader()
    {
        std::filesystem::create_directories(folder);
        session.SetFileName((folder / "configuration.vimlo").string());
        library.SetFileName((folder / "symbols.vimlo").string());
        languages.FindLanguages(VIMLO_DATA "/Languages");
        languages.LoadWords();
        std::vector<std::unique_ptr<CSymbol>> symbols;
        for (const auto& entry : std::filesystem::directory_iterator(VIMLO_DATA "/Symbols"))
        {
            if (entry.path().extension() != ".bmp")
                continue;
            auto symbol = std::make_unique<CSymbol>();
            symbol->SetPath(entry.path().string());
            symbol->SetName(SymbolNameOfFileName(entry.path().filename().string()));
            symbols.push_back(std::move(symbol));
        }
        CEmojiTable emoji;
        emoji.Load(VIMLO_DATA "/Symbols/emoji.txt");
        library.SetEmojiTable(std::move(emoji));
        library.AddAll(std::move(symbols));
        const std::vector<Letter> shapes = Shapes();
        for (int i = 0; i < 1000; ++i)
            letters.push_back(shapes[static_cast<std::size_t>(i) % shapes.size()]);
    }

    ~Reader() { std::filesystem::remove_all(folder); }
};

void BM_ReadThousandLetters(benchmark::State& state)
{
    Reader reader;
    std::size_t symbols = 0;
    for (auto _ : state)
    {
        symbols = 0;
        for (const Letter& letter : reader.letters)
        {
            CEmail email;
            email.SetMimeHeaders(letter.mimeHeaders);
            email.SetBody(letter.body);
            email.DecodeSymbolsIn("Norsk", reader.languages, reader.library);
            symbols += static_cast<std::size_t>(email.GetSymbolCount());
        }
        benchmark::DoNotOptimize(symbols);
    }
    state.counters["symbols"] = static_cast<double>(symbols);
}

} // namespace

BENCHMARK(BM_ReadThousandLetters)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
