#include "users/PlainMailDlg.h"

#include "model/Stores.h"
#include "platform/FileIo.h"
#include "platform/Windows1252.h"
#include "platform/gui/Prompts.h"
#include "platform/gui/Text.h"
#include "platform/settings/PlainMailList.h"
#include "users/DialogUnits.h"
#include "users/UserWidgets.h"

#include <QListWidget>
#include <QPushButton>

namespace users
{

CPlainMailDlg::CPlainMailDlg(QWidget* parent, const CStores& stores) : QDialog(parent)
{
    setObjectName(QStringLiteral("plainMailDialog"));
    setWindowTitle(QStringLiteral("Bildepost"));
    const CDialogUnits du(font());
    setFixedSize(du.X(220), du.Y(176));
    m_addresses = platform::LoadPlainMailList(platform::PlainMailListPath());

    AddText(this, du,
            QStringLiteral("Meldingene sendes med symbolene som bilder. Kryss av for mottakere som bare skal "
                           "få linjen med ord, fordi e-postprogrammet deres ikke viser bilder."),
            7, 7, 206, 36);
    m_pList = AddList(this, du, QStringLiteral("recipients"), 7, 46, 206, 100);
    for (int i = 0; i < stores.users.GetCount(); ++i)
    {
        const CUser* user = stores.users.GetAt(i);
        if (user->GetEmail().empty())
            continue;
        auto* row = new QListWidgetItem(platform::FromCp1252(user->GetName()) + QStringLiteral(" <") +
                                            platform::FromCp1252(user->GetEmail()) + QStringLiteral(">"),
                                        m_pList);
        row->setData(Qt::UserRole, QByteArray::fromStdString(user->GetEmail()));
        row->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
        const bool plain = m_addresses.count(platform::ToLowerCp1252(user->GetEmail())) != 0;
        row->setCheckState(plain ? Qt::Checked : Qt::Unchecked);
    }
    auto* ok = AddButton(this, du, QStringLiteral("ok"), QStringLiteral("OK"), 109, 156, 50, 14);
    auto* cancel = AddButton(this, du, QStringLiteral("cancel"), QStringLiteral("Avbryt"), 163, 156, 50, 14);
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &CPlainMailDlg::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void CPlainMailDlg::accept()
{
    std::set<std::string> addresses = m_addresses;
    for (int i = 0; i < m_pList->count(); ++i)
    {
        const QListWidgetItem* row = m_pList->item(i);
        const std::string address =
            platform::ToLowerCp1252(row->data(Qt::UserRole).toByteArray().toStdString());
        if (row->checkState() == Qt::Checked)
            addresses.insert(address);
        else
            addresses.erase(address);
    }
    try
    {
        platform::SavePlainMailList(platform::PlainMailListPath(), addresses);
    }
    catch (const platform::FileError& error)
    {
        // The dialog stays open: the adult may try again or cancel.
        platform::Tell(
            this, QStringLiteral("Valget kunne ikke lagres:\n%1").arg(platform::FromCp1252(error.what())));
        return;
    }
    QDialog::accept();
}

} // namespace users
