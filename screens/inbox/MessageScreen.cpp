#include "screens/inbox/MessageScreen.h"

#include "model/PicturePath.h"
#include "model/Stores.h"
#include "platform/MessageBox.h"
#include "platform/gui/BitmapFile.h"
#include "platform/gui/Fonts.h"
#include "platform/gui/ImageList.h"
#include "platform/gui/ResourceBitmap.h"
#include "platform/gui/Speech.h"
#include "platform/gui/Text.h"
#include "platform/settings/WordsUnderPictures.h"
#include "resources/ResourceIds.h"
#include "screens/ScreenIndex.h"
#include "widgets/Colours.h"
#include "widgets/DialogUnits.h"
#include "widgets/WordFont.h"

#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>

namespace
{

constexpr int kSymbolSize = 100;
constexpr int kSpacingWithoutWords = 6;
// For a reader who has the words under the pictures on: the words' height in
// pixels, and the pictures a little smaller, closer together and the list
// reaching the screen's foot, so that two rows of a full canvas fit without
// scrolling.
constexpr int kWordHeight = 18;
constexpr int kSpacingWithWords = 3;

QRect SymbolListRect(bool wordsUnder)
{
    return wordsUnder ? DialogRect(7, 158, 668, 155) : DialogRect(7, 158, 668, 148);
}
// Where a row keeps its symbol's word in the reader's language (Windows-1252).
constexpr int kWordRole = Qt::UserRole + 1;

// "Kids" with a character cell of `cellHeight` pixels, thin.
QFont NameFont(int cellHeight)
{
    QFont font(platform::KidsFamily());
    font.setStyleHint(QFont::Decorative);
    font.setWeight(QFont::Thin);
    font.setPixelSize(cellHeight);
    const int height = QFontMetrics(font).height();
    if (height > 0 && height != cellHeight)
        font.setPixelSize(std::max(1, cellHeight * cellHeight / height));
    return font;
}

} // namespace

CMessageScreen::CMessageScreen(CStores& stores, CScreenHost& host, QWidget* parent)
    : CScreen(host, parent), m_stores(stores), m_rectSender(DialogRect(95, 17, 111, 86)),
      m_rectRecipient(DialogRect(473, 17, 111, 86))
{
    setObjectName(QStringLiteral("messageScreen"));
    resize(DialogX(682), DialogY(313));

    auto* arrow = new QLabel(this);
    arrow->setObjectName(QStringLiteral("arrow"));
    arrow->setPixmap(QPixmap::fromImage(platform::LoadResourceBitmap(vimlo::res::kMessageArrow)));
    arrow->setGeometry(QRect(DialogRect(329, 51, 21, 19).topLeft(), arrow->pixmap().size()));

    // Large pictures, left to right in item order, wrapping.
    m_listSymbols = new QListWidget(this);
    m_listSymbols->setObjectName(QStringLiteral("symbols"));
    m_listSymbols->setGeometry(SymbolListRect(false));
    m_listSymbols->setViewMode(QListView::IconMode);
    m_listSymbols->setIconSize(QSize(kSymbolSize, kSymbolSize));
    m_listSymbols->setFlow(QListView::LeftToRight);
    m_listSymbols->setWrapping(true);
    m_listSymbols->setResizeMode(QListView::Adjust);
    m_listSymbols->setMovement(QListView::Static);
    m_listSymbols->setSpacing(kSpacingWithoutWords);
    m_listSymbols->setSelectionMode(QAbstractItemView::NoSelection);
    m_listSymbols->setFocusPolicy(Qt::NoFocus);
    // The words under the pictures, when the reader has them on.
    QPalette palette = m_listSymbols->palette();
    palette.setColor(QPalette::Text, kFrameBlue);
    m_listSymbols->setPalette(palette);
    m_listSymbols->setTextElideMode(Qt::ElideRight);
    m_listSymbols->setWordWrap(false);
    connect(m_listSymbols, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item)
            {
                const QByteArray word = item->data(kWordRole).toByteArray();
                SayToReader(word.isEmpty() ? std::vector<std::string>{}
                                           : std::vector<std::string>{word.toStdString()});
            });
}

CMessageScreen::~CMessageScreen()
{
    // The rows go before the pictures they draw from.
    m_listSymbols->clear();
}

void CMessageScreen::OnActivate(bool)
{
    // Measuring the font costs more than drawing the screen: once, here.
    if (!m_nameFont)
        m_nameFont = NameFont(40);
    m_listSymbols->clear();
    m_strBodyText.clear();
    m_senderPicture = QImage();
    m_recipientPicture = QImage();
    CEmail* email = m_stores.session.GetCurrentEmail();
    if (email == nullptr)
        return;
    m_senderPicture = ReadPicture(FindPerson(email->GetFrom()));
    m_recipientPicture = ReadPicture(FindPerson(email->GetTo()));
    // E-mails loaded from the file carry no symbol ids: they are read from the body here.
    if (email->GetSymbolCount() == 0)
        email->DecodeSymbols(m_stores.session, m_stores.languages, m_stores.symbols);

    // A fresh list each time: pictures of earlier e-mails are not shown again.
    m_pImageList = std::make_unique<platform::CImageList>(QSize(kSymbolSize, kSymbolSize));
    platform::CImageList& images = *m_pImageList;
    const CUser* reader = m_stores.session.GetCurrentUser();
    const int language =
        m_stores.languages.FindLanguage(reader != nullptr ? reader->GetLanguage() : std::string());
    const bool wordsUnder =
        reader != nullptr &&
        platform::HasWordsUnderPictures(platform::WordsUnderPicturesPath(m_stores.session.GetFolder()),
                                        reader->GetId());
    m_listSymbols->setGeometry(SymbolListRect(wordsUnder));
    m_listSymbols->setSpacing(wordsUnder ? kSpacingWithWords : kSpacingWithoutWords);
    // Measured here, not when the screen is made: the program's fonts are ready by now.
    if (wordsUnder && !m_wordFont)
    {
        m_wordFont = WordFont(kWordHeight);
        m_listSymbols->setFont(*m_wordFont);
    }
    // With the words, a row is half the list less its room, and the picture
    // what the row leaves beside a line of the words.
    const int wordLine = QFontMetrics(m_listSymbols->font()).height();
    const int rowHeight =
        (SymbolListRect(true).height() - 2 * m_listSymbols->frameWidth() - 3 * kSpacingWithWords) / 2;
    const int pictureSize = wordsUnder ? std::min(kSymbolSize, rowHeight - 4 - wordLine) : kSymbolSize;
    m_listSymbols->setIconSize(QSize(pictureSize, pictureSize));
    const QSize cell =
        wordsUnder ? QSize(kSymbolSize + 8, rowHeight) : QSize(kSymbolSize + 8, kSymbolSize + 8);
    std::vector<std::string> words;
    for (int i = 0; i < email->GetSymbolCount(); ++i)
    {
        const std::uint32_t id = email->GetSymbolAt(i);
        const CSymbol* symbol = m_stores.symbols.FindById(id);
        QImage picture;
        std::int32_t height = 0;
        std::int32_t width = 0;
        // A symbol that is not installed, or whose picture cannot be read, is left out.
        if (symbol == nullptr || !platform::LoadBitmapFile(platform::FromFilePath(symbol->GetPath()), picture,
                                                           nullptr, height, width))
            continue;
        const int index = images.AddMasked(picture, qRgb(0, 0, 0));
        auto* item = new QListWidgetItem(QIcon(images.GetImage(index)), QString(), m_listSymbols);
        item->setData(Qt::UserRole, static_cast<qulonglong>(id));
        item->setSizeHint(cell);
        // What is shown is read aloud, in order; a symbol the language has no word for stays silent.
        if (const auto word = m_stores.languages.FindWord(language, symbol->GetName()))
        {
            item->setData(kWordRole, QByteArray::fromStdString(*word));
            if (wordsUnder)
                item->setText(platform::FromCp1252(*word));
            words.push_back(*word);
        }
    }
    m_strBodyText = platform::FromCp1252(email->GetBody());
    update();
    SayToReader(words);
}

int CMessageScreen::OnNext(bool forward)
{
    platform::StopSpeaking();
    CEmail* email = m_stores.session.GetCurrentEmail();
    if (email != nullptr && !email->IsRead())
    {
        email->SetRead(true);
        // Saved at once, so that an e-mail once read stays read after a restart.
        try
        {
            m_stores.mailbox.Save();
        }
        catch (const std::exception& error)
        {
            platform::ShowMessage("Beklager, men e-posten kunne ikke lagres:\n\n" +
                                  std::string(error.what()));
        }
    }
    if (!forward)
        return screens::Inbox;
    return screens::Start;
}

const CUser* CMessageScreen::FindPerson(const std::string& address) const
{
    const std::int64_t id = m_stores.users.FindIdByEmail(address);
    return id >= 0 ? m_stores.users.FindById(static_cast<std::uint32_t>(id)) : nullptr;
}

void CMessageScreen::SayToReader(const std::vector<std::string>& words) const
{
    const CUser* reader = m_stores.session.GetCurrentUser();
    platform::SayWords(words, reader != nullptr ? reader->GetLanguage() : std::string());
}

void CMessageScreen::mousePressEvent(QMouseEvent* event)
{
    const CEmail* email = m_stores.session.GetCurrentEmail();
    // The drawn picture reaches two pixels beyond its place.
    if (event->button() != Qt::LeftButton || email == nullptr ||
        !m_rectSender.adjusted(-2, -2, 2, 2).contains(event->position().toPoint()))
    {
        CScreen::mousePressEvent(event);
        return;
    }
    if (const CUser* sender = FindPerson(email->GetFrom()))
        SayToReader({sender->GetName()});
}

void CMessageScreen::DrawPerson(QPainter& painter, const CUser* person, const QImage& picture,
                                QRect place) const
{
    painter.setPen(kFrameBlue);
    QRect frame = place;
    for (int i = 0; i < 4; ++i)
    {
        frame.adjust(-1, -1, 1, 1);
        painter.drawRect(frame.adjusted(0, 0, -1, -1));
    }
    // A person nobody here knows any more is drawn with the unknown picture and no name.
    if (person != nullptr)
    {
        // The name straight on the screen's blue, like every other text of the screens.
        const QString name = platform::FromCp1252(person->GetName());
        const QFontMetrics metrics(painter.font());
        const QPoint at(place.left() - 4, place.bottom() + 1 + 34);
        painter.drawText(QRect(at, QSize(metrics.horizontalAdvance(name), metrics.height())),
                         Qt::AlignLeft | Qt::AlignTop, name);
    }
    if (!picture.isNull())
        painter.drawImage(PictureRect(place, picture.size()), picture);
}

QImage CMessageScreen::ReadPicture(const CUser* person) const
{
    QImage picture;
    std::int32_t height = 0;
    std::int32_t width = 0;
    if (!platform::LoadBitmapFileOrUnknown(platform::FromFilePath(PictureToShow(m_stores.session, person)),
                                           picture, height, width))
        return QImage();
    return picture;
}

QRect CMessageScreen::PictureRect(const QRect& place, const QSize& picture)
{
    // As large as fits inside the frame, two of its lines left visible, without
    // stretching a photo out of shape; centred, on the screen's blue.
    const QRect inside = place.adjusted(-2, -2, 2, 2);
    if (picture.isEmpty())
        return inside;
    QRect target(QPoint(0, 0), picture.scaled(inside.size(), Qt::KeepAspectRatio));
    target.moveCenter(inside.center());
    return target;
}

void CMessageScreen::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), kScreenBlue);
    if (m_nameFont)
        painter.setFont(*m_nameFont);
    const CEmail* email = m_stores.session.GetCurrentEmail();
    if (email == nullptr)
        return;
    DrawPerson(painter, FindPerson(email->GetFrom()), m_senderPicture, m_rectSender);
    DrawPerson(painter, FindPerson(email->GetTo()), m_recipientPicture, m_rectRecipient);
}
