#include "screens/inbox/MessageScreen.h"

#include "model/Conversation.h"
#include "model/Emoji.h"
#include "model/LetterWords.h"
#include "model/MailPictures.h"
#include "model/PicturePath.h"
#include "model/Stores.h"
#include "model/ThrowAway.h"
#include "platform/MessageBox.h"
#include "platform/gui/BitmapFile.h"
#include "platform/gui/Fonts.h"
#include "platform/gui/ImageList.h"
#include "platform/gui/LetterPicture.h"
#include "platform/gui/MailPicture.h"
#include "platform/gui/ResourceBitmap.h"
#include "platform/gui/Speech.h"
#include "platform/gui/Text.h"
#include "platform/settings/WordsUnderPictures.h"
#include "resources/ResourceIds.h"
#include "screens/ScreenIndex.h"
#include "screens/inbox/BinButton.h"
#include "widgets/Colours.h"
#include "widgets/DialogUnits.h"
#include "widgets/PictureButton.h"
#include "widgets/SpeakerPicture.h"
#include "widgets/WordFont.h"

#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QTimer>
#include <QToolButton>

#include <utility>

namespace
{

constexpr int kSymbolSize = 100;
// The answer button, under the arrow between the two persons.
constexpr QRect kAnswerRect(456, 128, 110, 100);
// The bin button, right of the reader's picture, away from the answer button.
constexpr QRect kBinRect(900, 40, 110, 100);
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
// With photos the symbols take the left of their place and the photos the right.
constexpr int kSymbolsWidthBesidePhotos = 400;
constexpr int kPhotoGap = 6;
QRect BesidePhotos(const QRect& symbols)
{
    return QRect(symbols.topLeft(), QSize(DialogX(kSymbolsWidthBesidePhotos), symbols.height()));
}
// The hear-again button beside the sender's picture, whose words it reads:
// the answer button has the place under the arrow, the bin the top right.
QRect HearAgainRect()
{
    return DialogRect(222, 82, 44, 36);
}
// The symbol whose word is being heard.
const QColor kHeardHighlight(255, 220, 60);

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

    m_pAnswer = new CPictureButton(this);
    m_pAnswer->setObjectName(QStringLiteral("answer"));
    m_pAnswer->setGeometry(kAnswerRect);
    m_pAnswer->SetImages(vimlo::res::kAnswerNormal, vimlo::res::kAnswerPressed, vimlo::res::kAnswerPressed);
    m_pAnswer->hide();
    connect(m_pAnswer, &QAbstractButton::clicked, this,
            [this]
            {
                m_bAnswering = true;
                emit MoveOnWanted();
            });

    m_pBin = MakeBinButton(this, kBinRect);
    m_pBin->hide();
    connect(m_pBin, &QAbstractButton::clicked, this,
            [this]
            {
                m_bThrowing = true;
                emit MoveOnWanted();
            });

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

    m_pHearAgain = new QToolButton(this);
    m_pHearAgain->setObjectName(QStringLiteral("hearAgain"));
    m_pHearAgain->setGeometry(HearAgainRect());
    m_pHearAgain->setIconSize(HearAgainRect().size() - QSize(8, 8));
    m_pHearAgain->setIcon(QIcon(QPixmap::fromImage(SpeakerPicture(m_pHearAgain->iconSize()))));
    m_pHearAgain->setAutoRaise(true);
    m_pHearAgain->setFocusPolicy(Qt::NoFocus);
    m_pHearAgain->setToolTip(QStringLiteral("Hør brevet igjen"));
    connect(m_pHearAgain, &QToolButton::clicked, this, [this] { SayLetter(); });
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
    m_senderPicture = QImage();
    m_recipientPicture = QImage();
    m_letterWords.clear();
    m_rowOfWord.clear();
    for (QLabel* photo : m_letterPhotos)
        delete photo;
    m_letterPhotos.clear();
    m_bAnswering = false;
    m_bThrowing = false;
    // Both buttons on, as the inbox leaves them: back from an answer given up
    // the compose screen had switched Next off.
    Host().EnableNext(BackButton::Enable);
    CEmail* email = m_stores.session.GetCurrentEmail();
    m_bSentLetter = IsSentLetter(m_stores.sent, email);
    m_pAnswer->setVisible(!m_bSentLetter && AnswerableSender() != nullptr);
    m_pBin->setVisible(email != nullptr && !m_bSentLetter);
    if (email == nullptr)
        return;
    // From and To say who wrote it: for her own letter, she is on the left.
    m_senderPicture = ReadPicture(FindPerson(email->GetFrom()));
    m_recipientPicture = ReadPicture(FindPerson(email->GetTo()));
    const CUser* reader = m_stores.session.GetCurrentUser();
    // The words of the letter's symbol line are in its recipient's language.
    const std::string lineLanguage =
        reader != nullptr ? LineLanguage(m_stores.users, *email, m_bSentLetter, *reader) : std::string();
    // E-mails loaded from the file carry no symbol ids: they are read from the body here.
    if (email->GetSymbolCount() == 0)
        email->DecodeSymbolsIn(lineLanguage, m_stores.languages, m_stores.symbols);

    // A fresh list each time: pictures of earlier e-mails are not shown again.
    m_pImageList = std::make_unique<platform::CImageList>(QSize(kSymbolSize, kSymbolSize));
    platform::CImageList& images = *m_pImageList;
    const int language =
        m_stores.languages.FindLanguage(reader != nullptr ? reader->GetLanguage() : std::string());
    const bool wordsUnder =
        reader != nullptr &&
        platform::HasWordsUnderPictures(platform::WordsUnderPicturesPath(m_stores.session.GetFolder()),
                                        reader->GetId());
    const bool photos = ShowLetterPhotos(MailPictures(email->GetMimeHeaders(), email->GetBody()),
                                         LetterPhotoArea(wordsUnder));
    m_listSymbols->setGeometry(photos ? BesidePhotos(SymbolListRect(wordsUnder))
                                      : SymbolListRect(wordsUnder));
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
    // The whole letter is read aloud, in order; each word that shows a
    // picture has its row, lit up as the word is heard. A word of the line
    // that no symbol here has shows the picture the letter brought for it,
    // when it brought one: a family's own symbol from another machine.
    const std::vector<CSymbolMailPicture> letterSymbols =
        SymbolMailPictures(email->GetMimeHeaders(), email->GetBody());
    QImage unknownPicture;
    {
        std::int32_t height = 0;
        std::int32_t width = 0;
        // An empty path is the unknown picture.
        if (!platform::LoadBitmapFile(QString(), unknownPicture, nullptr, height, width))
            unknownPicture = QImage();
    }
    for (const CLetterWord& word : LetterWords(*email, lineLanguage, m_stores.languages, m_stores.symbols))
    {
        const std::u32string emoji = EmojiOfMark(word.text);
        m_letterWords << (emoji.empty()
                              ? platform::FromCp1252(word.text)
                              : QString::fromUcs4(emoji.data(), static_cast<qsizetype>(emoji.size())));
        const CSymbol* symbol = word.symbolId != 0 ? m_stores.symbols.FindById(word.symbolId) : nullptr;
        const CSymbolMailPicture* brought =
            symbol == nullptr && word.lineWord ? FindSymbolMailPicture(letterSymbols, word.text) : nullptr;
        QImage picture;
        std::optional<std::string> said;
        if (symbol != nullptr)
        {
            std::int32_t height = 0;
            std::int32_t width = 0;
            // A symbol whose picture cannot be read is left out.
            if (!platform::LoadBitmapFile(platform::FromFilePath(symbol->GetPath()), picture, nullptr, height,
                                          width))
                picture = QImage();
            // A symbol the language has no word for stays silent when clicked.
            said = m_stores.languages.FindWord(language, symbol->GetName());
        }
        else if (brought != nullptr)
        {
            picture = platform::SymbolPictureOfPng(brought->png);
            said = word.text;
        }
        else if (word.lineWord &&
                 m_stores.languages.FindSymbol(m_stores.languages.FindLanguage(lineLanguage), word.text))
        {
            // A word for a symbol this machine has no more (a family's own,
            // removed since): the unknown picture holds its place, with the word.
            picture = unknownPicture;
            said = word.text;
        }
        if (picture.isNull() || m_listSymbols->count() >= CEmail::kMaxSymbols)
        {
            m_rowOfWord.push_back(-1);
            continue;
        }
        m_rowOfWord.push_back(m_listSymbols->count());
        const int index = images.AddMasked(picture, qRgb(0, 0, 0));
        auto* item = new QListWidgetItem(QIcon(images.GetImage(index)), QString(), m_listSymbols);
        item->setData(Qt::UserRole, static_cast<qulonglong>(symbol != nullptr ? symbol->GetId() : 0));
        item->setSizeHint(cell);
        if (said)
        {
            item->setData(kWordRole, QByteArray::fromStdString(*said));
            if (wordsUnder || (symbol == nullptr && brought == nullptr))
                item->setText(platform::FromCp1252(*said));
        }
    }
    m_pHearAgain->setEnabled(!m_letterWords.isEmpty());
    update();
    SayLetter();
}

QRect CMessageScreen::LetterPhotoArea(bool wordsUnder)
{
    const QRect symbols = SymbolListRect(wordsUnder);
    const QRect beside = BesidePhotos(symbols);
    return QRect(QPoint(beside.right() + 1 + kPhotoGap, symbols.top()), symbols.bottomRight());
}

bool CMessageScreen::ShowLetterPhotos(const std::vector<CMailPicture>& pictures, const QRect& area)
{
    if (pictures.empty())
        return false;
    // One photo takes the whole place; more share it in a grid of nearly square cells.
    const int count = static_cast<int>(pictures.size());
    int columns = 1;
    while (columns * columns < count)
        ++columns;
    if (count == 2)
        columns = 2;
    const int rows = (count + columns - 1) / columns;
    const QSize cell((area.width() - (columns - 1) * kPhotoGap) / columns,
                     (area.height() - (rows - 1) * kPhotoGap) / rows);
    for (int i = 0; i < count; ++i)
    {
        const CMailPicture& picture = pictures[static_cast<std::size_t>(i)];
        const QImage decoded = platform::DecodeLetterPicture(picture.bytes, cell);
        if (decoded.isNull())
            continue;
        const QRect place(area.topLeft() + QPoint((i % columns) * (cell.width() + kPhotoGap),
                                                  (i / columns) * (cell.height() + kPhotoGap)),
                          cell);
        auto* photo = new QLabel(this);
        photo->setObjectName(QStringLiteral("letterPhoto"));
        photo->setPixmap(QPixmap::fromImage(decoded));
        QRect shown(QPoint(0, 0), decoded.size());
        shown.moveCenter(place.center());
        photo->setGeometry(shown);
        photo->show();
        m_letterPhotos.push_back(photo);
    }
    return !m_letterPhotos.empty();
}

void CMessageScreen::SayLetter()
{
    LightWord(-1);
    const CUser* reader = m_stores.session.GetCurrentUser();
    QPointer<CMessageScreen> self(this);
    platform::SayText(m_letterWords, reader != nullptr ? reader->GetLanguage() : std::string(),
                      [self](int index)
                      {
                          if (self)
                              self->LightWord(index);
                      });
}

void CMessageScreen::LightWord(int index)
{
    const int row = index >= 0 && static_cast<std::size_t>(index) < m_rowOfWord.size()
                        ? m_rowOfWord[static_cast<std::size_t>(index)]
                        : -1;
    for (int i = 0; i < m_listSymbols->count(); ++i)
        m_listSymbols->item(i)->setBackground(i == row ? QBrush(kHeardHighlight) : QBrush());
}

int CMessageScreen::OnNext(bool forward)
{
    platform::StopSpeaking();
    LightWord(-1);
    CEmail* email = m_stores.session.GetCurrentEmail();
    // Her own letters are read already and kept apart from the mailbox.
    if (email != nullptr && !m_bSentLetter)
        MarkRead(*email);
    if (!forward)
        return screens::Inbox;
    if (std::exchange(m_bThrowing, false) && email != nullptr && !m_bSentLetter)
    {
        const std::vector<std::string> errors = ThrowAway(m_stores, email->GetId());
        for (const std::string& error : errors)
            platform::ShowMessage(error);
        // Heard after the page turn, which would cut it off.
        if (errors.empty())
            QTimer::singleShot(0, this, [this] { PlayThrowAwaySound(m_stores.session); });
        return screens::Inbox;
    }
    if (std::exchange(m_bAnswering, false) && !m_bSentLetter)
    {
        if (CUser* sender = AnswerableSender())
        {
            m_stores.session.SetRecipient(sender);
            return screens::Compose;
        }
    }
    return screens::Start;
}

void CMessageScreen::MarkRead(CEmail& email) const
{
    if (email.IsRead())
        return;
    email.SetRead(true);
    // Saved at once, so that an e-mail once read stays read after a restart.
    try
    {
        m_stores.mailbox.Save();
    }
    catch (const std::exception& error)
    {
        platform::ShowMessage("Beklager, men e-posten kunne ikke lagres:\n\n" + std::string(error.what()));
    }
}

QList<QWidget*> CMessageScreen::KeyboardOrder() const
{
    return {m_pAnswer, m_pBin};
}

CUser* CMessageScreen::AnswerableSender() const
{
    const CEmail* email = m_stores.session.GetCurrentEmail();
    const CUser* reader = m_stores.session.GetCurrentUser();
    if (email == nullptr || reader == nullptr)
        return nullptr;
    const std::int64_t id = m_stores.users.FindIdByEmail(email->GetFrom());
    if (id < 0)
        return nullptr;
    CUser* sender = m_stores.users.FindById(static_cast<std::uint32_t>(id));
    if (sender == nullptr || sender->GetEmail().empty() || !reader->IsFriend(sender->GetId()))
        return nullptr;
    return sender;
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
