#pragma once
// Brings a family's data from an earlier program folder (a copy that ran from
// a folder of its own) into the data folder of an installed copy: the four
// stores and the mailbox's side files as they are, and the pictures the user
// list names inside that folder, at the same place below the data folder, so
// the stored paths hold. Pictures the user list names elsewhere on the disk
// stay where they are.

#include <QString>
#include <QStringList>

#include <stdexcept>

namespace app
{

// Why nothing was imported; what() is the Norwegian text for the adult
// (Windows-1252, as the message boxes take it).
class CImportError : public std::runtime_error
{
  public:
    using std::runtime_error::runtime_error;
};

struct ImportSummary
{
    int storesCopied = 0;
    int sideFilesCopied = 0;
    int users = 0;               // in the user list copied
    QStringList picturesCopied;  // below the data folder
    QStringList picturesMissing; // named but not there, inside the old folder or elsewhere
    QStringList picturesOutside; // named elsewhere on the disk and there, left there
    QStringList linksLeftOut;    // below the old folder, reached through a link or not a plain file
};

// The store files a program folder keeps, in the order they are copied.
inline constexpr const char* kStoreFiles[] = {"userlist.vimlo", "emails.vimlo", "configuration.vimlo",
                                              "symbols.vimlo"};

// The files the mailbox keeps beside "emails.vimlo", copied with the stores:
// its MIME lines, the mail held for an adult and that mail's MIME lines, the
// ids of POP3 mail left on the server and what was fetched from IMAP
// accounts. Without them held mail is lost and mail kept on a server comes
// again.
QStringList MailboxSideFiles();

// True when `dataFolder` holds nothing a family would lose to an import: no
// users, no mail (also none held for an adult) and no default mail servers.
// Empty stores and a configuration with only the id counter, as every run
// leaves them, count as nothing; a store too damaged to tell counts as used.
bool DataFolderIsEmpty(const QString& dataFolder);

// Copies the stores, their side files and the pictures of `programFolder`
// into `dataFolder`, which must exist and be empty (see DataFolderIsEmpty);
// the empty stores there are replaced, and side files the old folder does not
// have are removed, as they belong to no store. Only plain files inside
// `programFolder` are copied: a store, side file or picture that is a link,
// or lies in a linked folder, is left out and listed. Throws CImportError, and
// then leaves `dataFolder` without stores, when `programFolder` has no user
// list (or one that is not a plain file), a copy of the program runs there, the data folder is not empty or a
// file cannot be copied.
ImportSummary ImportProgramFolder(const QString& programFolder, const QString& dataFolder);

} // namespace app
