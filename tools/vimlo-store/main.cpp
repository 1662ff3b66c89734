// vimlo-store: shows a store file as JSON, or loads and saves it again through
// the program's own code (which also protects passwords kept in the clear).
//
//   vimlo-store dump FILE
//   vimlo-store resave FILE
//
// The kind of store is told by the file name: userlist, emails, symbols or
// configuration (.vimlo). Damaged files are reported and left untouched. As
// the program does when it loads, the "<name>.tmp-XXXXXX" files that saves
// killed half-way left beside the file are removed first; not while the
// program runs in that folder, though, as one of them may be its save in hand.

#include "StoreJson.h"
#include "model/Mailbox.h"
#include "model/Session.h"
#include "model/SymbolLibrary.h"
#include "model/UserList.h"
#include "platform/FileIo.h"
#include "platform/ProgramLock.h"
#include "platform/Windows1252.h"

#include <cstdio>
#include <cstring>
#include <sys/stat.h>

namespace
{

enum class Kind
{
    Users,
    Emails,
    Symbols,
    Configuration,
    Unknown
};

Kind KindOf(const std::string& path)
{
    const auto slash = path.rfind('/');
    const std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const auto startsWith = [&name](const char* prefix) { return name.rfind(prefix, 0) == 0; };
    if (startsWith("userlist"))
        return Kind::Users;
    if (startsWith("emails"))
        return Kind::Emails;
    if (startsWith("symbols"))
        return Kind::Symbols;
    if (startsWith("configuration"))
        return Kind::Configuration;
    return Kind::Unknown;
}

std::string FolderOf(const std::string& path)
{
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? "." : path.substr(0, slash + 1);
}

int Usage()
{
    std::fprintf(stderr, "usage: vimlo-store dump FILE\n"
                         "       vimlo-store resave FILE\n"
                         "FILE is userlist.vimlo, emails.vimlo, symbols.vimlo or configuration.vimlo\n");
    return 2;
}

// Loads the store, then prints it or saves it again.
template <typename Store> void Process(Store& store, bool resave)
{
    store.Load(OnDamage::LeaveInPlace);
    if (resave)
        store.Save();
    else
        std::printf("%s\n", ToJson(store).c_str());
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3 || (std::strcmp(argv[1], "dump") != 0 && std::strcmp(argv[1], "resave") != 0))
        return Usage();
    const bool resave = std::strcmp(argv[1], "resave") == 0;
    const std::string path = argv[2];
    const Kind kind = KindOf(path);
    if (kind == Kind::Unknown)
        return Usage();
    struct stat st
    {
    };
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
    {
        std::fprintf(stderr, "vimlo-store: \"%s\" is not a file\n", path.c_str());
        return 1;
    }

    {
        // Held only while the leftovers go, so that a program starting meanwhile
        // cannot be saving; the tool never makes the lock file itself.
        const platform::CProgramLock lock(FolderOf(path), platform::CProgramLock::Missing::Leave);
        if (lock.GetState() == platform::CProgramLock::State::Held ||
            lock.GetState() == platform::CProgramLock::State::Absent)
            platform::RemoveLeftoverTemporaryFiles(path);
    }

    try
    {
        CSession session;
        switch (kind)
        {
        case Kind::Users:
        {
            CUserList users(session);
            users.SetFileName(path);
            Process(users, resave);
            for (const std::string& warning : users.GetLoadWarnings())
                std::fprintf(stderr, "%s\n", platform::Cp1252ToUtf8(warning).c_str());
            break;
        }
        case Kind::Emails:
        {
            CMailbox mailbox(session);
            mailbox.SetFileName(path);
            Process(mailbox, resave);
            break;
        }
        case Kind::Symbols:
        {
            CSymbolLibrary library(session);
            library.SetFileName(path);
            Process(library, resave);
            break;
        }
        case Kind::Configuration:
            session.SetFileName(path);
            session.Load(OnDamage::LeaveInPlace);
            if (resave)
                session.Save();
            else
                std::printf("%s\n", ConfigurationToJson(session).c_str());
            break;
        case Kind::Unknown:
            break;
        }
    }
    catch (const std::exception& error)
    {
        std::fprintf(stderr, "vimlo-store: %s\n", platform::Cp1252ToUtf8(error.what()).c_str());
        return 1;
    }
    return 0;
}
