#pragma once
// The first start of a copy whose data is kept apart from its program folder
// (installed, or with --data): with no users, mail or configuration there yet,
// the adult is offered to bring in the children of a folder an earlier Vimlo
// ran from. The answer is remembered in the data folder, in a small file of
// its own, so that a family who said no is not asked again, also when that
// run ended before anything was saved; a new data folder asks again.

#include "platform/ProgramFolders.h"

#include <QString>

#include <functional>

class QWidget;

namespace app
{

struct ImportSummary;

// The file in the data folder that says the offer was answered
// ("import=declined" or "import=done").
inline constexpr const char* kImportOfferFile = "first-start.conf";

// Whether to make the offer: the data is kept apart from the program folder,
// no folder to import was named on the command line, the data folder has no
// users, mail or mail servers (see DataFolderIsEmpty) and the offer has not
// been answered there before.
bool ShouldOfferImport(const platform::ProgramFolders& folders, bool importNamed);

// Makes the offer, imports when asked to, and remembers the answer unless
// `ending` says the run was told to end meanwhile (then nothing was answered).
void OfferImport(const platform::ProgramFolders& folders, const std::function<bool()>& ending,
                 QWidget* parent = nullptr);

// What the adult is told after an import from `from`.
QString ImportSummaryText(const ImportSummary& summary, const QString& from);

} // namespace app
