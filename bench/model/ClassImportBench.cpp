// Importing a school's class list: 500 children with 1,000 friend links (166
// classes of three, everyone friends with everyone in the class), and 500 in
// classes of 25 (12,000 links), each into an empty user list, with the user
// list saved as the import does.

#include "model/ClassImport.h"
#include "model/ClassRoster.h"
#include "model/LanguageList.h"
#include "model/Session.h"
#include "model/UserList.h"

#include "bench/common/BenchRun.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

namespace
{

std::string ClassList(int children, int classSize)
{
    std::string csv = "navn;adresse;spr\xc3\xa5k;brukernavn;passord;klasse\n";
    for (int i = 0; i < children; ++i)
        csv += "Barn " + std::to_string(i) + ";barn" + std::to_string(i) + "@skole.test;Norsk;barn" +
               std::to_string(i) + ";passord" + std::to_string(i) + ";" + std::to_string(i / classSize) +
               "\n";
    return csv;
}

int FriendLinks(const CUserList& users)
{
    int links = 0;
    for (int i = 0; i < users.GetCount(); ++i)
        links += users.GetAt(i)->GetFriendCount();
    return links;
}

void BM_ImportClassList(benchmark::State& state)
{
    const int children = static_cast<int>(state.range(0));
    const int classSize = static_cast<int>(state.range(1));
    const bench::OwnFolder folder("vimlo-class-import");
    std::filesystem::current_path(folder.Path()); // the id counter is saved by bare name
    CLanguageList languages;
    languages.FindLanguages(VIMLO_DATA "/Languages");
    languages.LoadWords();
    const std::string csv = ClassList(children, classSize);
    int links = 0;
    for (auto _ : state)
    {
        CSession session;
        session.SetFolder(folder.Path().string() + "/");
        CUserList users(session);
        users.SetFileName((folder.Path() / "userlist.vimlo").string());
        CClassRoster roster;
        ClassImportOptions options;
        options.listFolder = folder.Path().string();
        options.friendsInClass = true;
        const ClassImportReport report = ImportClassList(csv, users, languages, roster, options);
        if (report.Refused() || report.added != children)
        {
            state.SkipWithError("the class list was refused");
            return;
        }
        users.Save();
        links = FriendLinks(users);
    }
    state.counters["children"] = children;
    state.counters["friend_links"] = links;
}
BENCHMARK(BM_ImportClassList)->Args({500, 3})->Args({500, 25})->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    bench::BenchmarkArguments arguments(argc, argv, {"--benchmark_repetitions=3"});
    benchmark::Initialize(arguments.Count(), arguments.Values());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
}
