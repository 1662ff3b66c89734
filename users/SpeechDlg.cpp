#include "users/SpeechDlg.h"

#include "platform/FileIo.h"
#include "platform/gui/Prompts.h"
#include "platform/gui/Speech.h"
#include "platform/gui/Text.h"
#include "platform/speech/Voices.h"
#include "users/DialogUnits.h"
#include "users/SchoolLock.h"
#include "users/UserWidgets.h"

#include <QCheckBox>
#include <QPushButton>
#include <QSlider>

namespace users
{

namespace
{

constexpr int kRateStep = 10;

} // namespace

CSpeechDlg::CSpeechDlg(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("speechDialog"));
    setWindowTitle(QStringLiteral("Tale"));
    const CDialogUnits du(font());
    setFixedSize(du.X(200), du.Y(104));
    const platform::CSpeechSettings settings = platform::GetSpeechSettings();

    AddText(this, du, QStringLiteral("Programmet kan lese opp symbolene i meldingene og navnene på barna."),
            7, 7, 186, 18);
    m_pEnabled = new QCheckBox(QStringLiteral("Les opp symboler og navn"), this);
    m_pEnabled->setObjectName(QStringLiteral("speechOn"));
    m_pEnabled->setChecked(settings.enabled);
    Place(m_pEnabled, du, 7, 30, 186, 10);

    m_pRate = new QSlider(Qt::Horizontal, this);
    m_pRate->setObjectName(QStringLiteral("speechRate"));
    m_pRate->setRange(platform::CSpeechSettings::kMinRate, platform::CSpeechSettings::kMaxRate);
    m_pRate->setSingleStep(kRateStep);
    m_pRate->setPageStep(kRateStep * 3);
    m_pRate->setValue(settings.rate);
    AddLabel(this, du, QStringLiteral("Hastighet"), m_pRate, 7, 50, 40, 10);
    AddText(this, du, QStringLiteral("Sakte"), 50, 48, 25, 10);
    Place(m_pRate, du, 76, 47, 80, 14);
    AddText(this, du, QStringLiteral("Fort"), 160, 48, 30, 10);
    auto* tryIt = AddButton(this, du, QStringLiteral("tryVoice"), QStringLiteral("Prøv"), 7, 66, 50, 14);

    AddLine(this, du, 5, 84, 190);
    auto* ok = AddButton(this, du, QStringLiteral("ok"), QStringLiteral("OK"), 89, 88, 50, 14);
    auto* cancel = AddButton(this, du, QStringLiteral("cancel"), QStringLiteral("Avbryt"), 143, 88, 50, 14);
    ok->setDefault(true);

    if (IsLockedBySchool(platform::SchoolSetting::Speech))
        ShowLockedBySchool(this, du, {m_pEnabled, m_pRate});
    connect(tryIt, &QPushButton::clicked, this, &CSpeechDlg::OnTry);
    connect(ok, &QPushButton::clicked, this, &CSpeechDlg::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
}

void CSpeechDlg::OnTry()
{
    const platform::CUtterance trial{{QStringLiteral("hei"), QStringLiteral("hund"), QStringLiteral("sol")},
                                     QString::fromStdString(platform::VoiceForLanguage("Norsk")),
                                     m_pRate->value()};
    platform::Speech().Say(trial);
}

void CSpeechDlg::accept()
{
    // The school's settings stay as the school wrote them.
    if (!m_pEnabled->isEnabled())
    {
        QDialog::accept();
        return;
    }
    const platform::CSpeechSettings settings{m_pEnabled->isChecked(), m_pRate->value()};
    platform::SetSpeechSettings(settings);
    try
    {
        platform::SaveSpeechSettings(platform::SpeechSettingsPath(), settings);
    }
    catch (const platform::FileError& error)
    {
        // In use for this run all the same; the adult learns it will not last.
        platform::Tell(this, QStringLiteral("Innstillingene for tale kunne ikke lagres:\n%1")
                                 .arg(platform::FromCp1252(error.what())));
    }
    QDialog::accept();
}

} // namespace users
