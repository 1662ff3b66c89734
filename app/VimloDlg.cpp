#include "app/VimloDlg.h"

#include "app/SchoolDefaults.h"
#include "app/SharedClassList.h"
#include "app/SplashWnd.h"
#include "app/StepHeader.h"
#include "model/OwnSymbols.h"
#include "model/Stores.h"
#include "platform/Clock.h"
#include "platform/MessageBox.h"
#include "platform/gui/Sound.h"
#include "platform/gui/Text.h"
#include "resources/ResourceIds.h"
#include "screens/ScreenIndex.h"
#include "screens/start/StartScreen.h"
#include "widgets/Colours.h"
#include "widgets/DialogUnits.h"
#include "widgets/FocusRing.h"
#include "widgets/PictureButton.h"
#include "widgets/Scanner.h"

#include <QCloseEvent>
#include <QIcon>
#include <QImageReader>
#include <QKeyEvent>
#include <QPainter>
#include <QTimer>

#include <algorithm>
#include <functional>
#include <utility>

namespace
{

// The fixed layout: the screens are 682 dialog units (1023 pixels) wide and
// reach 260 + 514 pixels down; on a larger window the layout stays at its
// size, centred across.
constexpr int kStageWidth = 1023;
constexpr int kStageHeight = 775;
constexpr int kScreenTop = 260;
// The white header band is as high as on a full 1024 x 768 screen (client
// height 770, less the 605 pixels of blue below it).
constexpr int kWhiteBandBottom = 165;
constexpr int kLargestWindowIcon = 64;

// The window's own icon (title bar, task switcher) in the small sizes a
// window manager shows; the launcher's large sizes are not read. Read as PNG
// outright: guessing the format would load every image plugin.
QIcon ProgramWindowIcon()
{
    QIcon icon;
    for (const auto& picture : vimlo::res::kIcons)
    {
        if (picture.id != vimlo::res::kProgramIcon || picture.width > kLargestWindowIcon)
            continue;
        QImageReader reader(
            QString::fromLatin1(picture.path.data(), static_cast<qsizetype>(picture.path.size())), "png");
        reader.setAutoDetectImageFormat(false);
        if (const QImage image = reader.read(); !image.isNull())
            icon.addPixmap(QPixmap::fromImage(image));
    }
    return icon;
}

} // namespace

CVimloDlg::CVimloDlg(CStores& stores, ScreenFactory factory, QWidget* parent)
    : QDialog(parent, Qt::Window | Qt::FramelessWindowHint), m_stores(stores),
      m_access(platform::LoadAccessSettings(platform::AccessSettingsReadPath())),
      m_factory(std::move(factory))
{
    setWindowTitle(QStringLiteral("Vimlo"));
    // The icon is read once the window is on its way to the screen: the window
    // manager takes it whenever it comes, and reading it first held up the
    // first paint.
    QTimer::singleShot(0, this, [this] { setWindowIcon(ProgramWindowIcon()); });
    m_pStage = new QWidget(this);
    m_pStage->setObjectName(QStringLiteral("stage"));
    m_pStage->resize(kStageWidth, kStageHeight);
    m_pBack = new CPictureButton(m_pStage);
    m_pBack->setObjectName(QStringLiteral("back"));
    m_pBack->setGeometry(DialogRect(4, 112, 86, 40));
    m_pNext = new CPictureButton(m_pStage);
    m_pNext->setObjectName(QStringLiteral("next"));
    m_pNext->setGeometry(DialogRect(586, 112, 86, 40));
    m_pHeader = std::make_unique<CStepHeader>(m_pStage);
    m_pFocusRing = new CFocusRing(this);
    CScanner::Hooks scanning;
    // A switch pressed a moment late must not leave the child's world: the
    // adult's buttons are for the pointer and the keys.
    scanning.groups = [this] { return KeyboardChain(false); };
    scanning.say = [this](QWidget* group, int item)
    {
        CScreen* screen = m_apScreens[static_cast<std::size_t>(m_nCurrent)];
        return screen != nullptr && screen->SayItem(group, item);
    };
    scanning.tick = [this]
    {
        platform::PlaySoundFile(platform::FromFilePath(m_stores.session.GetShippedFolder()) +
                                QStringLiteral("Sounds/tick.wav"));
    };
    m_pScanner = new CScanner(this, *m_pFocusRing, m_access, std::move(scanning));
    connect(m_pBack, &QAbstractButton::clicked, this, &CVimloDlg::OnBack);
    connect(m_pNext, &QAbstractButton::clicked, this, &CVimloDlg::OnNext);
    resize(kStageWidth, kStageHeight);
}

CVimloDlg::~CVimloDlg() = default;

void CVimloDlg::OnInitDialog(const QString& programFolder, CSplashWnd* splash,
                             const std::function<void()>& fontsReady)
{
    // The splash stays above every window: a message of the start-up would
    // open under it, out of sight. The first message closes it.
    struct SplashClosedBeforeMessages
    {
        platform::MessageHandler previous;
        explicit SplashClosedBeforeMessages(CSplashWnd* splash)
        {
            previous = platform::SetMessageHandler(
                [this, splash](const std::string& text)
                {
                    if (splash != nullptr)
                        splash->Close();
                    if (previous)
                        previous(text);
                    else
                        platform::PrintMessage(text);
                });
        }
        ~SplashClosedBeforeMessages() { platform::SetMessageHandler(previous); }
    } guard(splash);

    m_stores.session.SetFolder(platform::ToFilePath(programFolder));
    LoadStores();
    if (fontsReady)
        fontsReady();
    CreateScreens();
    if (splash != nullptr)
        splash->Close();
}

namespace
{

// Runs `work` once, soon after the first paint of the window it watches has
// reached the screen.
class CAfterFirstPaint : public QObject
{
  public:
    CAfterFirstPaint(QWidget* window, std::function<void()> work) : QObject(window), m_work(std::move(work))
    {
        window->installEventFilter(this);
    }

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && m_work)
        {
            watched->removeEventFilter(this);
            // Two turns of the event loop later: what else waits for this paint
            // (the window manager, the input already queued) goes first.
            QTimer::singleShot(0, this,
                               [this] { QTimer::singleShot(0, this, std::exchange(m_work, nullptr)); });
        }
        return QObject::eventFilter(watched, event);
    }

  private:
    std::function<void()> m_work;
};

} // namespace

void CVimloDlg::LoadStores()
{
    // Each store is loaded even when an earlier one failed; what could be read stays.
    const auto load = [](const auto& loadStore)
    {
        try
        {
            loadStore();
        }
        catch (const std::exception& error)
        {
            platform::ShowMessage("Beklager, men en fil kunne ikke leses:\n\n" + std::string(error.what()));
        }
    };
    load([this] { m_stores.users.Load(); });
    load([this] { m_stores.held.Load(); });
    load([this] { m_stores.bin.Load(); });
    load([this] { m_stores.outbox.Load(); });
    load([this] { m_stores.sent.Load(); });
    load([this] { m_stores.parentCopies.Load(); });
    load([this] { m_stores.adultMessages.Load(); });
    load([this] { m_stores.session.Load(); });
    load(
        [this]
        {
            app::ApplySchoolDefaults(m_stores, platform::LoadSchoolSettings(),
                                     static_cast<std::uint32_t>(platform::Now()));
        });
    for (const std::string& warning : m_stores.users.GetLoadWarnings())
        platform::ShowMessage(warning);
    // A lost or damaged configuration must not hand out ids already in use.
    load(
        [this]
        {
            m_stores.session.KeepIdsAbove(std::max(
                {m_stores.users.GetLargestId(), m_stores.held.GetLargestId(), m_stores.bin.GetLargestId()}));
        });
    // The start screen shows neither mail nor words: the mailbox and the
    // language tables are read once it has been painted, or sooner when
    // something asks for them.
    m_stores.mailbox.SetPendingLoad(
        [this, load]
        {
            load([this] { m_stores.mailbox.Load(); });
            load(
                [this]
                {
                    // Let through before the program ended, but not yet taken out.
                    if (m_stores.held.DropFiled(m_stores.mailbox))
                        m_stores.held.Save();
                });
            load(
                [this]
                {
                    // Found in the mailbox as well: the program ended between the
                    // two saves of a throw or a restore, and the mailbox keeps it.
                    if (m_stores.bin.DropFiled(m_stores.mailbox))
                        m_stores.bin.Save();
                });
            load([this] { m_stores.session.KeepIdsAbove(m_stores.mailbox.GetLargestId()); });
        });
    m_stores.languages.SetPendingLoad(
        [this]
        {
            // The language list says what went wrong; the adult is told here.
            for (const std::string& problem :
                 m_stores.languages.FindLanguages(m_stores.session.GetShippedFolder() + "Languages"))
                platform::ShowMessage(problem);
            for (const std::string& problem : m_stores.languages.LoadWords())
                platform::ShowMessage(problem);
            // The words of the family's own symbols, after the shipped ones.
            COwnSymbols own(m_stores.session.GetFolder());
            own.Load();
            AddOwnWords(own, m_stores.languages);
        });
    new CAfterFirstPaint(this,
                         [this]
                         {
                             m_stores.mailbox.FinishPendingLoad();
                             m_stores.languages.FinishPendingLoad();
                             ReadTheSharedClassList();
                         });
}

void CVimloDlg::ReadTheSharedClassList()
{
    const app::SharedListResult read = app::ReadSharedClassList(m_stores, platform::LoadSchoolSettings(),
                                                                static_cast<std::uint32_t>(platform::Now()));
    if (m_nCurrent == screens::Start && read.usersChanged)
    {
        if (auto* start = static_cast<CStartScreen*>(GetScreen(screens::Start)))
            start->FillList();
    }
    const bool told =
        read.outcome != app::SharedListOutcome::None && read.outcome != app::SharedListOutcome::Unchanged;
    if (auto* start = static_cast<CStartScreen*>(GetScreen(screens::Start)); start != nullptr && told)
        start->RefreshNotice();
}

void CVimloDlg::CreateScreens()
{
    // Only the first screen is made now: the others are made when first needed.
    m_bScreensMade = true;
    MakeScreen(Start);
    m_nCurrent = Start;
    m_bReadingPath = false;
    ShowHeader();
    m_pNext->SetTooltip(QStringLiteral("Neste side"));
    using namespace vimlo::res;
    m_pNext->SetImages(kNextNormal, kNextPressed, kNextPressed, kNextDisabled, 0, 0, false, 0);
    m_pBack->SetImages(kBackNormal, 0, 0, kBackDisabled, 0, 0, false, 0);
    // The start screen sets the buttons itself when it is first painted.
    m_apScreens[Start]->show();
    FocusScreen();
}

CScreen* CVimloDlg::MakeScreen(int index)
{
    CScreen* screen = m_factory(index, *this, m_pStage);
    connect(screen, &CScreen::MoveOnWanted, this, &CVimloDlg::OnNext);
    screen->hide();
    screen->move(0, kScreenTop);
    m_apScreens.at(static_cast<std::size_t>(index)) = screen;
    return screen;
}

CScreen* CVimloDlg::GetScreen(int index)
{
    CScreen* screen = m_apScreens.at(static_cast<std::size_t>(index));
    if (screen == nullptr && m_bScreensMade)
        screen = MakeScreen(index);
    return screen;
}

void CVimloDlg::PlayPageTurn()
{
    platform::PlaySoundFile(platform::FromFilePath(m_stores.session.GetShippedFolder()) +
                            QStringLiteral("Sounds/next.wav"));
}

void CVimloDlg::ShowHeader()
{
    m_pHeader->Show(m_nCurrent, m_bReadingPath);
}

void CVimloDlg::OnNext()
{
    const int next = m_apScreens[static_cast<std::size_t>(m_nCurrent)]->OnNext(true);
    if (next == CScreen::kStay || next < 0 || next >= ScreenCount)
        return;
    PlayPageTurn();
    if (next == Inbox)
    {
        m_bReadingPath = true;
        // The fetch reads the symbol library on its own thread.
        m_stores.symbols.FinishPendingLoad();
        m_stores.mailbox.FinishPendingLoad();
        m_stores.languages.FinishPendingLoad();
    }
    if (next == Recipient)
        m_bReadingPath = false;
    if (next == Compose)
    {
        // A letter answered from the message screen is written on the writing
        // path; Back from its compose screen returns to the letter.
        m_bAnswering = m_nCurrent == Message;
        m_bReadingPath = false;
    }
    m_apScreens[static_cast<std::size_t>(m_nCurrent)]->hide();
    m_nCurrent = next;
    ShowHeader();
    CScreen* entered = GetScreen(m_nCurrent);
    emit Entering(m_nCurrent);
    entered->OnActivate(true);
    entered->show();
    FocusScreen();
}

void CVimloDlg::OnBack()
{
    if (m_nCurrent == Start)
        return;
    PlayPageTurn();
    CScreen* leaving = m_apScreens[static_cast<std::size_t>(m_nCurrent)];
    leaving->hide();
    int previous = leaving->OnNext(false);
    if (m_nCurrent == Compose && m_bAnswering)
    {
        // The child changed her mind about answering: back to the letter, not
        // to a choice of friend she never made.
        previous = Message;
        m_bAnswering = false;
        m_bReadingPath = true;
    }
    if (previous < 0 || previous >= ScreenCount)
    {
        leaving->show(); // no screen answers so; stay rather than lose the window
        return;
    }
    m_nCurrent = previous;
    if (m_nCurrent == Task)
        m_bReadingPath = false;
    ShowHeader();
    CScreen* entered = GetScreen(m_nCurrent);
    emit Entering(m_nCurrent);
    entered->OnActivate(false);
    entered->show();
    FocusScreen();
}

void CVimloDlg::EnableNext(BackButton back)
{
    m_pNext->setEnabled(true);
    SetBack(back);
    KeepFocus();
}

void CVimloDlg::DisableNext(BackButton back)
{
    m_pNext->setEnabled(false);
    SetBack(back);
    KeepFocus();
}

void CVimloDlg::SetBack(BackButton back)
{
    if (back != BackButton::Keep)
        m_pBack->setEnabled(back == BackButton::Enable);
}

void CVimloDlg::Quit()
{
    m_bQuitting = true;
    done(QDialog::Accepted);
}

void CVimloDlg::closeEvent(QCloseEvent* event)
{
    // Only the quit command ends the program; the window's close command does nothing.
    if (!m_bQuitting)
        event->ignore();
}

void CVimloDlg::keyPressEvent(QKeyEvent* event)
{
    // A dialog would press its default button on Enter and close on Escape.
    switch (event->key())
    {
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Escape:
        event->accept();
        return;
    default:
        QDialog::keyPressEvent(event);
    }
}

QList<QWidget*> CVimloDlg::KeyboardChain(bool adultButtons) const
{
    const CScreen* screen = m_apScreens[static_cast<std::size_t>(m_nCurrent)];
    QList<QWidget*> all;
    if (screen != nullptr)
        all << screen->KeyboardOrder();
    all << m_pNext << m_pBack;
    if (screen != nullptr && adultButtons)
        all << screen->KeyboardOrderAfterButtons();
    QList<QWidget*> chain;
    for (QWidget* widget : all)
    {
        if (widget->isVisible() && widget->isEnabled())
            chain << widget;
    }
    return chain;
}

bool CVimloDlg::focusNextPrevChild(bool next)
{
    const QList<QWidget*> chain = KeyboardChain();
    if (chain.isEmpty())
        return false;
    const qsizetype at = chain.indexOf(focusWidget());
    const qsizetype count = chain.size();
    const qsizetype to = at < 0 ? (next ? 0 : count - 1) : (at + (next ? 1 : count - 1)) % count;
    chain[to]->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}

void CVimloDlg::FocusScreen()
{
    const QList<QWidget*> chain = KeyboardChain();
    if (!chain.isEmpty())
        chain.front()->setFocus(Qt::OtherFocusReason);
    m_pScanner->Restart();
}

void CVimloDlg::KeepFocus()
{
    // The keys lose their place when what had it goes away (the buttons
    // while a screen works, a list until its mail is fetched): they start
    // again on what the screen now has, or on Next or Back.
    const QWidget* focus = focusWidget();
    if (focus == nullptr || !focus->isVisible() || !focus->isEnabled())
        FocusScreen();
}

void CVimloDlg::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    m_pStage->move(std::max(0, (width() - kStageWidth) / 2), 0);
}

void CVimloDlg::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(0, 0, width(), kWhiteBandBottom, Qt::white);
    painter.fillRect(0, kWhiteBandBottom, width(), 4, kFrameBlue);
    painter.fillRect(0, kWhiteBandBottom + 4, width(), height() - kWhiteBandBottom - 4, kScreenBlue);
}
