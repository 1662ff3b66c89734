/*
 * Asks the adult one question and runs the import it was given on the folder they choose. The
 * dialog closes through accept once an import has succeeded; "Nei takk" and closing it go through
 * reject, which leaves m_bImported false. A cancelled folder choice or a failed import returns to
 * the open dialog, so the import can run more than once.
 */
#include "users/ImportOfferDlg.h"

#include "platform/gui/Prompts.h"
#include "users/DialogUnits.h"
#include "users/UserWidgets.h"

#include <QPushButton>

namespace users
{

CImportOfferDlg::CImportOfferDlg(QWidget* parent, Import import)
    : QDialog(parent), m_import(std::move(import))
{
    setObjectName(QStringLiteral("importOffer"));
    setWindowTitle(QStringLiteral("Vimlo"));
    const CDialogUnits du(font());
    // In dialog units: 7 are kept free at the right, as 179 + 50 = 229 of 236.
    setFixedSize(du.X(236), du.Y(104));

    AddText(this, du, QStringLiteral("Velkommen til Vimlo!"), 7, 7, 222, 10);
    AddText(this, du,
            QStringLiteral("Har barna brukt Vimlo før, fra en egen Vimlo-mappe? Da kan barna, e-posten "
                           "og bildene deres hentes inn hit. Den gamle mappen blir som den er.\n\n"
                           "Vil du hente barna fra en tidligere Vimlo-mappe?"),
            7, 21, 222, 50);

    AddLine(this, du, 5, 78, 226);
    auto* yes =
        AddButton(this, du, QStringLiteral("importYes"), QStringLiteral("Ja, hent barna..."), 97, 85, 76, 14);
    auto* no = AddButton(this, du, QStringLiteral("importNo"), QStringLiteral("Nei takk"), 179, 85, 50, 14);
    // Enter answers with the button that has the focus, "Nei takk" until the
    // adult moves it.
    no->setDefault(true);

    connect(yes, &QPushButton::clicked, this, &CImportOfferDlg::OnYes);
    connect(no, &QPushButton::clicked, this, &QDialog::reject);
}

void CImportOfferDlg::OnYes()
{
    const QString folder = platform::ChooseFolder(this, QStringLiteral("Velg mappen der Vimlo var før"));
    // Cancelled: the question stays for another answer.
    if (folder.isEmpty())
        return;
    // m_import must hold a callable: calling an empty std::function throws.
    const Outcome outcome = m_import(folder);
    platform::Tell(this, outcome.text);
    if (!outcome.imported)
        return;
    // Set before accept(), so the answer is ready when exec() returns.
    m_bImported = true;
    accept();
}

} // namespace users
