#include "screens/inbox/InboxScreen.h"

#include "screens/inbox/MailDate.h"
#include "screens/ScreenIndex.h"
#include "model/MailAddress.h"
#include "model/PicturePath.h"
#include "model/Stores.h"
#include "platform/MessageBox.h"
#include "platform/gui/ResourceBitmap.h"
#include "platform/gui/Sound.h"
#include "platform/gui/Text.h"
#include "resources/ResourceIds.h"
#include "widgets/DialogUnits.h"
#include "widgets/PictureListBox.h"
#include "widgets/ScreenPainting.h"

#include <QCoreApplication>
#include <QDialog>
#include <QLabel>
#include <QPainter>
#include <chrono>

namespace
{

// How the list names the sender of an e-mail that came without a usable address.
constexpr const char* kUnknownSenderName = "Ukjent";

int g_nAnimationInterval = CInboxScreen::kAnimationInterval;

// The envelope's row and the stretch it travels, in pixels.
constexpr int kEnvelopeTop = 200;
constexpr int kEnvelopeStart = 380;
constexpr int kEnvelopeEnd = 600;
constexpr int kEnvelopeStep = 2;

QLabel* MakePicture(QWidget* parent, const char* name, int resourceId, QRect place)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setPixmap(QPixmap::fromImage(platform::LoadResourceBitmap(resourceId)));
    label->setGeometry(QRect(place.topLeft(), label->pixmap().size()));
    return label;
}

} // namespace

void CInboxScreen::SetAnimationInterval(int milliseconds)
{
    g_nAnimationInterval = milliseconds;
}

CInboxScreen::CInboxScreen(CStores& stores, CScreenHost& host, QWidget* parent)
    : CScreen(host, parent), m_stores(stores)
{
    setObjectName(QStringLiteral("inboxScreen"));
    resize(DialogX(682), DialogY(318));
    m_pPile = MakePicture(this, "envelopePile", vimlo::res::kInboxEnvelopes, DialogRect(7, 16, 331, 270));
    m_pGlobe = MakePicture(this, "globe", vimlo::res::kGlobe, DialogRect(91, 68, 163, 145));
    m_pLaptop = MakePicture(this, "laptop", vimlo::res::kLaptop, DialogRect(458, 68, 163, 145));
    m_pPile->hide();

    m_listMail = new CPictureListBox(true, this);
    m_listMail->setObjectName(QStringLiteral("mailList"));
    m_listMail->setGeometry(DialogRect(364, 7, 311, 275));
    m_listMail->hide();
    connect(m_listMail, &CPictureListBox::SelChange, this, &CInboxScreen::OnSelChange);

    m_dcEnvelope = platform::LoadResourceBitmap(vimlo::res::kEnvelope);
    connect(&m_timer, &QTimer::timeout, this, &CInboxScreen::AnimationStep);
}

CInboxScreen::~CInboxScreen()
{
    StopFetching();
}

void CInboxScreen::OnActivate(bool)
{
    // The program may end while a fetch runs: the worker must be done before
    // the stores are saved and freed.
    if (auto* dialog = qobject_cast<QDialog*>(window()))
        connect(dialog, &QDialog::finished, this, &CInboxScreen::StopFetching, Qt::UniqueConnection);

    Host().DisableNext(BackButton::Disable);
    m_listMail->ResetContent();
    m_bDone = false;
    m_nEnvelopeX = kEnvelopeStart;

    JoinWorker(); // the previous fetch has already reported its end
    CUser* user = m_stores.session.GetCurrentUser();
    ReceiveJob job;
    job.stores = &m_stores;
    if (user != nullptr)
    {
        job.server = user->GetPop3Server();
        job.login = user->GetLogin();
        job.password = user->GetPassword();
        job.to = user->GetEmail();
        job.language = user->GetLanguage();
    }
    if (job.server.empty())
        job.server = m_stores.session.GetPop3Server();
    job.post = [this](int code) { PostProgress(code); };
    job.report = [this](const std::string& text) { Report(text); };
    job.stop = &m_bStop;
    job.makeClient = m_makeClient;

    m_bStop = false;
    m_bEnded = false;
    m_bWorking = true;
    m_thread = std::thread(
        [this, job = std::move(job)]
        {
            ReceiveThreadProc(job);
            m_bEnded = true;
        });

    m_listMail->hide();
    m_pPile->hide();
    m_pGlobe->show();
    m_pLaptop->show();
    update();
}

void CInboxScreen::Report(const std::string& text)
{
    // Runs the box on the user-interface thread; the animation goes on under it.
    // Once the program is ending nothing more is shown.
    QMetaObject::invokeMethod(
        this,
        [this, &text]
        {
            if (!m_bStop)
                platform::ShowMessage(text);
        },
        Qt::BlockingQueuedConnection);
}

void CInboxScreen::OnProgress(int code)
{
    if (m_bStop)
        return;
    m_listMail->ResetContent();
    switch (code)
    {
    case ReceiveStarted:
        m_timer.start(g_nAnimationInterval);
        break;
    case ReceiveConnected:
        platform::PlaySoundFile(platform::FromFilePath(m_stores.session.GetFolder()) +
                                QStringLiteral("Sounds/get.wav"));
        break;
    case ReceiveFinished:
        m_bDone = true;
        m_bWorking = false;
        // The envelope finishes its pass, also when the fetch ended before it
        // set off.
        m_timer.start(g_nAnimationInterval);
        break;
    default:
        break;
    }
}

void CInboxScreen::AnimationStep()
{
    // Where the envelope was is painted over too: after a pass it jumps back
    // to the start, and it must not stay behind at the end.
    const QRect before(m_nEnvelopeX, kEnvelopeTop, m_dcEnvelope.width(), m_dcEnvelope.height());
    m_nEnvelopeX += kEnvelopeStep;
    if (m_nEnvelopeX > kEnvelopeEnd)
    {
        m_nEnvelopeX = kEnvelopeStart;
        if (m_bDone)
        {
            Finish();
            return;
        }
    }
    update(before.united(QRect(m_nEnvelopeX, kEnvelopeTop, m_dcEnvelope.width(), m_dcEnvelope.height())));
}

void CInboxScreen::Finish()
{
    m_timer.stop();
    JoinWorker();
    m_pGlobe->hide();
    m_pLaptop->hide();
    m_listMail->show();
    m_pPile->show();

    const CUser* reader = m_stores.session.GetCurrentUser();
    const std::string to = reader != nullptr ? reader->GetEmail() : std::string();
    for (int i = 0; i < m_stores.mailbox.GetCount(); ++i)
    {
        const CEmail* email = m_stores.mailbox.GetAt(i);
        if (reader == nullptr || !SameAddress(email->GetTo(), to))
            continue;
        const std::string from = email->GetFrom();
        const bool usable = IsUsableAddress(from);
        const std::int64_t senderId = usable ? m_stores.users.FindIdByEmail(from) : -1;
        const CUser* sender =
            senderId >= 0 ? m_stores.users.FindById(static_cast<std::uint32_t>(senderId)) : nullptr;
        // A sender whose profile is gone is shown by address, one without a
        // usable address as "Ukjent"; both with the unknown picture.
        const std::string name = sender != nullptr ? sender->GetName() : usable ? from : kUnknownSenderName;
        m_listMail->AddItem(static_cast<int>(email->GetId()), platform::FromCp1252(name),
                            platform::FromFilePath(PictureToShow(m_stores.session, sender)),
                            QString::fromLatin1(FormatMailDate(email->GetTime()).c_str()),
                            email->IsRead() ? QStringLiteral("Lest ") : QStringLiteral("0Ny! "));
    }
    Host().DisableNext(BackButton::Enable);
    update();
}

void CInboxScreen::OnSelChange()
{
    if (m_listMail->GetCurSel() < 0)
        Host().DisableNext();
    else
    {
        platform::Sound().Stop();
        Host().EnableNext(BackButton::Enable);
    }
}

int CInboxScreen::OnNext(bool forward)
{
    m_stores.session.SetSelected(false);
    if (!forward)
    {
        Host().EnableNext();
        return screens::Task;
    }
    const int row = m_listMail->GetCurSel();
    if (row < 0)
        return -1;
    CEmail* email =
        m_stores.mailbox.FindById(static_cast<std::uint32_t>(m_listMail->GetItemData(row)->m_nItemId));
    if (email == nullptr)
        return -1;
    m_stores.session.SetSelected(true);
    m_stores.session.SetCurrentEmail(email);
    return screens::Message;
}

void CInboxScreen::StopFetching()
{
    if (!m_thread.joinable())
        return;
    m_bStop = true;
    // The worker may be waiting for a message box on this thread: serve its
    // calls (which show nothing now) until it is through.
    while (!m_bEnded)
    {
        QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    m_thread.join();
    m_timer.stop();
    m_bWorking = false;
}

void CInboxScreen::JoinWorker()
{
    if (m_thread.joinable())
        m_thread.join();
}

void CInboxScreen::paintEvent(QPaintEvent*)
{
    if (m_listMail->isVisible())
    {
        PaintScreenBackground(*this, m_listMail);
        return;
    }
    PaintScreenBackground(*this, {});
    if (m_timer.isActive())
    {
        QPainter painter(this);
        painter.drawImage(QPoint(m_nEnvelopeX, kEnvelopeTop), m_dcEnvelope);
    }
}
