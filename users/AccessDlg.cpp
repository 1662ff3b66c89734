#include "users/AccessDlg.h"

#include "platform/FileIo.h"
#include "platform/gui/Prompts.h"
#include "platform/gui/Text.h"
#include "platform/settings/AccessSettings.h"
#include "users/DialogUnits.h"
#include "users/SchoolLock.h"
#include "users/UserWidgets.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>

#include <algorithm>
#include <cmath>

namespace users
{

using platform::CAccessSettings;

namespace
{

constexpr int kTremorStep = 100;
constexpr double kPaceStep = 0.5; // seconds

// The switches that can pick, in the order of the list.
constexpr platform::ScanSwitch kSwitches[] = {platform::ScanSwitch::Space, platform::ScanSwitch::Enter,
                                              platform::ScanSwitch::Mouse};

} // namespace

CAccessDlg::CAccessDlg(QWidget* parent, platform::CAccessSettings& inUse) : QDialog(parent), m_settings(inUse)
{
    setObjectName(QStringLiteral("accessDialog"));
    setWindowTitle(QStringLiteral("Tilgjengelighet"));
    const CDialogUnits du(font());
    setFixedSize(du.X(220), du.Y(226));
    const CAccessSettings settings = m_settings;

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

    AddLine(this, du, 5, 66, 210);
    AddText(
        this, du,
        QStringLiteral("Barn som bruker brytere kan skanne: en ramme går fra gruppe til gruppe på "
                       "skjermen, og så gjennom det som er i gruppen. Bryteren velger det rammen står på."),
        7, 72, 206, 26);
    m_pScanning = new QCheckBox(QStringLiteral("Skanning med bryter"), this);
    m_pScanning->setObjectName(QStringLiteral("scanning"));
    m_pScanning->setChecked(settings.scanning);
    Place(m_pScanning, du, 7, 101, 100, 10);
    m_pOneSwitch = new QRadioButton(QStringLiteral("Én bryter: rammen flytter seg selv"), this);
    m_pOneSwitch->setObjectName(QStringLiteral("oneSwitch"));
    Place(m_pOneSwitch, du, 17, 114, 196, 10);
    m_pTwoSwitches = new QRadioButton(QStringLiteral("To brytere: én flytter rammen, én velger"), this);
    m_pTwoSwitches->setObjectName(QStringLiteral("twoSwitches"));
    Place(m_pTwoSwitches, du, 17, 126, 196, 10);
    (settings.switches == 2 ? m_pTwoSwitches : m_pOneSwitch)->setChecked(true);
    m_pPace = new QDoubleSpinBox(this);
    m_pPace->setObjectName(QStringLiteral("pace"));
    // Seconds as the adult writes them: "1,5 s".
    m_pPace->setLocale(QLocale(QLocale::NorwegianBokmal, QLocale::Norway));
    m_pPace->setDecimals(1);
    m_pPace->setRange(CAccessSettings::kMinPace / 1000.0, CAccessSettings::kMaxPace / 1000.0);
    m_pPace->setSingleStep(kPaceStep);
    m_pPace->setSuffix(QStringLiteral(" s"));
    m_pPace->setValue(settings.paceMs / 1000.0);
    AddLabel(this, du, QStringLiteral("Rammen står på hvert sted i"), m_pPace, 17, 142, 110, 10);
    Place(m_pPace, du, 130, 140, 50, 13);
    m_pPick = new QComboBox(this);
    m_pPick->setObjectName(QStringLiteral("pick"));
    m_pPick->addItems({QStringLiteral("Mellomrom"), QStringLiteral("Enter"), QStringLiteral("Museknapp")});
    m_pPick->setCurrentIndex(static_cast<int>(
        std::find(std::begin(kSwitches), std::end(kSwitches), settings.pick) - std::begin(kSwitches)));
    AddLabel(this, du, QStringLiteral("Bryteren som velger"), m_pPick, 17, 159, 110, 10);
    Place(m_pPick, du, 130, 157, 70, 13);
    AddText(this, du,
            QStringLiteral("Med to brytere flytter den andre tasten (mellomrom eller Enter) rammen, "
                           "eller høyre museknapp når en museknapp velger."),
            17, 174, 196, 24);

    AddLine(this, du, 5, 201, 210);
    auto* ok = AddButton(this, du, QStringLiteral("ok"), QStringLiteral("OK"), 109, 207, 50, 14);
    auto* cancel = AddButton(this, du, QStringLiteral("cancel"), QStringLiteral("Avbryt"), 163, 207, 50, 14);
    ok->setDefault(true);

    EnableScanning();
    if (IsLockedBySchool(platform::SchoolSetting::Access))
        ShowLockedBySchool(this, du,
                           {m_pTap, m_pTremor, m_pScanning, m_pOneSwitch, m_pTwoSwitches, m_pPace, m_pPick});
    connect(m_pScanning, &QCheckBox::toggled, this, &CAccessDlg::EnableScanning);
    connect(m_pOneSwitch, &QRadioButton::toggled, this, &CAccessDlg::EnableScanning);
    connect(ok, &QPushButton::clicked, this, &CAccessDlg::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void CAccessDlg::EnableScanning()
{
    if (!m_pScanning->isEnabled())
        return; // locked by the school
    const bool on = m_pScanning->isChecked();
    m_pOneSwitch->setEnabled(on);
    m_pTwoSwitches->setEnabled(on);
    m_pPick->setEnabled(on);
    // Two switches: the child sets the pace by stepping.
    m_pPace->setEnabled(on && m_pOneSwitch->isChecked());
}

void CAccessDlg::accept()
{
    // The school's settings stay as the school wrote them.
    if (!m_pTap->isEnabled())
    {
        QDialog::accept();
        return;
    }
    CAccessSettings settings = m_settings;
    settings.tapToPlace = m_pTap->isChecked();
    settings.tremorMs = m_pTremor->value();
    settings.scanning = m_pScanning->isChecked();
    settings.switches = m_pTwoSwitches->isChecked() ? 2 : 1;
    // The box shows tenths of a second: a pace from the file it cannot show stays unless changed.
    const long pace = std::lround(m_pPace->value() * 10);
    if (pace != std::lround(settings.paceMs / 100.0))
        settings.paceMs = static_cast<int>(pace * 100);
    settings.pick =
        kSwitches[std::clamp(m_pPick->currentIndex(), 0, static_cast<int>(std::size(kSwitches)) - 1)];
    m_settings = settings;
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
