#include "users/PinSetupDlg.h"

#include "platform/FileIo.h"
#include "platform/Secrets.h"
#include "platform/gui/Prompts.h"
#include "platform/gui/Text.h"
#include "users/DialogUnits.h"
#include "users/SchoolLock.h"
#include "users/UserWidgets.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>

namespace users
{

CPinSetupDlg::CPinSetupDlg(QWidget* parent, platform::CAdultPin pin, bool fromSchool)
    : QDialog(parent), m_pin(std::move(pin))
{
    setObjectName(QStringLiteral("pinSetupDialog"));
    setWindowTitle(QStringLiteral("Voksenlås"));
    const CDialogUnits du(font());
    setFixedSize(du.X(210), du.Y(146));

    AddText(this, du,
            QStringLiteral("Med en PIN-kode på 4 til 8 sifre kan bare voksne åpne Programoppsett og avslutte "
                           "Vimlo. Er PIN-koden glemt, fjerner du den med «vimlo --reset-pin» i et "
                           "terminalvindu."),
            7, 7, 196, 34);
    m_pState = AddText(this, du, QString(), 7, 45, 196, 10);
    m_pState->setObjectName(QStringLiteral("pinState"));

    // Digits only, never shown.
    const auto digits =
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,8}")), this);
    m_pNew = AddEdit(this, du, QStringLiteral("newPin"), 90, 62, 60, 12);
    m_pRepeat = AddEdit(this, du, QStringLiteral("repeatPin"), 90, 78, 60, 12);
    for (QLineEdit* edit : {m_pNew, m_pRepeat})
    {
        edit->setEchoMode(QLineEdit::Password);
        edit->setValidator(digits);
    }
    AddLabel(this, du, QStringLiteral("Ny PIN-kode:"), m_pNew, 7, 63, 80, 10);
    AddLabel(this, du, QStringLiteral("Skriv den en gang til:"), m_pRepeat, 7, 79, 80, 10);
    m_pSave =
        AddButton(this, du, QStringLiteral("savePin"), QStringLiteral("Lagre PIN-koden"), 7, 98, 80, 14);
    m_pRemove = AddButton(this, du, QStringLiteral("removePin"), QStringLiteral("Fjern PIN-koden..."), 93, 98,
                          80, 14);

    AddLine(this, du, 5, 120, 200);
    auto* close = AddButton(this, du, QStringLiteral("close"), QStringLiteral("Lukk"), 153, 126, 50, 14);

    connect(m_pSave, &QPushButton::clicked, this, &CPinSetupDlg::OnSave);
    connect(m_pRemove, &QPushButton::clicked, this, &CPinSetupDlg::OnRemove);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    ShowState();
    if (fromSchool)
        ShowLockedBySchool(this, du, {m_pNew, m_pRepeat, m_pSave, m_pRemove});
    m_pNew->setFocus();
}

void CPinSetupDlg::ShowState()
{
    const bool set = m_pin.IsSet();
    m_pState->setText(set ? QStringLiteral("En PIN-kode er satt. Skriv en ny for å endre den.")
                          : QStringLiteral("Ingen PIN-kode er satt."));
    m_pRemove->setEnabled(set);
    m_pSave->setDefault(true);
}

void CPinSetupDlg::OnSave()
{
    const QString pin = m_pNew->text();
    const QString again = m_pRepeat->text();
    if (!platform::IsValidPin(pin.toStdString()))
    {
        platform::Tell(this, QStringLiteral("En PIN-kode har fra 4 til 8 sifre."));
        m_pNew->setFocus();
        return;
    }
    if (again != pin)
    {
        platform::Tell(this, QStringLiteral("De to PIN-kodene er ikke like. Skriv den samme PIN-koden to "
                                            "ganger."));
        m_pRepeat->clear();
        m_pRepeat->setFocus();
        return;
    }
    try
    {
        m_pin.Set(pin.toStdString());
    }
    catch (const std::exception& error)
    {
        platform::Tell(
            this, QStringLiteral("PIN-koden kunne ikke lagres:\n%1").arg(platform::FromCp1252(error.what())));
        return;
    }
    m_pNew->clear();
    m_pRepeat->clear();
    ShowState();
    platform::Tell(
        this, QStringLiteral("PIN-koden er lagret. Programoppsett og Avslutt spør etter den fra nå av."));
}

void CPinSetupDlg::OnRemove()
{
    if (!platform::Ask(this, QStringLiteral("Vil du fjerne PIN-koden? Da kan alle åpne Programoppsett og "
                                            "avslutte Vimlo.")))
        return;
    try
    {
        m_pin.Remove();
    }
    catch (const std::exception& error)
    {
        platform::Tell(
            this,
            QStringLiteral("PIN-koden kunne ikke fjernes:\n%1").arg(platform::FromCp1252(error.what())));
    }
    ShowState();
}

void OpenPinSetup(QWidget* parent)
{
    std::string path;
    std::string readPath;
    try
    {
        path = platform::AdultPinPath();
        readPath = platform::AdultPinReadPath();
    }
    catch (const std::exception& error)
    {
        platform::Tell(
            parent, QStringLiteral("PIN-koden kan ikke settes:\n%1").arg(platform::FromCp1252(error.what())));
        return;
    }
    // The school's PIN (locked, or the user has none of her own) is shown, not changed.
    const bool fromSchool = readPath != path;
    auto* dialog = new CPinSetupDlg(parent, platform::CAdultPin(fromSchool ? readPath : path), fromSchool);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
}

} // namespace users
