#include "screens/send/SendScreen.h"

#include "mail/PictureMail.h"
#include "mail/SendJob.h"
#include "model/PicturePath.h"
#include "model/Stores.h"
#include "platform/Clock.h"
#include "platform/MessageBox.h"
#include "platform/gui/BitmapFile.h"
#include "platform/gui/Fonts.h"
#include "platform/gui/ResourceBitmap.h"
#include "platform/gui/Sound.h"
#include "platform/gui/Text.h"
#include "resources/ResourceIds.h"
#include "screens/ScreenIndex.h"
#include "screens/send/LetterJob.h"
#include "widgets/Colours.h"
#include "widgets/DialogUnits.h"
#include "widgets/WaitingClock.h"

#include <QPainter>

namespace
{

// The places of the sender's and the recipient's pictures.
QRect SenderPlace()
{
    return DialogRect(42, 83, 157, 144);
}

QRect RecipientPlace()
{
    return DialogRect(480, 83, 157, 144);
}

// A user's picture; an empty path gives the picture for someone unknown.
QImage LoadPicture(const std::string& path)
{
    QImage picture;
    std::int32_t height = 0;
    std::int32_t width = 0;
    platform::LoadBitmapFileOrUnknown(platform::FromFilePath(path), picture, height, width);
    return picture;
}

// The names' font: thin "Kids" with lines 40 pixels high.
QFont NameFont()
{
    QFont font(platform::KidsFamily());
    font.setWeight(QFont::Thin);
    font.setPixelSize(40);
    const int lineHeight = QFontMetrics(font).height();
    if (lineHeight > 0)
        font.setPixelSize(std::max(1, 40 * 40 / lineHeight));
    return font;
}

// What the adult reads when the next letter starts before the last one's
// copy for the sent folder was made.
const MailError kCopyGivenUp{MailErrorKind::Socket, "Server too slow to take the copy"};

} // namespace

CSendScreen::CSendScreen(CStores& stores, CScreenHost& host, QWidget* parent)
    : CScreen(host, parent), m_stores(stores)
{
    setObjectName(QStringLiteral("sendScreen"));
    resize(DialogX(682), DialogY(317));
    m_flight.SetLanding([this] { return ShouldLand(); }, [this] { Landed(); });
}

CSendScreen::~CSendScreen()
{
    StopSending();
}

void CSendScreen::OnActivate(bool)
{
    // Measuring the font costs more than drawing the screen: once, here.
    if (!m_nameFont)
        m_nameFont = NameFont();
    // Neither Back nor Next while the message is on its way.
    Host().DisableNext(BackButton::Disable);
    m_flight.SetPicture(platform::LoadResourceBitmap(vimlo::res::kEnvelope));

    const CUser* sender = m_stores.session.GetCurrentUser();
    const CUser* recipient = m_stores.session.GetRecipient();
    m_strSenderName = sender ? platform::FromCp1252(sender->GetName()) : QString();
    m_strRecipientName = recipient ? platform::FromCp1252(recipient->GetName()) : QString();
    m_senderPicture = LoadPicture(PictureToShow(m_stores.session, sender));
    m_recipientPicture = LoadPicture(PictureToShow(m_stores.session, recipient));

    // The last send reported its outcome before Next came on; its thread is
    // at most closing its connection, or still making the copy for the sent
    // folder, which is given up rather than keep the child waiting.
    GiveUpCopy();
    m_sender.Join();

    SendJob job =
        MakeLetterJob(m_stores, sender, recipient, sender ? sender->GetEmail() : std::string(),
                      recipient ? recipient->GetEmail() : std::string(), m_stores.session.GetMessageText());
    // The same Message-ID goes with the letter if it has to wait and go later.
    job.m_strUniqueText = NewUniqueText();
    m_strServer = job.m_strServer;
    job.m_socketFactory = m_socketFactory;
    job.m_limits = m_socketLimits;
    // On disk before a byte goes to the server: a program ended during the
    // send still has the letter, and the retry sends it.
    m_nLetterId = KeepInOutbox(m_stores, job, static_cast<std::uint32_t>(platform::Now()));
    m_stores.outbox.SetInFlight(m_nLetterId, true);

    m_bDone = false;
    m_bFailed = false;
    m_bEnded = false;
    m_bSending = true;
    m_flight.Reset();
    m_flight.Fly(m_tickInterval);
    m_sender.Start(SendThreadProc, std::move(job),
                   std::make_shared<CSendChannel>([this](int code) { PostProgress(code); }));
    update();
}

int CSendScreen::OnNext(bool forward)
{
    // Back never comes on here; were it pressed, it leads to the compose screen.
    if (!forward)
        return screens::Compose;
    return m_bEnded ? screens::Start : kStay;
}

void CSendScreen::OnProgress(int code)
{
    switch (code)
    {
    case kSendConnected:
        platform::PlaySoundFile(platform::FromFilePath(m_stores.session.GetShippedFolder()) +
                                QStringLiteral("Sounds/send.wav"));
        break;
    case kSendAccepted:
        // The server has it: kept among the letters sent, then out of the
        // outbox, at once, before QUIT (see KeepSent for the order).
        KeepSent(m_stores, m_nLetterId, static_cast<std::uint32_t>(platform::Now()));
        TakeFromOutbox(m_stores, m_nLetterId);
        break;
    case kSendFiling:
        // The letter went: the child goes on while the copy is made.
        m_bSending = false;
        m_bFiling = true;
        Delivered();
        break;
    case kSendComplete:
    {
        const std::optional<SendResult> result = m_sender.GetChannel()->TakeResult();
        m_bSending = false;
        m_bFiling = false;
        Delivered();
        if (result)
        {
            KeepRenewedSignIn(result->renewedSignIn);
            TellSentCopyFailure(m_stores, static_cast<std::uint32_t>(platform::Now()),
                                result->sentCopyFailure, false);
        }
        break;
    }
    case kSendFailed:
        // Shown as soon as it is known: the envelope stops and goes back
        // beside the sender with the clock on it. The Norwegian message,
        // with the server's own words in it, is the adult's.
        m_bSending = false;
        if (const std::optional<SendResult> result = m_sender.GetChannel()->TakeResult())
        {
            m_failure = result->failure;
            KeepRenewedSignIn(result->renewedSignIn);
        }
        m_bFailed = true;
        // The letter waits in the outbox and goes later; the adult reads why.
        m_stores.outbox.SetInFlight(m_nLetterId, false);
        TellAdult(m_stores, static_cast<std::uint32_t>(platform::Now()),
                  SendFailureReport(m_stores, m_failure, m_strServer));
        m_flight.Stop();
        Landed();
        break;
    default:
        break;
    }
}

void CSendScreen::Delivered()
{
    if (m_bDone)
        return;
    m_bDone = true;
    if (m_delivered)
        m_delivered();
}

void CSendScreen::GiveUpCopy()
{
    if (!m_bFiling)
        return;
    m_sender.Stop();
    m_bFiling = false;
    TellSentCopyFailure(m_stores, static_cast<std::uint32_t>(platform::Now()), kCopyGivenUp, false);
}

void CSendScreen::StopSending()
{
    m_sender.Stop();
    m_flight.Stop();
    // A letter stopped on its way stays in the outbox for the retry.
    if (m_bSending)
        m_stores.outbox.SetInFlight(m_nLetterId, false);
    m_bSending = false;
    m_bFiling = false;
}

// Success is noticed at the end of a pass, as the envelope arrives; a
// failure stops the envelope at once (OnProgress), however many passes a
// slow server took before it gave up.
bool CSendScreen::ShouldLand() const
{
    return m_bDone;
}

void CSendScreen::Landed()
{
    m_bEnded = true;
    if (m_bDone)
    {
        Host().EnableNext();
        return;
    }
    update();
    // The child sees that the letter waits; the adult's list has the words.
    // Back stays off: the letter is kept, and sending it again would send it twice.
    Host().EnableNext();
}

void CSendScreen::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), kScreenBlue);
    if (m_nameFont)
        painter.setFont(*m_nameFont);
    PaintPerson(painter, SenderPlace(), m_strSenderName, m_senderPicture);
    PaintPerson(painter, RecipientPlace(), m_strRecipientName, m_recipientPicture);
    if (m_flight.IsFlying())
        m_flight.Paint(painter);
    else if (m_bEnded && m_bFailed)
        PaintFailure(painter);
}

QRect CSendScreen::FailureRect() const
{
    const QRect envelope(QPoint(kEnvelopeStartX, kEnvelopeTop), m_flight.GetPicture().size());
    QRect clock(0, 0, kClockSize, kClockSize);
    clock.moveCenter(envelope.topRight());
    return clock;
}

// The envelope back beside the sender, whole, with a clock on its corner:
// the letter waits and goes later. Drawn, so that no text is needed.
void CSendScreen::PaintFailure(QPainter& painter)
{
    painter.drawImage(QPoint(kEnvelopeStartX, kEnvelopeTop), m_flight.GetPicture());
    PaintWaitingClock(painter, FailureRect());
}

void CSendScreen::PaintPerson(QPainter& painter, const QRect& place, const QString& name,
                              const QImage& picture)
{
    painter.setPen(kFrameBlue);
    for (int grow = 1; grow <= 4; ++grow)
        painter.drawRect(place.adjusted(-grow, -grow, grow - 1, grow - 1));

    // The name 30 pixels below the outer frame, straight on the screen's blue.
    painter.drawText(QPoint(place.left() - 4, place.bottom() + 1 + 34 + painter.fontMetrics().ascent()),
                     name);

    if (!picture.isNull())
        painter.drawImage(place.adjusted(-2, -2, 2, 2), picture);
}
