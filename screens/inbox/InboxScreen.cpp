#include "screens/inbox/InboxScreen.h"

#include "mail/MakeReceiveJob.h"
#include "model/MailAddress.h"
#include "model/PicturePath.h"
#include "model/Stores.h"
#include "model/ThrowAway.h"
#include "platform/Clock.h"
#include "platform/MessageBox.h"
#include "platform/gui/BitmapFile.h"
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
#include "widgets/ChoiceButton.h"
#include "widgets/DialogUnits.h"
#include "widgets/PageArrowPicture.h"
#include "widgets/PictureButton.h"
#include "widgets/PictureListBox.h"
#include "widgets/ScreenPainting.h"

#include <QDialog>
#include <QLabel>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <vector>

namespace
{

// How the list names the sender of an e-mail that came without a usable address.
constexpr const char* kUnknownSenderName = "Ukjent";
// The name under the pile of envelopes that lists all letters again.
constexpr const char* kAllLettersName = "Alle";

// Where the friends' pictures go, where the letters are listed, and the page
// buttons in a column right of the list, in pixels.
constexpr QRect kFriendsArea(10, 11, 322, 326);
constexpr int kFriendGap = 8;
// The most friends' pictures beside the pile: three by three in all, large
// enough for a child's hand.
constexpr std::size_t kMostFriendPictures = 8;
constexpr QRect kListRect(345, 11, 555, 447);
constexpr int kPageButtonLeft = 910;
constexpr int kPageButtonSize = 100;
// The bin, under the friends, beside the list: out of the way of a row.
constexpr QRect kBinRect(222, 347, 110, 100);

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

CChoiceButton* MakePageButton(QWidget* parent, const char* name, PageArrow arrow, int place)
{
    auto* button = new CChoiceButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    const int gaps = (kListRect.height() - 4 * kPageButtonSize) / 3;
    button->setGeometry(kPageButtonLeft, kListRect.top() + place * (kPageButtonSize + gaps), kPageButtonSize,
                        kPageButtonSize);
    button->SetPicture(PageArrowPicture(arrow, QSize(kPageButtonSize, kPageButtonSize)));
    button->hide();
    return button;
}

QImage PersonPicture(const CSession& session, const CUser* person)
{
    QImage picture;
    std::int32_t height = 0;
    std::int32_t width = 0;
    if (!platform::LoadBitmapFileOrUnknown(platform::FromFilePath(PictureToShow(session, person)), picture,
                                           height, width))
        return QImage();
    return picture;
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
    m_pGlobe = MakePicture(this, "globe", vimlo::res::kGlobe, DialogRect(91, 68, 163, 145));
    m_pLaptop = MakePicture(this, "laptop", vimlo::res::kLaptop, DialogRect(458, 68, 163, 145));

    // In the order it is filled: the letters' own dates, whatever was read.
    m_listMail = new CPictureListBox(false, this);
    m_listMail->setObjectName(QStringLiteral("mailList"));
    m_listMail->setGeometry(kListRect);
    // The page buttons move it: a desktop's thin bar is no use to a child's hand.
    m_listMail->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_listMail->hide();
    connect(m_listMail, &CPictureListBox::SelChange, this, &CInboxScreen::OnSelChange);
    connect(m_listMail->verticalScrollBar(), &QScrollBar::valueChanged, this,
            &CInboxScreen::UpdatePageButtons);
    connect(m_listMail->verticalScrollBar(), &QScrollBar::rangeChanged, this,
            &CInboxScreen::UpdatePageButtons);
    m_pBin = MakeBinButton(this, kBinRect);
    m_pBin->hide();
    connect(m_pBin, &QAbstractButton::clicked, this, &CInboxScreen::OnThrowAway);

    m_pFriends = new QWidget(this);
    m_pFriends->setObjectName(QStringLiteral("friends"));
    m_pFriends->setGeometry(kFriendsArea);
    m_pFriends->hide();
    m_pAllLetters = new CChoiceButton(m_pFriends);
    m_pAllLetters->setObjectName(QStringLiteral("allLetters"));
    m_pAllLetters->setCheckable(true);
    m_pAllLetters->SetPicture(platform::LoadResourceBitmap(vimlo::res::kInboxEnvelopes));
    m_pAllLetters->SetName(QString::fromLatin1(kAllLettersName));
    connect(m_pAllLetters, &QAbstractButton::clicked, this, [this] { ChooseFriend(std::nullopt); });

    m_pPageTop = MakePageButton(this, "pageTop", PageArrow::Top, 0);
    m_pPageUp = MakePageButton(this, "pageUp", PageArrow::Up, 1);
    m_pPageDown = MakePageButton(this, "pageDown", PageArrow::Down, 2);
    m_pPageBottom = MakePageButton(this, "pageBottom", PageArrow::Bottom, 3);
    connect(m_pPageTop, &QAbstractButton::clicked, this, [this] { ScrollBy(-m_listMail->GetCount()); });
    connect(m_pPageUp, &QAbstractButton::clicked, this, [this] { ScrollBy(-RowsPerPage()); });
    connect(m_pPageDown, &QAbstractButton::clicked, this, [this] { ScrollBy(RowsPerPage()); });
    connect(m_pPageBottom, &QAbstractButton::clicked, this, [this] { ScrollBy(m_listMail->GetCount()); });

    m_flight.SetPicture(platform::LoadResourceBitmap(vimlo::res::kEnvelope));
    m_flight.SetLanding([this] { return m_bDone; }, [this] { Finish(); });
}

CInboxScreen::~CInboxScreen()
{
    StopFetching();
}

void CInboxScreen::OnActivate(bool forward)
{
    // Back from a letter: the same list at the same place. Reached from the
    // task screen (or after a letter was thrown away): all letters, from the top.
    m_bRestore = !forward && m_place.has_value();
    if (m_bRestore)
        m_friendId = m_place->friendId;
    else
    {
        m_place.reset();
        m_friendId.reset();
    }
    // The program may end while a fetch runs: the worker must be done before
    // the stores are saved and freed.
    if (auto* dialog = qobject_cast<QDialog*>(window()))
        connect(dialog, &QDialog::finished, this, &CInboxScreen::StopFetching, Qt::UniqueConnection);

    Host().DisableNext(BackButton::Disable);
    m_listMail->ResetContent();
    m_rows.clear();
    m_pBin->hide();
    m_pFriends->hide();
    for (CChoiceButton* page : {m_pPageTop, m_pPageUp, m_pPageDown, m_pPageBottom})
        page->hide();
    m_bDone = false;
    m_bFetchFailed = false;
    m_flight.Reset();

    ReceiveJob job = MakeReceiveJob(m_stores, m_socketLimits);

    m_bStop = false;
    m_bWorking = true;
    // The previous fetch has already reported its end.
    m_worker.Start(std::move(job), [this](int code) { PostProgress(code); });

    m_listMail->hide();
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
    // The pile of envelopes is the first of the friends' pictures now, where
    // it was; a cloud when the mail could not be fetched.
    m_pAllLetters->SetPicture(platform::LoadResourceBitmap(m_bFetchFailed ? vimlo::res::kFetchFailed
                                                                          : vimlo::res::kInboxEnvelopes));
    m_pFriends->show();
    for (CChoiceButton* page : {m_pPageTop, m_pPageUp, m_pPageDown, m_pPageBottom})
        page->show();

    RebuildFriends();
    FillList();
    Host().DisableNext(BackButton::Enable);
    if (std::exchange(m_bRestore, false))
        RestorePlace();
    // The keys and the scan are on the letters, as before there were friends to choose.
    m_listMail->setFocus(Qt::OtherFocusReason);
    update();
}

void CInboxScreen::FillList()
{
    m_listMail->ResetContent();
    m_rows.clear();
    m_pBin->hide();
    const CUser* reader = m_stores.session.GetCurrentUser();
    if (reader == nullptr)
    {
        ShowNewRows();
        return;
    }
    if (const CUser* friendUser = ChosenFriend())
    {
        FillConversation(*reader, *friendUser);
        ShowNewRows();
        return;
    }
    m_rows = ReceivedLetters(m_stores.mailbox, *reader);
    std::vector<PictureRowText> rows;
    // Most letters come from a few senders: each one's name and picture are
    // looked up once, not once a letter.
    struct Sender
    {
        QString name;
        QString picture;
    };
    std::unordered_map<std::string, Sender> senders;
    for (const LetterRef& letter : m_rows)
    {
        const CEmail* email = letter.email;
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
    ShowNewRows();
}

void CInboxScreen::ShowNewRows()
{
    // Laid out now, not later: the page buttons follow the rows at once.
    m_listMail->doItemsLayout();
    UpdatePageButtons();
}

void CInboxScreen::FillConversation(const CUser& reader, const CUser& friendUser)
{
    m_rows = LettersWith(m_stores.mailbox, m_stores.sent, reader, friendUser);
    const QString readerName = platform::FromCp1252(reader.GetName());
    const QString readerPicture = platform::FromFilePath(PictureToShow(m_stores.session, &reader));
    const QString friendName = platform::FromCp1252(friendUser.GetName());
    const QString friendPicture = platform::FromFilePath(PictureToShow(m_stores.session, &friendUser));
    std::vector<PictureRowText> rows;
    std::vector<QStringList> symbolsOfRow;
    rows.reserve(m_rows.size());
    for (const LetterRef& letter : m_rows)
    {
        CEmail& email = *letter.email;
        // Read once, as the message screen reads them: the symbols stay with the letter.
        if (email.GetSymbolCount() == 0)
            email.DecodeSymbolsIn(LineLanguage(m_stores.users, email, letter.sent, reader),
                                  m_stores.languages, m_stores.symbols);
        QStringList symbols;
        for (int i = 0; i < email.GetSymbolCount(); ++i)
            if (const CSymbol* symbol = m_stores.symbols.FindById(email.GetSymbolAt(i)))
                symbols << platform::FromFilePath(symbol->GetPath());
        symbolsOfRow.push_back(std::move(symbols));
        // The reader's own letters carry no state: she wrote them.
        const QString status = letter.sent      ? QString()
                               : email.IsRead() ? QStringLiteral("Lest ")
                                                : QStringLiteral("0Ny! ");
        rows.push_back({static_cast<int>(email.GetId()), letter.sent ? readerName : friendName,
                        letter.sent ? readerPicture : friendPicture,
                        QString::fromLatin1(FormatMailDate(email.GetTime()).c_str()), status});
    }
    m_listMail->AddItems(std::move(rows));
    for (std::size_t row = 0; row < m_rows.size(); ++row)
        m_listMail->SetLetterLook(static_cast<int>(row), std::move(symbolsOfRow[row]), m_rows[row].sent);
}

void CInboxScreen::RebuildFriends()
{
    for (CChoiceButton* button : m_friendButtons)
        delete button;
    m_friendButtons.clear();
    const CUser* reader = m_stores.session.GetCurrentUser();
    // The friends she has letters with, the latest first: a class of friends
    // would make pictures too small for a child, and an empty conversation
    // shows nothing. The others' letters are all under the pile.
    const std::vector<std::uint32_t> friends =
        reader == nullptr ? std::vector<std::uint32_t>()
                          : FriendsWithLetters(m_stores.mailbox, m_stores.sent, m_stores.users, *reader,
                                               kMostFriendPictures);
    for (const std::uint32_t friendId : friends)
    {
        const CUser* profile = m_stores.users.FindById(friendId);
        if (profile == nullptr)
            continue;
        auto* button = new CChoiceButton(m_pFriends);
        button->setObjectName(QStringLiteral("friendButton"));
        button->setCheckable(true);
        button->SetPicture(PersonPicture(m_stores.session, profile));
        button->SetName(platform::FromCp1252(profile->GetName()));
        const std::uint32_t id = profile->GetId();
        connect(button, &QAbstractButton::clicked, this, [this, id] { ChooseFriend(id); });
        button->setProperty("friendId", static_cast<uint>(id));
        m_friendButtons.push_back(button);
    }
    // All the pictures in a square grid that fills the place, the pile first.
    const int count = static_cast<int>(m_friendButtons.size()) + 1;
    const int columns = std::max(1, static_cast<int>(std::ceil(std::sqrt(static_cast<double>(count)))));
    const int lines = (count + columns - 1) / columns;
    const int width = (kFriendsArea.width() - (columns - 1) * kFriendGap) / columns;
    const int height = std::min(width + CChoiceButton::kNameHeight,
                                (kFriendsArea.height() - (lines - 1) * kFriendGap) / lines);
    for (int i = 0; i < count; ++i)
    {
        CChoiceButton* button = i == 0 ? m_pAllLetters : m_friendButtons[static_cast<std::size_t>(i - 1)];
        button->setGeometry((i % columns) * (width + kFriendGap), (i / columns) * (height + kFriendGap),
                            width, height);
        button->show();
    }
    // A friend no longer among them lists all letters.
    if (ChosenFriend() == nullptr)
        m_friendId.reset();
    m_pAllLetters->setChecked(!m_friendId);
    for (CChoiceButton* button : m_friendButtons)
        button->setChecked(m_friendId && button->property("friendId").toUInt() == *m_friendId);
}

const CUser* CInboxScreen::ChosenFriend() const
{
    const CUser* reader = m_stores.session.GetCurrentUser();
    if (!m_friendId || reader == nullptr || !reader->IsFriend(*m_friendId))
        return nullptr;
    return m_stores.users.FindById(*m_friendId);
}

void CInboxScreen::ChooseFriend(std::optional<std::uint32_t> friendId)
{
    m_friendId = friendId;
    m_pAllLetters->setChecked(!m_friendId);
    for (CChoiceButton* button : m_friendButtons)
        button->setChecked(m_friendId && button->property("friendId").toUInt() == *m_friendId);
    FillList();
    m_listMail->scrollToTop();
    // Nothing is chosen in the new list.
    Host().DisableNext(BackButton::Enable);
    // The friend's name, in the reader's language, as on the recipient screen.
    const CUser* reader = m_stores.session.GetCurrentUser();
    const CUser* chosen = ChosenFriend();
    platform::Sound().Stop();
    if (reader != nullptr && chosen != nullptr)
        platform::SayWords({chosen->GetName()}, reader->GetLanguage());
    update();
}

int CInboxScreen::RowsPerPage() const
{
    return std::max(1, m_listMail->viewport()->height() / CPictureListBox::kRowHeight);
}

void CInboxScreen::ScrollBy(int rows)
{
    QScrollBar* bar = m_listMail->verticalScrollBar();
    // The list scrolls by whole rows: the bar counts rows.
    bar->setValue(std::clamp(bar->value() + rows, bar->minimum(), bar->maximum()));
}

void CInboxScreen::UpdatePageButtons()
{
    const QScrollBar* bar = m_listMail->verticalScrollBar();
    m_pPageTop->setEnabled(bar->value() > bar->minimum());
    m_pPageUp->setEnabled(bar->value() > bar->minimum());
    m_pPageDown->setEnabled(bar->value() < bar->maximum());
    m_pPageBottom->setEnabled(bar->value() < bar->maximum());
}

CInboxScreen::LetterKey CInboxScreen::KeyOf(const LetterRef& letter)
{
    return {letter.email->GetId(), letter.sent};
}

int CInboxScreen::RowOf(const LetterKey& letter) const
{
    for (std::size_t row = 0; row < m_rows.size(); ++row)
        if (m_rows[row].sent == letter.sent && m_rows[row].email->GetId() == letter.id)
            return static_cast<int>(row);
    return -1;
}

void CInboxScreen::KeepPlace()
{
    const int top = m_listMail->verticalScrollBar()->value();
    if (top < 0 || static_cast<std::size_t>(top) >= m_rows.size())
    {
        m_place.reset();
        return;
    }
    m_place = Place{m_friendId, KeyOf(m_rows[static_cast<std::size_t>(top)])};
}

void CInboxScreen::RestorePlace()
{
    const Place place = *m_place;
    m_place.reset();
    // The rows she saw stay where they were, also when letters came since
    // (they are above). Nothing is chosen, as after every fetch.
    m_listMail->doItemsLayout();
    const int top = RowOf(place.top);
    if (top >= 0)
        m_listMail->verticalScrollBar()->setValue(top);
    UpdatePageButtons();
}

void CInboxScreen::OnThrowAway()
{
    const int row = m_listMail->GetCurSel();
    if (row < 0 || static_cast<std::size_t>(row) >= m_rows.size() ||
        m_rows[static_cast<std::size_t>(row)].sent)
        return;
    const std::vector<std::string> errors =
        ThrowAway(m_stores, m_rows[static_cast<std::size_t>(row)].email->GetId());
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
    // Only a letter she got can be thrown away; her own are her record of what she sent.
    const int row = m_listMail->GetCurSel();
    m_pBin->setVisible(row >= 0 && static_cast<std::size_t>(row) < m_rows.size() &&
                       !m_rows[static_cast<std::size_t>(row)].sent);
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
    // Whose letters, then where in the list, then which letter, which Next
    // follows. The keys and the scan start on the list once it shows (Finish).
    QList<QWidget*> order{m_pAllLetters};
    for (CChoiceButton* button : m_friendButtons)
        order << button;
    order << m_pPageTop << m_pPageUp << m_pPageDown << m_pPageBottom << m_listMail;
    return order;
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
        m_place.reset();
        Host().EnableNext();
        return screens::Task;
    }
    const int row = m_listMail->GetCurSel();
    if (row < 0 || static_cast<std::size_t>(row) >= m_rows.size())
        return kStay;
    KeepPlace();
    m_stores.session.SetCurrentEmail(m_rows[static_cast<std::size_t>(row)].email);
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
