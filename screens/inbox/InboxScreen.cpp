#include "screens/inbox/InboxScreen.h"

#include "mail/MakeReceiveJob.h"
#include "model/MailAddress.h"
#include "model/PicturePath.h"
#include "model/Stores.h"
#include "model/ThrowAway.h"
#include "platform/Clock.h"
#include "platform/MessageBox.h"
#include "platform/gui/ResourceBitmap.h"
#include "platform/gui/Sound.h"
#include "platform/gui/Speech.h"
#include "platform/gui/Text.h"
#include "platform/settings/HeldMailSetting.h"
#include "platform/settings/MailAccountSettings.h"
#include "resources/ResourceIds.h"
#include "screens/ScreenIndex.h"
#include "screens/inbox/BinButton.h"
#include "screens/inbox/FetchFailures.h"
#include "screens/inbox/MailDate.h"
#include "widgets/DialogUnits.h"
#include "widgets/PictureButton.h"
#include "widgets/PictureListBox.h"
#include "widgets/ScreenPainting.h"

#include <QDialog>
#include <QLabel>
#include <QPainter>

#include <algorithm>
#include <unordered_map>
#include <vector>

namespace
{

// How the list names the sender of an e-mail that came without a usable address.
constexpr const char* kUnknownSenderName = "Ukjent";

int g_nAnimationInterval = CInboxScreen::kAnimationInterval;

// The envelope's row and the stretch it travels, in pixels.
constexpr int kEnvelopeTop = 200;
constexpr int kEnvelopeStart = 380;
constexpr int kEnvelopeEnd = 600;

std::chrono::milliseconds AnimationInterval()
{
    return std::chrono::milliseconds(g_nAnimationInterval);
}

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
    : CScreen(host, parent), m_stores(stores), m_flight(*this, kEnvelopeStart, kEnvelopeEnd, kEnvelopeTop),
      m_worker(stores)
{
    setObjectName(QStringLiteral("inboxScreen"));
    resize(DialogX(682), DialogY(318));
    m_pPile = MakePicture(this, "envelopePile", vimlo::res::kInboxEnvelopes, DialogRect(7, 16, 331, 270));
    m_pGlobe = MakePicture(this, "globe", vimlo::res::kGlobe, DialogRect(91, 68, 163, 145));
    m_pLaptop = MakePicture(this, "laptop", vimlo::res::kLaptop, DialogRect(458, 68, 163, 145));
    m_pPile->hide();
    // In the pile's place when the mail could not be fetched: the child's
    // own letters are listed all the same, and the adult has the words.
    m_pFetchFailed = MakePicture(this, "fetchFailed", vimlo::res::kFetchFailed, DialogRect(7, 16, 331, 270));
    m_pFetchFailed->hide();

    m_listMail = new CPictureListBox(true, this);
    m_listMail->setObjectName(QStringLiteral("mailList"));
    m_listMail->setGeometry(DialogRect(364, 7, 311, 275));
    m_listMail->hide();
    connect(m_listMail, &CPictureListBox::SelChange, this, &CInboxScreen::OnSelChange);
    // Below the pile, beside the list: out of the way of a row.
    m_pBin = MakeBinButton(this, QRect(DialogX(364) - 120, DialogY(282) - 100, 110, 100));
    m_pBin->hide();
    connect(m_pBin, &QAbstractButton::clicked, this, &CInboxScreen::OnThrowAway);

    m_flight.SetPicture(platform::LoadResourceBitmap(vimlo::res::kEnvelope));
    m_flight.SetLanding([this] { return m_bDone; }, [this] { Finish(); });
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
    m_pBin->hide();
    m_bDone = false;
    m_bFetchFailed = false;
    m_flight.Reset();

    ReceiveJob job = MakeReceiveJob(m_stores, m_socketLimits);

    m_bStop = false;
    m_bWorking = true;
    // The previous fetch has already reported its end.
    m_worker.Start(std::move(job), [this](int code) { PostProgress(code); });

    m_listMail->hide();
    m_pPile->hide();
    m_pFetchFailed->hide();
    m_pGlobe->show();
    m_pLaptop->show();
    update();
}

void CInboxScreen::OnProgress(int code)
{
    if (m_bStop)
        return;
    m_listMail->ResetContent();
    switch (code)
    {
    case ReceiveStarted:
        m_flight.Fly(AnimationInterval());
        break;
    case ReceiveConnected:
        platform::PlaySoundFile(platform::FromFilePath(m_stores.session.GetShippedFolder()) +
                                QStringLiteral("Sounds/get.wav"));
        break;
    case ReceiveFetched:
        m_worker.HandOver();
        break;
    case ReceiveFinished:
        // The worker is through with the server. Its boxes come now, with the
        // envelope going on under them; then it finishes its pass, also when
        // the fetch ended before it set off. A fetch that failed is shown at
        // once: the envelope did not come.
        ShowBoxes();
        if (m_bStop)
            return;
        m_bDone = true;
        m_bWorking = false;
        if (m_bFetchFailed)
            Finish();
        else
            m_flight.Fly(AnimationInterval());
        break;
    default:
        break;
    }
}

void CInboxScreen::ShowBoxes()
{
    std::vector<std::string> boxes = m_worker.Finish();
    const std::optional<ReceivedMail>& mail = m_worker.Mail();
    if (!mail)
        return;
    // The server's failures come first among the boxes; they are the
    // adult's, with their advice, and the child sees the picture instead.
    m_bFetchFailed = TellFetchFailures(m_stores, mail->failures, m_worker.Job().server,
                                       static_cast<std::uint32_t>(platform::Now()));
    boxes.erase(boxes.begin(),
                boxes.begin() + static_cast<std::ptrdiff_t>(std::min(mail->failures.size(), boxes.size())));
    for (const std::string& text : boxes)
    {
        if (!m_bStop)
            platform::ShowMessage(text);
    }
}

void CInboxScreen::Finish()
{
    m_flight.Stop();
    m_worker.Finish();
    m_pGlobe->hide();
    m_pLaptop->hide();
    m_listMail->show();
    m_pPile->setVisible(!m_bFetchFailed);
    m_pFetchFailed->setVisible(m_bFetchFailed);

    FillList();
    Host().DisableNext(BackButton::Enable);
    update();
}

void CInboxScreen::FillList()
{
    m_listMail->ResetContent();
    m_pBin->hide();
    const CUser* reader = m_stores.session.GetCurrentUser();
    const std::string to = reader != nullptr ? reader->GetEmail() : std::string();
    // The reader's letters, the last written first; the list then puts the
    // new ones before the read ones and keeps this order within each.
    std::vector<const CEmail*> letters;
    for (int i = 0; i < m_stores.mailbox.GetCount(); ++i)
    {
        const CEmail* email = m_stores.mailbox.GetAt(i);
        if (reader != nullptr && SameAddress(email->GetTo(), to))
            letters.push_back(email);
    }
    std::stable_sort(letters.begin(), letters.end(),
                     [](const CEmail* a, const CEmail* b) { return a->GetTime() > b->GetTime(); });
    std::vector<PictureRowText> rows;
    // Most letters come from a few senders: each one's name and picture are
    // looked up once, not once a letter.
    struct Sender
    {
        QString name;
        QString picture;
    };
    std::unordered_map<std::string, Sender> senders;
    for (const CEmail* email : letters)
    {
        const std::string from = email->GetFrom();
        auto [known, isNew] = senders.try_emplace(from);
        if (isNew)
        {
            const bool usable = IsUsableAddress(from);
            const std::int64_t senderId = usable ? m_stores.users.FindIdByEmail(from) : -1;
            const CUser* sender =
                senderId >= 0 ? m_stores.users.FindById(static_cast<std::uint32_t>(senderId)) : nullptr;
            // A sender whose profile is gone is shown by address, one without a
            // usable address as "Ukjent"; both with the unknown picture.
            const std::string name = sender != nullptr ? sender->GetName()
                                     : usable          ? from
                                                       : kUnknownSenderName;
            known->second = {platform::FromCp1252(name),
                             platform::FromFilePath(PictureToShow(m_stores.session, sender))};
        }
        rows.push_back({static_cast<int>(email->GetId()), known->second.name, known->second.picture,
                        QString::fromLatin1(FormatMailDate(email->GetTime()).c_str()),
                        email->IsRead() ? QStringLiteral("Lest ") : QStringLiteral("0Ny! ")});
    }
    m_listMail->AddItems(std::move(rows));
}

void CInboxScreen::OnThrowAway()
{
    const PictureItem* row = m_listMail->GetItemData(m_listMail->GetCurSel());
    if (row == nullptr)
        return;
    const std::vector<std::string> errors = ThrowAway(m_stores, static_cast<std::uint32_t>(row->m_nItemId));
    for (const std::string& error : errors)
        platform::ShowMessage(error);
    if (errors.empty())
        PlayThrowAwaySound(m_stores.session);
    FillList();
    // Nothing is chosen any more.
    Host().DisableNext(BackButton::Enable);
    update();
}

void CInboxScreen::OnSelChange()
{
    m_pBin->setVisible(m_listMail->GetCurSel() >= 0);
    if (m_listMail->GetCurSel() < 0)
        Host().DisableNext();
    else
    {
        platform::Sound().Stop();
        Host().EnableNext(BackButton::Enable);
    }
}

QList<QWidget*> CInboxScreen::KeyboardOrder() const
{
    // The bin is for the pointer here: after a letter is picked the keys and
    // the scan go on to Next, as they always did, and a second press of the
    // switch must not throw the letter away. The message screen offers it.
    return {m_listMail};
}

bool CInboxScreen::SayItem(QWidget* group, int item)
{
    // The sender's name (or address), in the reader's language.
    const PictureItem* row = group == m_listMail ? m_listMail->GetItemData(item) : nullptr;
    const CUser* reader = m_stores.session.GetCurrentUser();
    if (row == nullptr || reader == nullptr)
        return false;
    platform::SayWords({platform::ToCp1252(row->m_strText)}, reader->GetLanguage());
    return true;
}

int CInboxScreen::OnNext(bool forward)
{
    if (!forward)
    {
        Host().EnableNext();
        return screens::Task;
    }
    const int row = m_listMail->GetCurSel();
    if (row < 0)
        return kStay;
    CEmail* email =
        m_stores.mailbox.FindById(static_cast<std::uint32_t>(m_listMail->GetItemData(row)->m_nItemId));
    if (email == nullptr)
        return kStay;
    m_stores.session.SetCurrentEmail(email);
    return screens::Message;
}

void CInboxScreen::StopFetching()
{
    // The worker may be through already; its boxes or the envelope may still be on their way.
    m_bStop = true;
    m_worker.Stop();
    m_flight.Stop();
    m_bWorking = false;
}

void CInboxScreen::paintEvent(QPaintEvent*)
{
    if (m_listMail->isVisible())
    {
        PaintScreenBackground(*this, m_listMail);
        return;
    }
    PaintScreenBackground(*this, {});
    if (m_flight.IsFlying())
    {
        QPainter painter(this);
        m_flight.Paint(painter);
    }
}
