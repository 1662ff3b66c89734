#include "screens/send/SendScreen.h"

#include "mail/MailProviders.h"
#include "mail/MakeSendJob.h"
#include "model/PicturePath.h"
#include "model/Stores.h"
#include "model/SymbolLine.h"
#include "platform/MessageBox.h"
#include "platform/gui/BitmapFile.h"
#include "platform/gui/Fonts.h"
#include "platform/gui/MailPicture.h"
#include "platform/gui/ResourceBitmap.h"
#include "platform/gui/Sound.h"
#include "platform/gui/Text.h"
#include "platform/settings/PlainMailList.h"
#include "resources/ResourceIds.h"
#include "screens/ScreenIndex.h"
#include "widgets/Colours.h"
#include "widgets/DialogUnits.h"

#include <QPainter>

namespace
{

// The cross over the envelope when sending failed.
const QColor kCrossRed(215, 25, 30);
constexpr int kCrossPen = 10;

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

// The pictures of the line's words, read in the recipient's language; a word
// without a symbol or a picture is left off the page.
std::vector<SymbolPicture> LinePictures(const CStores& stores, const CUser* recipient,
                                        const std::string& line)
{
    std::vector<SymbolPicture> pictures;
    const int language =
        stores.languages.FindLanguage(recipient != nullptr ? recipient->GetLanguage() : std::string());
    for (const std::string& word : SymbolLineWords(line))
    {
        const CSymbol* symbol = stores.symbols.FindByName(stores.languages.WordToSymbol(language, word));
        if (symbol == nullptr)
            continue;
        std::string png = platform::SymbolPng(platform::FromFilePath(symbol->GetPath()));
        if (!png.empty())
            pictures.push_back({word, std::move(png)});
    }
    return pictures;
}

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
    // at most closing its connection.
    m_sender.Join();

    SendJob job = MakeSendJob(m_stores);
    m_strServer = job.m_strServer;
    // The pictures are made here, where Qt's image writer may run; the
    // worker only puts them into the message.
    job.m_bPlainOnly = platform::IsPlainMailRecipient(platform::PlainMailListPath(), job.m_strTo);
    if (job.m_bPlainOnly)
        job.m_strSenderName.clear();
    else
        job.m_arrPictures = LinePictures(m_stores, recipient, job.m_strOutgoing);
    job.m_socketFactory = m_socketFactory;
    job.m_limits = m_socketLimits;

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
    // Back comes on only after a failure: it leads to the message, still on
    // the compose screen, to be sent again.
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
    case kSendComplete:
        m_bSending = false;
        m_bDone = true;
        break;
    case kSendFailed:
        // The envelope goes on; the Norwegian message, with the server's own
        // words in it, comes at the end of a pass.
        m_bSending = false;
        if (const std::optional<SendResult> result = m_sender.GetChannel()->TakeResult())
            m_failure = result->failure;
        m_bFailed = true;
        break;
    default:
        break;
    }
}

void CSendScreen::StopSending()
{
    m_sender.Stop();
    m_flight.Stop();
    m_bSending = false;
}

// Success is noticed at the end of a pass. Failure is told only once the
// thread has given up, however many passes a slow server takes.
bool CSendScreen::ShouldLand() const
{
    return m_bDone || (m_bFailed && m_flight.GetPasses() >= kPassesBeforeFailure);
}

void CSendScreen::Landed()
{
    m_bEnded = true;
    if (m_bDone)
    {
        Host().EnableNext();
        return;
    }
    update(FailureRect());
    // With the advice for a set-up mistake the failure may come from.
    std::string text = MailFailureText(MailTask::Send, m_failure);
    const std::string advice = MailSetupAdvice(
        MailTask::Send, m_failure, m_strServer,
        LoadMailProviders(m_stores.session.GetShippedFolder() + kMailProvidersFile).providers);
    if (!advice.empty())
        text += "\n\n" + advice;
    platform::ShowMessage(text);
    Host().EnableNext(BackButton::Enable);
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
    const int half = envelope.width() * 4 / 10;
    return QRect(envelope.center() - QPoint(half, half), QSize(2 * half + 1, 2 * half + 1));
}

// The envelope back beside the sender, crossed out in red on a white edge,
// so that a failure never looks like a message that went.
void CSendScreen::PaintFailure(QPainter& painter)
{
    const QRect cross = FailureRect().adjusted(kCrossPen, kCrossPen, -kCrossPen, -kCrossPen);
    painter.drawImage(QPoint(kEnvelopeStartX, kEnvelopeTop), m_flight.GetPicture());
    painter.setRenderHint(QPainter::Antialiasing);
    for (const auto& [colour, width] :
         {std::pair{QColor(Qt::white), kCrossPen + 6}, std::pair{kCrossRed, kCrossPen}})
    {
        painter.setPen(QPen(colour, width, Qt::SolidLine, Qt::RoundCap));
        painter.drawLine(cross.topLeft(), cross.bottomRight());
        painter.drawLine(cross.topRight(), cross.bottomLeft());
    }
    painter.setRenderHint(QPainter::Antialiasing, false);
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
