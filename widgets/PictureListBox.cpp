#include "widgets/PictureListBox.h"

#include "platform/gui/BitmapFile.h"
#include "platform/gui/Fonts.h"
#include "widgets/Colours.h"

#include <QAbstractItemDelegate>
#include <QCollator>
#include <QDir>
#include <QFileInfo>
#include <QFontMetrics>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <memory>

namespace
{

constexpr int kTextLeft = 125;
constexpr int kTextTop = 10;
constexpr int kSmallTextTop = 60;
// A letter's row: the small line at its top, the symbols under it, and the
// margin they keep from the row's far edge.
constexpr int kLetterSmallTextTop = 3;
constexpr int kLetterSymbolTop = 25;
constexpr int kLetterMargin = 10;
// The line under a letter's row.
const QColor kLetterSeparator(180, 196, 220);
// Up to this many symbols stay in one row; more are shared between two.
constexpr int kSymbolsInShortRow = 6;
// The large name's character cell, and the small texts' (status and date):
// large enough for an adult to read the date at a glance.
constexpr int kLargeTextHeight = 40;
constexpr int kSmallTextHeight = 20;
// The text of an empty list, for an adult to read.
constexpr int kEmptyTextHeight = 22;
constexpr int kEmptyTextMargin = 20;

int g_nLiveRecords = 0;

// A row of the list that owns its record: deleting the row (one by one or when the
// list is emptied or destroyed) frees the record and its picture.
class CPictureRow : public QListWidgetItem
{
  public:
    CPictureRow(const QString& sortText, std::unique_ptr<PictureItem> record)
        : QListWidgetItem(sortText), m_pRecord(std::move(record))
    {
        ++g_nLiveRecords;
    }
    ~CPictureRow() override { --g_nLiveRecords; }
    CPictureRow(const CPictureRow&) = delete;
    CPictureRow& operator=(const CPictureRow&) = delete;

    PictureItem* Record() const { return m_pRecord.get(); }

  private:
    std::unique_ptr<PictureItem> m_pRecord;
};

// The font of face "Kids" whose character cell (ascent plus descent) is `cellHeight`
// pixels, the way the program asks for its fonts; the face decides how large its
// letters are inside that cell.
QFont KidsFont(int cellHeight, int weight, QFont::StyleHint hint)
{
    QFont font(platform::KidsFamily());
    font.setStyleHint(hint);
    // The rows' texts are Windows-1252, which the shipped face covers whole:
    // looking up other faces for missing letters would only cost time.
    font.setStyleStrategy(QFont::NoFontMerging);
    font.setWeight(QFont::Weight(weight));
    font.setPixelSize(cellHeight);
    const int height = QFontMetrics(font).height();
    if (height > 0 && height != cellHeight)
    {
        int pixels = std::max(1, cellHeight * cellHeight / height);
        font.setPixelSize(pixels);
        // Rounding can leave the cell a pixel too tall; never let it outgrow the row's line.
        while (pixels > 1 && QFontMetrics(font).height() > cellHeight)
            font.setPixelSize(--pixels);
    }
    return font;
}

const QCollator& NorwegianCollator()
{
    static const QCollator collator = []
    {
        QCollator c(QLocale(QLocale::NorwegianBokmal, QLocale::Norway));
        c.setCaseSensitivity(Qt::CaseInsensitive);
        return c;
    }();
    return collator;
}

} // namespace

// Draws one row: the fill, the picture in its square, the name and the small texts.
class CPictureRowDelegate : public QAbstractItemDelegate
{
  public:
    explicit CPictureRowDelegate(CPictureListBox* list) : QAbstractItemDelegate(list), m_pList(list) {}

    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override
    {
        return QSize(m_pList->viewport()->width(), CPictureListBox::kRowHeight);
    }

    // A widget on a row (setItemWidget) covers the whole row.
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                              const QModelIndex&) const override
    {
        editor->setGeometry(option.rect);
    }

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        PictureItem* record = m_pList->GetItemData(index.row());
        if (!record)
            return;
        const QRect r = option.rect;
        const bool own = record->m_bOwn;
        const QRect pictureRect(own ? r.right() + 1 - CPictureListBox::kPictureSize : r.left(), r.top(),
                                CPictureListBox::kPictureSize, CPictureListBox::kPictureSize);
        const QRect textArea = own ? r.adjusted(0, 0, -CPictureListBox::kPictureSize, 0)
                                   : r.adjusted(CPictureListBox::kPictureSize, 0, 0, 0);
        painter->save();
        if (option.state & QStyle::State_Selected)
        {
            painter->fillRect(textArea, CPictureListBox::kSelectedFill);
            painter->setPen(CPictureListBox::kSelectedFrame);
            for (int i = 0; i < CPictureListBox::kSelectedFrameWidth; ++i)
                painter->drawRect(r.adjusted(i, i, -i - 1, -i - 1));
        }
        else
        {
            painter->fillRect(textArea, own ? CPictureListBox::kOwnFill : QColor(Qt::white));
        }

        // Stretched into the square without blending, so small pictures keep hard pixels.
        painter->setRenderHint(QPainter::SmoothPixmapTransform, false);
        if (!record->m_dcPicture.isNull())
            painter->drawPixmap(pictureRect, record->m_dcPicture);

        // Texts lie straight on the row's fill, white or the selection's blue.
        painter->setBackgroundMode(Qt::TransparentMode);

        const bool letter = !record->m_arrSymbolFiles.isEmpty();
        if (!letter)
        {
            const QFontMetrics large(m_pList->m_fontLarge);
            painter->setFont(m_pList->m_fontLarge);
            painter->setPen(option.palette.color(QPalette::Text));
            painter->drawText(r.left() + kTextLeft, r.top() + kTextTop + large.ascent(), record->m_strText);
        }
        else
        {
            DrawSymbols(*painter, *record, textArea);
            // Two letters of one writer, one under the other, stay two.
            painter->setPen(kLetterSeparator);
            painter->drawLine(textArea.bottomLeft(), textArea.bottomRight());
        }
        DrawSmallLine(*painter, *record, textArea, letter ? kLetterSmallTextTop : kSmallTextTop);
        painter->restore();
    }

  private:
    // The status and the detail on one line; a letter's before its symbols,
    // right-aligned in the reader's own.
    void DrawSmallLine(QPainter& painter, const PictureItem& record, const QRect& area, int top) const
    {
        // New e-mails carry a leading "0" so that they sort first; the child never sees it.
        qsizetype zeros = 0;
        while (zeros < record.m_strStatus.size() && record.m_strStatus.at(zeros) == QLatin1Char('0'))
            ++zeros;
        const QString status = record.m_strStatus.mid(zeros);
        if (status.isEmpty() && record.m_strDetail.isEmpty())
            return;
        const QFont& boldFont = m_pList->SmallBoldFont();
        const QFontMetrics bold(boldFont);
        const QFont& smallFont = m_pList->SmallFont();
        const QFontMetrics small(smallFont);
        // The detail (an e-mail's date) follows the status text on its line, so a
        // long date still fits in the row at a size an adult can read.
        const int width = bold.horizontalAdvance(status) + small.horizontalAdvance(record.m_strDetail);
        const int left = record.m_bOwn ? area.right() + 1 - kLetterMargin - width
                                       : area.left() + kTextLeft - CPictureListBox::kPictureSize;
        painter.setFont(boldFont);
        painter.setPen(kFrameBlue);
        painter.drawText(left, area.top() + top + bold.ascent(), status);
        painter.setFont(smallFont);
        painter.setPen(Qt::black);
        painter.drawText(left + bold.horizontalAdvance(status), area.top() + top + small.ascent(),
                         record.m_strDetail);
    }

    // A letter's symbols in two rows under the small line, as many as fit;
    // a short letter in one row.
    static void DrawSymbols(QPainter& painter, const PictureItem& record, const QRect& area)
    {
        constexpr int kCell = CPictureListBox::kSymbolSize + CPictureListBox::kSymbolGap;
        const int room = (area.width() - kTextLeft + CPictureListBox::kPictureSize - kLetterMargin) / kCell;
        const int count = static_cast<int>(record.m_arrSymbolPictures.size());
        const int perRow = std::max(1, std::min(room, count <= kSymbolsInShortRow ? count : (count + 1) / 2));
        const int shown = std::min(count, 2 * perRow);
        for (int i = 0; i < shown; ++i)
        {
            const int column = i % perRow;
            const int row = i / perRow;
            const int x = record.m_bOwn
                              ? area.right() + 1 - kLetterMargin - (perRow - column) * kCell
                              : area.left() + kTextLeft - CPictureListBox::kPictureSize + column * kCell;
            const QRect place(x, area.top() + kLetterSymbolTop + row * kCell, CPictureListBox::kSymbolSize,
                              CPictureListBox::kSymbolSize);
            const QPixmap& picture = record.m_arrSymbolPictures[static_cast<std::size_t>(i)];
            if (!picture.isNull())
                painter.drawPixmap(place, picture);
        }
    }

    CPictureListBox* m_pList;
};

CPictureListBox::CPictureListBox(bool sorted, QWidget* parent)
    : QListWidget(parent), m_bSorted(sorted), m_fontLarge(KidsFont(kLargeTextHeight, 100, QFont::Decorative)),
      m_fontEmptyText(platform::KidsFamily())
{
    setItemDelegate(new CPictureRowDelegate(this));
    setSelectionMode(QAbstractItemView::SingleSelection);
    setUniformItemSizes(true);
    setFrameShape(QFrame::NoFrame);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setDragEnabled(false);
    m_fontEmptyText.setStyleHint(QFont::SansSerif);
    m_fontEmptyText.setPixelSize(kEmptyTextHeight);
    QPalette colours = palette();
    colours.setColor(QPalette::Base, Qt::white);
    colours.setColor(QPalette::Text, Qt::black);
    setPalette(colours);
    connect(this, &QListWidget::itemSelectionChanged, this, &CPictureListBox::OnSelectionChanged);
}

CPictureListBox::~CPictureListBox() = default;

bool CPictureListBox::SortsBefore(const QString& a, const QString& b)
{
    return NorwegianCollator().compare(a, b) < 0;
}

int CPictureListBox::LiveRecords()
{
    return g_nLiveRecords;
}

std::unique_ptr<PictureItem> CPictureListBox::MakeRecord(PictureRowText row)
{
    auto record = std::make_unique<PictureItem>();
    record->m_nItemId = row.id;
    record->m_strText = std::move(row.text);
    record->m_strDetail = std::move(row.detail);
    record->m_strStatus = std::move(row.status);
    // Read later, from the folder the name means now.
    record->m_strPictureFile = row.pictureFile.isEmpty() || QFileInfo(row.pictureFile).isAbsolute()
                                   ? std::move(row.pictureFile)
                                   : QDir::current().absoluteFilePath(row.pictureFile);
    return record;
}

int CPictureListBox::AddItem(int id, const QString& text, const QString& pictureFile, const QString& detail,
                             const QString& status)
{
    auto record = MakeRecord({id, text, pictureFile, detail, status});
    const QString sortText = status.isEmpty() ? text : status;
    int index = count();
    if (m_bSorted)
    {
        // After every row that does not sort after it, so equal names keep the order
        // they were added in; the rows are in order, so halving finds the place.
        int low = 0;
        int high = count();
        while (low < high)
        {
            const int middle = low + (high - low) / 2;
            if (SortsBefore(sortText, item(middle)->text()))
                high = middle;
            else
                low = middle + 1;
        }
        index = low;
    }
    insertItem(index, new CPictureRow(sortText, std::move(record)));
    return index;
}

void CPictureListBox::AddItems(std::vector<PictureRowText> rows)
{
    if (rows.empty())
        return;
    // The rows there now come out (from the end, which moves nothing) and go
    // back in with the new ones after them; a stable sort then gives each new
    // row the place after every row that does not sort after it, as AddItem does.
    QListWidgetItem* current = currentItem();
    const QList<QListWidgetItem*> selected = selectedItems();
    std::vector<QListWidgetItem*> all(static_cast<std::size_t>(count()));
    for (int row = count() - 1; row >= 0; --row)
        all[static_cast<std::size_t>(row)] = takeItem(row);
    all.reserve(all.size() + rows.size());
    for (PictureRowText& row : rows)
    {
        const QString sortText = row.status.isEmpty() ? row.text : row.status;
        all.push_back(new CPictureRow(sortText, MakeRecord(std::move(row))));
    }
    if (m_bSorted)
    {
        // An inbox has a few distinct sort texts among many rows: each is
        // compared once, and the rows by their text's rank.
        QHash<QString, int> rankOf;
        std::vector<QString> texts;
        for (const QListWidgetItem* row : all)
            if (!rankOf.contains(row->text()))
            {
                rankOf.insert(row->text(), 0);
                texts.push_back(row->text());
            }
        std::sort(texts.begin(), texts.end(), SortsBefore);
        int rank = 0;
        for (std::size_t i = 0; i < texts.size(); ++i)
        {
            // Texts the collator holds equal share a rank and keep their order.
            if (i > 0 && SortsBefore(texts[i - 1], texts[i]))
                ++rank;
            rankOf[texts[i]] = rank;
        }
        std::vector<std::pair<int, QListWidgetItem*>> ranked;
        ranked.reserve(all.size());
        for (QListWidgetItem* row : all)
            ranked.emplace_back(rankOf.value(row->text()), row);
        std::stable_sort(ranked.begin(), ranked.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        for (std::size_t i = 0; i < all.size(); ++i)
            all[i] = ranked[i].second;
    }
    for (QListWidgetItem* row : all)
        addItem(row);
    if (current != nullptr)
        setCurrentItem(current, QItemSelectionModel::NoUpdate);
    for (QListWidgetItem* row : selected)
        row->setSelected(true);
}

void CPictureListBox::SetLetterLook(int index, QStringList symbolFiles, bool own)
{
    if (index < 0 || index >= count())
        return;
    PictureItem* record = static_cast<CPictureRow*>(item(index))->Record();
    record->m_arrSymbolFiles = std::move(symbolFiles);
    record->m_bOwn = own;
    // The symbols' pictures are read with the row's picture.
    record->m_bPictureRead = false;
    record->m_arrSymbolPictures.clear();
}

int CPictureListBox::GetCurSel() const
{
    const QModelIndexList selected = selectionModel()->selectedIndexes();
    return selected.isEmpty() ? -1 : selected.first().row();
}

void CPictureListBox::SetCurSel(int index)
{
    if (index < 0 || index >= count())
    {
        clearSelection();
        selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
        return;
    }
    setCurrentRow(index, QItemSelectionModel::ClearAndSelect);
    scrollToItem(item(index));
}

int CPictureListBox::GetCount() const
{
    return count();
}

PictureItem* CPictureListBox::GetItemData(int index) const
{
    if (index < 0 || index >= count())
        return nullptr;
    PictureItem* record = static_cast<CPictureRow*>(item(index))->Record();
    if (!record->m_bPictureRead)
    {
        const LoadedPicture& picture = Picture(record->m_strPictureFile);
        record->m_dcPicture = picture.picture;
        record->m_nHeight = picture.height;
        record->m_nWidth = picture.width;
        record->m_arrSymbolPictures.clear();
        for (const QString& file : record->m_arrSymbolFiles)
            record->m_arrSymbolPictures.push_back(SymbolPicture(file));
        record->m_bPictureRead = true;
    }
    return record;
}

QString CPictureListBox::SortText(int index) const
{
    if (index < 0 || index >= count())
        return {};
    return item(index)->text();
}

void CPictureListBox::ResetContent()
{
    clear();
    // A picture changed since is loaded afresh with the next rows.
    m_loadedPictures.clear();
    m_loadedSymbols.clear();
}

const CPictureListBox::LoadedPicture& CPictureListBox::Picture(const QString& file) const
{
    auto found = m_loadedPictures.find(file);
    if (found == m_loadedPictures.end())
    {
        LoadedPicture loaded;
        QImage picture;
        std::int32_t height = 0;
        std::int32_t width = 0;
        if (platform::LoadBitmapFileOrUnknown(file, picture, height, width))
            loaded = {QPixmap::fromImage(picture), height, width};
        found = m_loadedPictures.insert(file, loaded);
    }
    return *found;
}

const QPixmap& CPictureListBox::SymbolPicture(const QString& file) const
{
    auto found = m_loadedSymbols.find(file);
    if (found == m_loadedSymbols.end())
    {
        QPixmap loaded;
        QImage picture;
        std::int32_t height = 0;
        std::int32_t width = 0;
        if (platform::LoadBitmapFile(file, picture, nullptr, height, width))
        {
            // Black is the symbols' transparent colour, as on the message screen.
            QImage masked = picture.convertToFormat(QImage::Format_ARGB32);
            for (int y = 0; y < masked.height(); ++y)
            {
                auto* line = reinterpret_cast<QRgb*>(masked.scanLine(y));
                for (int x = 0; x < masked.width(); ++x)
                    if (qRed(line[x]) == 0 && qGreen(line[x]) == 0 && qBlue(line[x]) == 0)
                        line[x] = qRgba(0, 0, 0, 0);
            }
            loaded = QPixmap::fromImage(masked);
        }
        found = m_loadedSymbols.insert(file, loaded);
    }
    return *found;
}

const QFont& CPictureListBox::SmallFont() const
{
    if (!m_fontSmall)
        m_fontSmall = KidsFont(kSmallTextHeight, 400, QFont::SansSerif);
    return *m_fontSmall;
}

const QFont& CPictureListBox::SmallBoldFont() const
{
    if (!m_fontSmallBold)
        m_fontSmallBold = KidsFont(kSmallTextHeight, 600, QFont::SansSerif);
    return *m_fontSmallBold;
}

void CPictureListBox::SetEmptyText(const QString& text)
{
    m_strEmptyText = text;
    // Painted, so also told to assistive technology.
    setAccessibleDescription(text);
    viewport()->update();
}

void CPictureListBox::paintEvent(QPaintEvent* event)
{
    QListWidget::paintEvent(event);
    if (count() > 0 || m_strEmptyText.isEmpty())
        return;
    QPainter painter(viewport());
    painter.setFont(m_fontEmptyText);
    painter.setPen(kFrameBlue);
    painter.drawText(
        viewport()->rect().adjusted(kEmptyTextMargin, kEmptyTextMargin, -kEmptyTextMargin, -kEmptyTextMargin),
        Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, m_strEmptyText);
}

void CPictureListBox::OnSelectionChanged()
{
    if (m_nUserInput > 0)
        emit SelChange();
}

namespace
{
// Marks the span of one user event, so that only the user's changes are reported.
struct UserInput
{
    explicit UserInput(int& depth) : m_depth(depth) { ++m_depth; }
    ~UserInput() { --m_depth; }
    UserInput(const UserInput&) = delete;
    UserInput& operator=(const UserInput&) = delete;
    int& m_depth;
};
} // namespace

void CPictureListBox::mousePressEvent(QMouseEvent* event)
{
    UserInput input(m_nUserInput);
    QListWidget::mousePressEvent(event);
}

void CPictureListBox::mouseMoveEvent(QMouseEvent* event)
{
    UserInput input(m_nUserInput);
    QListWidget::mouseMoveEvent(event);
}

void CPictureListBox::mouseReleaseEvent(QMouseEvent* event)
{
    UserInput input(m_nUserInput);
    QListWidget::mouseReleaseEvent(event);
}

void CPictureListBox::mouseDoubleClickEvent(QMouseEvent* event)
{
    UserInput input(m_nUserInput);
    QListWidget::mouseDoubleClickEvent(event);
}

void CPictureListBox::keyPressEvent(QKeyEvent* event)
{
    UserInput input(m_nUserInput);
    // Enter chooses the current row as Space does, as a click on it would.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
    {
        QKeyEvent space(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "),
                        event->isAutoRepeat());
        QListWidget::keyPressEvent(&space);
        event->accept();
        return;
    }
    QListWidget::keyPressEvent(event);
}
