#include "users/AdultLockDlg.h"

#include "platform/Secrets.h"
#include "platform/settings/AdultPin.h"
#include "users/PinTries.h"

#include <QApplication>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace users
{

namespace
{

// Large enough for an adult's finger on a touch screen.
constexpr QSize kDigitSize(84, 64);
constexpr int kDigitPoints = 26;
constexpr int kWordPoints = 15;
constexpr int kDotPoints = 28;
// How often the wait's count is brought up to date.
constexpr int kTickMilliseconds = 250;

const QChar kDot(0x25CF);

QFont Sized(QFont font, int points, bool bold)
{
    font.setPointSize(points);
    font.setBold(bold);
    return font;
}

QString Seconds(int seconds)
{
    return seconds == 1 ? QStringLiteral("1 sekund") : QStringLiteral("%1 sekunder").arg(seconds);
}

} // namespace

CAdultLockDlg::CAdultLockDlg(QWidget* parent, platform::CAdultPin pin, CPinTries& tries, const QString& why)
    : QDialog(parent), m_pin(std::move(pin)), m_tries(tries)
{
    setObjectName(QStringLiteral("adultLockDialog"));
    setWindowTitle(QStringLiteral("Voksenlås"));

    auto* layout = new QVBoxLayout(this);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    auto* reason = new QLabel(why, this);
    reason->setObjectName(QStringLiteral("why"));
    reason->setFont(Sized(font(), kWordPoints, true));
    reason->setWordWrap(true);
    reason->setMinimumWidth(kDigitSize.width() * 4);
    layout->addWidget(reason);
    auto* ask = new QLabel(QStringLiteral("Skriv inn PIN-koden:"), this);
    ask->setFont(Sized(font(), kWordPoints, false));
    layout->addWidget(ask);

    m_pEntered = new QLabel(this);
    m_pEntered->setObjectName(QStringLiteral("entered"));
    m_pEntered->setFont(Sized(font(), kDotPoints, false));
    m_pEntered->setAlignment(Qt::AlignCenter);
    m_pEntered->setFrameShape(QFrame::Box);
    m_pEntered->setAutoFillBackground(true);
    QPalette white = m_pEntered->palette();
    white.setColor(QPalette::Window, Qt::white);
    m_pEntered->setPalette(white);
    m_pEntered->setMinimumHeight(QFontMetrics(m_pEntered->font()).height() + 16);
    layout->addWidget(m_pEntered);

    m_pMessage = new QLabel(this);
    m_pMessage->setObjectName(QStringLiteral("message"));
    m_pMessage->setFont(Sized(font(), kWordPoints - 3, false));
    m_pMessage->setWordWrap(true);
    m_pMessage->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Room for the longest message, so that the keys never move.
    m_pMessage->setMinimumHeight(QFontMetrics(m_pMessage->font()).lineSpacing() * 3);
    layout->addWidget(m_pMessage);
    layout->addSpacing(4);

    // The buttons take no focus: the keyboard's digits always reach the dialog.
    const auto makeButton = [this](const QString& name, const QString& text, int points)
    {
        auto* button = new QPushButton(text, this);
        button->setObjectName(name);
        button->setFont(Sized(font(), points, true));
        button->setFixedSize(kDigitSize);
        button->setFocusPolicy(Qt::NoFocus);
        button->setAutoDefault(false);
        return button;
    };
    auto* keys = new QGridLayout;
    keys->setSpacing(8);
    for (int digit = 0; digit <= 9; ++digit)
    {
        auto* button = makeButton(QStringLiteral("digit%1").arg(digit), QString::number(digit), kDigitPoints);
        connect(button, &QPushButton::clicked, this, [this, digit] { AddDigit(QChar('0' + digit)); });
        m_digits << button;
        if (digit > 0)
            keys->addWidget(button, (digit - 1) / 3, (digit - 1) % 3);
    }
    m_pErase = makeButton(QStringLiteral("erase"), QStringLiteral("Slett"), kWordPoints);
    m_pOk = makeButton(QStringLiteral("ok"), QStringLiteral("OK"), kWordPoints);
    keys->addWidget(m_pErase, 3, 0);
    keys->addWidget(m_digits[0], 3, 1);
    keys->addWidget(m_pOk, 3, 2);
    layout->addLayout(keys);
    layout->addSpacing(8);

    auto* cancel = new QPushButton(QStringLiteral("Avbryt"), this);
    cancel->setObjectName(QStringLiteral("cancel"));
    cancel->setFont(Sized(font(), kWordPoints - 3, false));
    cancel->setFocusPolicy(Qt::NoFocus);
    cancel->setAutoDefault(false);
    layout->addWidget(cancel, 0, Qt::AlignRight);

    connect(m_pErase, &QPushButton::clicked, this, &CAdultLockDlg::Erase);
    connect(m_pOk, &QPushButton::clicked, this, &CAdultLockDlg::Try);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    m_tick.setInterval(kTickMilliseconds);
    connect(&m_tick, &QTimer::timeout, this, &CAdultLockDlg::ShowState);
    ShowState();
}

void CAdultLockDlg::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    if (key >= Qt::Key_0 && key <= Qt::Key_9)
        AddDigit(QChar('0' + (key - Qt::Key_0)));
    else if (key == Qt::Key_Backspace || key == Qt::Key_Delete)
        Erase();
    else if (key == Qt::Key_Return || key == Qt::Key_Enter)
        Try();
    else
    {
        QDialog::keyPressEvent(event); // Escape goes back
        return;
    }
    event->accept();
}

void CAdultLockDlg::AddDigit(QChar digit)
{
    if (m_tries.SecondsToWait() > 0 || m_strEntered.size() >= qsizetype(platform::kMaxPinLength))
        return;
    m_strEntered += digit;
    ShowState();
}

void CAdultLockDlg::Erase()
{
    m_strEntered.chop(1);
    ShowState();
}

void CAdultLockDlg::Try()
{
    if (m_tries.SecondsToWait() > 0 || m_strEntered.size() < qsizetype(platform::kMinPinLength))
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // A PIN removed from the terminal while the dialog was open locks no more.
    const bool right = !m_pin.IsSet() || m_pin.Matches(m_strEntered.toStdString());
    QApplication::restoreOverrideCursor();
    m_strEntered.fill(QLatin1Char('0')); // overwritten before it is let go
    m_strEntered.clear();
    if (right)
    {
        m_tries.Right();
        accept();
        return;
    }
    m_tries.Wrong();
    const int left = m_tries.TriesLeft();
    if (left > 0)
        m_pMessage->setText(
            QStringLiteral("Det var ikke riktig PIN-kode. Prøv igjen, du har %1 forsøk til.").arg(left));
    ShowState();
}

void CAdultLockDlg::ShowState()
{
    const int wait = m_tries.SecondsToWait();
    if (wait > 0)
    {
        m_pMessage->setText(QStringLiteral("Det var ikke riktig PIN-kode tre ganger. Vent litt: du kan "
                                           "prøve igjen om %1.")
                                .arg(Seconds(wait)));
        m_bWasWaiting = true;
        m_strEntered.clear();
        if (!m_tick.isActive())
            m_tick.start();
    }
    else if (m_bWasWaiting)
    {
        m_bWasWaiting = false;
        m_tick.stop();
        m_pMessage->setText(QStringLiteral("Nå kan du prøve igjen."));
    }
    QStringList dots(m_strEntered.size(), QString(kDot));
    m_pEntered->setText(dots.join(QLatin1Char(' ')));
    for (QPushButton* digit : m_digits)
        digit->setEnabled(wait == 0);
    m_pErase->setEnabled(wait == 0 && !m_strEntered.isEmpty());
    m_pOk->setEnabled(wait == 0 && m_strEntered.size() >= qsizetype(platform::kMinPinLength));
}

bool AskForAdultPin(QWidget* parent, const platform::CAdultPin& pin, CPinTries& tries, const QString& why)
{
    if (!pin.IsSet())
        return true;
    CAdultLockDlg dialog(parent, pin, tries, why);
    return dialog.exec() == QDialog::Accepted;
}

bool AskForAdultPin(QWidget* parent, CPinTries& tries, const QString& why)
{
    std::string path;
    try
    {
        path = platform::AdultPinReadPath();
    }
    catch (const platform::SecretError&)
    {
        return true; // with no home folder there is nowhere a PIN could be set
    }
    return AskForAdultPin(parent, platform::CAdultPin(path), tries, why);
}

} // namespace users
