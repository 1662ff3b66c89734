#pragma once
// The first start of an installed copy, with an empty data folder: asks the
// adult whether to bring the children in from a folder an earlier Vimlo ran
// from. "Ja, hent barna..." opens the folder dialog and runs the import it is
// given; an import that fails says why and leaves the question open, so the
// adult can pick another folder or say no. "Nei takk" (or closing the
// dialog) starts with no users, as before.

#include <QDialog>
#include <QString>

#include <functional>

namespace users
{

class CImportOfferDlg : public QDialog
{
    Q_OBJECT

  public:
    // What an import of one folder came to: the text to tell the adult, and
    // whether the children came in (else nothing changed).
    struct Outcome
    {
        bool imported = false;
        QString text;
    };
    using Import = std::function<Outcome(const QString& folder)>;

    CImportOfferDlg(QWidget* parent, Import import);

    // After exec(): whether the import was done.
    bool Imported() const { return m_bImported; }

  private:
    void OnYes();

    Import m_import;
    bool m_bImported = false;
};

} // namespace users
