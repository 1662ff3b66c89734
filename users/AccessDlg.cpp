#include "users/AccessDlg.h"

#include "platform/FileIo.h"
#include "platform/gui/AccessSettings.h"
#include "platform/gui/Prompts.h"
#include "platform/gui/Text.h"
#include "users/DialogUnits.h"
#include "users/UserWidgets.h"

#include <QCheckBox>
#include <QPushButton>
#include <QSpinBox>

namespace users
{

using platform::CAccessSettings;

namespace
{

constexpr int kTremorStep = 100;

} // namespace

CAccessDlg::CAccessDlg(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("accessDialog"));
    setWindowTitle(QStringLiteral("Tilgjengelighet"));
    const CDialogUnits du(font());
    setFixedSize(du.X(220), du.Y(94));
    const CAccessSettings settings = platform::GetAccessSettings();

    AddText(this, du,
            QStringLiteral("Barn som ikke kan dra symbolene kan trykke på dem i stedet. Trykk som kommer "
                           "tett etter hverandre regnes som ett."),
            7, 7, 206, 18);
    m_pTap = new QCheckBox(QStringLiteral("Trykk for å plassere symboler"), this);
    m_pTap->setObjectName(QStringLiteral("tapToPlace"));
    m_pTap->setChecked(settings.tapToPlace);
    Place(m_pTap, du, 7, 30, 206, 10);
    m_pTremor = new QSpinBox(this);
    m_pTremor->setObjectName(QStringLiteral("tremor"));
    m_pTremor->setRange(CAccessSettings::kMinTremor, CAccessSettings::kMaxTremor);
    m_pTremor->setSingleStep(kTremorStep);
    m_pTremor->setSuffix(QStringLiteral(" ms"));
    m_pTremor->setValue(settings.tremorMs);
    AddLabel(this, du, QStringLiteral("Nytt trykk tidligst etter"), m_pTremor, 7, 48, 110, 10);
    Place(m_pTremor, du, 120, 46, 60, 13);

    AddLine(this, du, 5, 68, 210);
    auto* ok = AddButton(this, du, QStringLiteral("ok"), QStringLiteral("OK"), 109, 75, 50, 14);
    auto* cancel = AddButton(this, du, QStringLiteral("cancel"), QStringLiteral("Avbryt"), 163, 75, 50, 14);
    ok->setDefault(true);

    connect(ok, &QPushButton::clicked, this, &CAccessDlg::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void CAccessDlg::accept()
{
    CAccessSettings settings = platform::GetAccessSettings();
    settings.tapToPlace = m_pTap->isChecked();
    settings.tremorMs = m_pTremor->value();
    platform::SetAccessSettings(settings);
    try
    {
        platform::SaveAccessSettings(platform::AccessSettingsPath(), settings);
    }
    catch (const platform::FileError& error)
    {
        // In use for this run all the same; the adult learns it will not last.
        platform::Tell(this, QStringLiteral("Innstillingene for tilgjengelighet kunne ikke lagres:\n%1")
                                 .arg(platform::FromCp1252(error.what())));
    }
    QDialog::accept();
}

} // namespace users
