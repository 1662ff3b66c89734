#include "screens/compose/ComposeScreen.h"

#include "model/EncodeSymbolLine.h"
#include "model/Stores.h"
#include "platform/MessageBox.h"
#include "platform/gui/Speech.h"
#include "platform/gui/Text.h"
#include "platform/settings/AccessSettings.h"
#include "platform/settings/WordsUnderPictures.h"
#include "screens/ScreenIndex.h"
#include "screens/compose/CoreWords.h"
#include "screens/compose/CoreWordsPicture.h"
#include "screens/compose/SymbolItemDelegate.h"
#include "widgets/ChoiceButton.h"
#include "widgets/Colours.h"
#include "widgets/DialogUnits.h"
#include "widgets/PageArrowPicture.h"
#include "widgets/ScreenPainting.h"

#include <QKeyEvent>
#include <QPainter>

namespace
{

// The category icons are shown smaller than the symbols, so that all eight
// fit in the list without scrolling, with the core words' button below them.
constexpr int kCategoryIconSize = 46;
constexpr int kCategoryCell = 50;
constexpr int kCategoryListHeight = 420;
constexpr int kCoreWordsGap = 10;

// The page arrows stand at the two ends of the symbol row, as tall as it.
constexpr int kPageArrowWidth = 60;
constexpr int kPageArrowGap = 8;

// The marks under the row, one for each page.
constexpr int kPageMarkSize = 8;
constexpr int kPageMarkSpacing = 16;

std::string MissingLanguageText(const std::string& language)
{
    return "Beklager, men spr\xe5kfilen for \xab" + language + "\xbb mangler, s\xe5 eposten kan ikke sendes.";
}

// Every symbol of a category, in image order.
std::vector<CSymbolSlot> CategorySymbols(const CSymbolPictureCache& pictures, int category)
{
    std::vector<CSymbolSlot> symbols;
    for (int image = 0; image < pictures.GetCount(category); ++image)
        symbols.push_back({category, image});
    return symbols;
}

CChoiceButton* MakeButton(QWidget* parent, const char* name, const QImage& picture, const QRect& place)
{
    auto* button = new CChoiceButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setGeometry(place);
    button->SetPicture(picture);
    button->hide();
    return button;
}

} // namespace

CComposeScreen::CComposeScreen(CStores& stores, CScreenHost& host, QWidget* parent,
                               std::shared_ptr<CSymbolLoad> load)
    : CScreen(host, parent), m_stores(stores), m_pLoad(std::move(load)), m_taps(host.AccessSettings())
{
    setObjectName(QStringLiteral("composeScreen"));
    resize(DialogX(682), DialogY(313));

    m_pCategories = new QListWidget(this);
    m_pCategories->setObjectName(QStringLiteral("categories"));
    const QRect left = DialogRect(7, 7, 112, 303);
    m_pCategories->setGeometry(left.left(), left.top(), left.width(), kCategoryListHeight);
    m_pCategories->setViewMode(QListView::IconMode);
    m_pCategories->setMovement(QListView::Static);
    m_pCategories->setIconSize(QSize(kCategoryIconSize, kCategoryIconSize));
    m_pCategories->setGridSize(QSize(kCategoryCell, kCategoryCell));
    m_pCategories->setFlow(QListView::TopToBottom);
    m_pCategories->setSelectionMode(QAbstractItemView::SingleSelection);
    m_pCategories->setFrameShape(QFrame::Box);
    m_pCategories->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_pCategories->setItemDelegate(new CSymbolItemDelegate(m_pCategories));
    // Only a click changes the category, not moving the selection with the
    // keys; Space or Enter on the current one does (eventFilter).
    m_pCategories->installEventFilter(this);
    connect(m_pCategories, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { ChooseCategory(m_pCategories->row(item)); });

    // The core words, below the categories: one press shows them in the row.
    const int coreTop = left.top() + kCategoryListHeight + kCoreWordsGap;
    const QRect coreButton(left.left(), coreTop, left.width(), left.bottom() - coreTop + 1);
    m_pCoreWords = MakeButton(this, "coreWords",
                              CoreWordsPicture(QSize(coreButton.height(), coreButton.height())), coreButton);
    m_pCoreWords->setCheckable(true);
    connect(m_pCoreWords, &QAbstractButton::clicked, this, &CComposeScreen::ShowCoreWords);

    const QRect row = DialogRect(132, 7, 547, 90);
    const QSize arrow(kPageArrowWidth, kPageArrowWidth);
    m_pPreviousPage = MakeButton(this, "previousPage", PageArrowPicture(PageArrow::Left, arrow),
                                 QRect(row.left(), row.top(), kPageArrowWidth, row.height()));
    m_pNextPage =
        MakeButton(this, "nextPage", PageArrowPicture(PageArrow::Right, arrow),
                   QRect(row.right() + 1 - kPageArrowWidth, row.top(), kPageArrowWidth, row.height()));
    m_pSymbols = new CSymbolListCtrl(this);
    m_pSymbols->setObjectName(QStringLiteral("symbols"));
    m_pSymbols->setGeometry(
        row.adjusted(kPageArrowWidth + kPageArrowGap, 0, -kPageArrowWidth - kPageArrowGap, 0));
    m_pSymbols->SetPictures(&m_pLoad->GetImages().pictures);
    connect(m_pPreviousPage, &QAbstractButton::clicked, m_pSymbols, [this] { m_pSymbols->TurnPage(-1); });
    connect(m_pNextPage, &QAbstractButton::clicked, m_pSymbols, [this] { m_pSymbols->TurnPage(1); });
    connect(m_pSymbols, &CSymbolListCtrl::PageShown, this, &CComposeScreen::OnPageShown);

    m_pCanvas = new CMessageCanvas(m_taps, m_pLoad->GetImages().pictures, m_stores.session, this);
    m_pCanvas->setGeometry(DialogRect(135, 107, 546, 203));
    m_pSymbols->SetCanvas(m_pCanvas);
    m_pCanvas->SetSymbolList(m_pSymbols);
    m_pCanvas->SetWordUnderPicture([this](CSymbolSlot slot) { return WordUnderPicture(slot); });
    connect(m_pSymbols, &CSymbolListCtrl::DraggedOver, m_pCanvas, &CMessageCanvas::Hover);
    connect(m_pSymbols, &CSymbolListCtrl::Dropped, this, &CComposeScreen::OnDropSymbol);
    connect(m_pSymbols, &CSymbolListCtrl::Tapped, this, &CComposeScreen::OnTapSymbol);
    connect(m_pSymbols, &CSymbolListCtrl::Picked, this, &CComposeScreen::OnPickSymbol);
    connect(m_pCanvas, &CMessageCanvas::Emptied, this, [this] { OnActivate(false); });
    connect(m_pCanvas, &CMessageCanvas::WordWanted, this, [this](CSymbolSlot slot) { SayWord(slot); });

    if (m_pLoad->IsLoaded())
        ShowLoadedSymbols();
    else
        connect(m_pLoad.get(), &CSymbolLoad::Loaded, this, &CComposeScreen::ShowLoadedSymbols);
}

CComposeScreen::CComposeScreen(CStores& stores, CScreenHost& host, QWidget* parent)
    : CComposeScreen(stores, host, parent,
                     std::make_shared<CSymbolLoad>(stores, parent != nullptr ? parent->window() : nullptr))
{
}

CComposeScreen::~CComposeScreen() = default;

void CComposeScreen::ShowLoadedSymbols()
{
    const CSymbolImages& images = m_pLoad->GetImages();
    for (int category = 0; category < kCategoryCount; ++category)
        m_pCategories->addItem(new QListWidgetItem(QIcon(images.icons.GetImage(category)), QString()));
    m_pCategories->setCurrentRow(0);
    m_pSymbols->ShowSymbols(CategorySymbols(images.pictures, 0));
    m_coreWords =
        CoreWordSymbols(ReadCoreWordNames(m_stores.session.GetShippedFolder() + "Symbols"), m_stores.symbols);
    m_pCoreWords->setVisible(!m_coreWords.empty());
}

void CComposeScreen::ChooseCategory(int category)
{
    if (category < 0 || category >= kCategoryCount)
        return;
    m_stores.session.SetCategory(category);
    m_pCoreWords->setChecked(false);
    m_pSymbols->ShowSymbols(CategorySymbols(m_pLoad->GetImages().pictures, category));
}

QList<QWidget*> CComposeScreen::KeyboardOrder() const
{
    return {m_pCategories, m_pCoreWords, m_pPreviousPage, m_pNextPage, m_pSymbols, m_pCanvas};
}

void CComposeScreen::ShowCoreWords()
{
    // The category stays the session's: the core words are not one.
    m_pCoreWords->setChecked(true);
    m_pCategories->clearSelection();
    m_pSymbols->ShowSymbols(m_coreWords);
}

void CComposeScreen::OnPageShown()
{
    const bool pages = m_pSymbols->GetPageCount() > 1;
    m_pPreviousPage->setVisible(pages);
    m_pNextPage->setVisible(pages);
    update();
}

void CComposeScreen::OnActivate(bool forward)
{
    // A child quicker than the worker waits here for the last pictures.
    FinishLoading();
    const CUser* writer = m_stores.session.GetCurrentUser();
    m_bWordsUnderPictures =
        writer != nullptr &&
        platform::HasWordsUnderPictures(platform::WordsUnderPicturesPath(m_stores.session.GetFolder()),
                                        writer->GetId());
    if (m_bWordsUnderPictures)
        m_pCanvas->PrepareWordFont();
    // A new message starts on an empty canvas. Back from a send that failed
    // finds the symbols where the child left them, ready to be sent again.
    if (forward)
        m_pCanvas->Clear();
    if (m_pCanvas->IsEmpty())
        Host().DisableNext();
    else
        Host().EnableNext();
}

int CComposeScreen::OnNext(bool forward)
{
    if (!forward)
        return screens::Recipient;
    // Without the friend's language every word would be "error", and the
    // friend would get an empty message: keep it here instead.
    const CUser* recipient = m_stores.session.GetRecipient();
    if (recipient != nullptr && m_stores.languages.FindLanguage(recipient->GetLanguage()) < 0)
    {
        platform::ShowMessage(MissingLanguageText(recipient->GetLanguage()));
        return kStay;
    }
    const auto placed = m_pCanvas->GetSymbols();
    m_stores.session.SetMessageText(
        EncodeSymbolLine(placed, m_stores.symbols, m_stores.session, m_stores.languages));
    return screens::Send;
}

void CComposeScreen::OnDropSymbol(CSymbolSlot symbol, QPoint globalPos)
{
    m_pCanvas->DropFromList(symbol, globalPos);
    Host().EnableNext();
}

void CComposeScreen::OnTapSymbol(int item)
{
    if (m_taps.IsOn() && m_taps.Take())
        OnPickSymbol(item);
}

void CComposeScreen::OnPickSymbol(int item)
{
    if (m_pCanvas->GetSelected() >= 0)
        m_pCanvas->RemoveSelected();
    else if (const auto symbol = m_pSymbols->SymbolAt(item); symbol && m_pCanvas->PlaceInFirstEmpty(*symbol))
        Host().EnableNext();
}

std::optional<std::string> CComposeScreen::WriterWord(CSymbolSlot slot) const
{
    const CUser* writer = m_stores.session.GetCurrentUser();
    const CSymbol* symbol = SymbolInSlot(slot, m_stores.symbols);
    if (writer == nullptr || symbol == nullptr)
        return std::nullopt;
    return m_stores.languages.FindWord(m_stores.languages.FindLanguage(writer->GetLanguage()),
                                       symbol->GetName());
}

bool CComposeScreen::SayWord(CSymbolSlot slot)
{
    const CUser* writer = m_stores.session.GetCurrentUser();
    if (writer == nullptr || SymbolInSlot(slot, m_stores.symbols) == nullptr)
        return false;
    const auto word = WriterWord(slot);
    platform::SayWords(word ? std::vector<std::string>{*word} : std::vector<std::string>{},
                       writer->GetLanguage());
    return word.has_value();
}

QString CComposeScreen::WordUnderPicture(CSymbolSlot slot) const
{
    if (!m_bWordsUnderPictures)
        return QString();
    const auto word = WriterWord(slot);
    return word ? platform::FromCp1252(*word) : QString();
}

bool CComposeScreen::SayItem(QWidget* group, int item)
{
    if (group == m_pSymbols)
    {
        const auto symbol = m_pSymbols->SymbolAt(item);
        return symbol && SayWord(*symbol);
    }
    if (group == m_pCanvas && item >= 0 && item < CMessageCanvas::kSlotCount)
    {
        const CCanvasSlot& place = m_pCanvas->GetSlot(item);
        return !place.m_bEmpty && SayWord({place.m_nCategory, place.m_nImage});
    }
    return false;
}

bool CComposeScreen::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_pCategories && event->type() == QEvent::KeyPress)
    {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Space || key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
        {
            const int category = m_pCategories->currentRow();
            if (!key->isAutoRepeat() && category >= 0)
            {
                m_pCategories->setCurrentRow(category);
                ChooseCategory(category);
            }
            return true;
        }
    }
    return CScreen::eventFilter(watched, event);
}

void CComposeScreen::paintEvent(QPaintEvent*)
{
    PaintScreenBackground(*this, {m_pSymbols, m_pCategories});
    QPainter painter(this);
    PaintPageMarks(painter);
}

void CComposeScreen::PaintPageMarks(QPainter& painter) const
{
    const int pages = m_pSymbols->GetPageCount();
    if (pages < 2)
        return;
    // In the gap between the row's frame and the canvas.
    const QRect row = m_pSymbols->geometry();
    const int middle = (row.bottom() + m_pCanvas->geometry().top()) / 2 + 2;
    const int left = row.center().x() - ((pages - 1) * kPageMarkSpacing) / 2;
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    for (int page = 0; page < pages; ++page)
    {
        painter.setBrush(page == m_pSymbols->GetPage() ? QColor(Qt::white) : kFrameBlue);
        painter.drawEllipse(QPoint(left + page * kPageMarkSpacing, middle), kPageMarkSize / 2,
                            kPageMarkSize / 2);
    }
}
