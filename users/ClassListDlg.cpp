#include "users/ClassListDlg.h"

#include "model/ClassImportText.h"
#include "platform/gui/Prompts.h"
#include "users/ClassListImport.h"
#include "users/DialogUnits.h"
#include "users/UserWidgets.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>

namespace users
{

CClassListDlg::CClassListDlg(QWidget* parent, CStores& stores) : QDialog(parent), m_stores(stores)
{
    setObjectName(QStringLiteral("classListDialog"));
    setWindowTitle(QStringLiteral("Hent klasseliste"));
    const CDialogUnits du(font());
    setFixedSize(du.X(243), du.Y(142));

    AddText(this, du,
            QStringLiteral("Velg en klasseliste lagret fra et regneark som CSV-fil. Den første linjen skal "
                           "navngi kolonnene: navn, adresse, språk, bilde, brukernavn, passord, og gjerne "
                           "klasse og voksne. Bildene finnes fra mappen klasselisten ligger i."),
            7, 7, 229, 42);
    m_pFile = AddEdit(this, du, QStringLiteral("classListFile"), 7, 53, 165, 14);
    auto* find =
        AddButton(this, du, QStringLiteral("findClassList"), QStringLiteral("Finn..."), 178, 53, 58, 14);
    m_pFriendsInClass =
        new QCheckBox(QStringLiteral("Alle i en klasse blir venner med alle, også med nye barn"), this);
    m_pFriendsInClass->setObjectName(QStringLiteral("friendsInClass"));
    m_pFriendsInClass->setGeometry(du.Rect(7, 75, 229, 20));
    m_pFriendsInClass->setChecked(true);
    AddLine(this, du, 7, 101, 229);
    auto* import =
        AddButton(this, du, QStringLiteral("importClassList"), QStringLiteral("Hent"), 7, 113, 50, 14);
    auto* cancel = AddButton(this, du, QStringLiteral("cancel"), QStringLiteral("Avbryt"), 61, 113, 50, 14);
    import->setDefault(true);
    connect(find, &QPushButton::clicked, this, &CClassListDlg::OnFind);
    connect(import, &QPushButton::clicked, this, &CClassListDlg::OnImport);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void CClassListDlg::OnFind()
{
    const QString chosen = platform::ChooseFile(this, QStringLiteral("Velg klasseliste"),
                                                QStringLiteral("Klasselister (*.csv *.txt);;Alle filer (*)"));
    if (!chosen.isEmpty())
        m_pFile->setText(chosen);
}

void CClassListDlg::OnImport()
{
    if (m_pFile->text().trimmed().isEmpty())
    {
        platform::Tell(this, QStringLiteral("Velg en klasseliste først (Finn...)."));
        return;
    }
    const ClassListImportResult result =
        ImportClassListFile(m_stores, m_pFile->text().trimmed(), m_pFriendsInClass->isChecked());
    if (!result.failure.isEmpty())
    {
        platform::Tell(this, result.failure);
        return;
    }
    QStringList lines;
    for (const std::string& line : ClassImportReportLines(result.report))
        lines << QString::fromStdString(line);
    platform::Tell(this, lines.join(QStringLiteral("\n\n")));
    // A refused list stays chosen, to be mended and tried again.
    if (!result.report.Refused())
        accept();
}

} // namespace users
