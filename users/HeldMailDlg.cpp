#include "users/HeldMailDlg.h"

#include "model/HeldHeaders.h"
#include "model/MailAddress.h"
#include "model/MailPictures.h"
#include "model/MimeText.h"
#include "model/ReplyText.h"
#include "model/Stores.h"
#include "platform/FileIo.h"
#include "platform/gui/BitmapFile.h"
#include "platform/gui/ImageList.h"
#include "platform/gui/LetterPicture.h"
#include "platform/gui/Prompts.h"
#include "platform/gui/Text.h"
#include "platform/settings/HeldMailSetting.h"
#include "users/DialogUnits.h"
#include "users/LetterTexts.h"
#include "users/SchoolLock.h"
#include "users/UserWidgets.h"
#include "widgets/Colours.h"

#include <QCheckBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace users
{

namespace
{

// The symbols as the child would see them, on the screens' blue, in rows.
QPixmap SymbolStrip(const CStores& stores, const CEmail& email)
{
    platform::CImageList images(QSize(CHeldMailDlg::kSymbolSize, CHeldMailDlg::kSymbolSize));
    for (int i = 0; i < email.GetSymbolCount(); ++i)
    {
        const CSymbol* symbol = stores.symbols.FindById(email.GetSymbolAt(i));
        QImage picture;
        std::int32_t height = 0;
        std::int32_t width = 0;
        // A symbol whose picture cannot be read is left out, as on the message screen.
        if (symbol != nullptr && platform::LoadBitmapFile(platform::FromFilePath(symbol->GetPath()), picture,
                                                          nullptr, height, width))
            images.AddMasked(picture, qRgb(0, 0, 0));
    }
    const int count = images.GetImageCount();
    if (count == 0)
        return {};
    constexpr int kCell = CHeldMailDlg::kSymbolSize + 4;
    const int columns = std::min(count, CHeldMailDlg::kSymbolsInARow);
    const int rows = (count + CHeldMailDlg::kSymbolsInARow - 1) / CHeldMailDlg::kSymbolsInARow;
    QPixmap strip(columns * kCell, rows * kCell);
    strip.fill(kScreenBlue);
    QPainter painter(&strip);
    for (int i = 0; i < count; ++i)
        images.Draw(painter, i,
                    QPoint(i % CHeldMailDlg::kSymbolsInARow * kCell + 2,
                           i / CHeldMailDlg::kSymbolsInARow * kCell + 2));
    return strip;
}

// The photos and drawings that came with the letter, each fitted into a small
// box, in rows; a picture that cannot be decoded is left out. Null when none
// can be shown. Only the letter's own parts are shown: nothing is fetched.
QWidget* LetterPhotos(const CEmail& email, QWidget* parent)
{
    const QSize box(CHeldMailDlg::kPhotoSize, CHeldMailDlg::kPhotoSize);
    std::vector<QImage> decoded;
    for (const CMailPicture& picture : MailPictures(email.GetMimeHeaders(), email.GetBody()))
    {
        QImage image = platform::DecodeLetterPicture(picture.bytes, box);
        if (!image.isNull())
            decoded.push_back(std::move(image));
    }
    if (decoded.empty())
        return nullptr;
    auto* photos = new QWidget(parent);
    photos->setObjectName(QStringLiteral("photos"));
    auto* layout = new QVBoxLayout(photos);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new QLabel(QStringLiteral("Bilder i brevet:"), photos));
    auto* grid = new QGridLayout;
    for (int i = 0; i < static_cast<int>(decoded.size()); ++i)
    {
        const QImage& image = decoded[static_cast<std::size_t>(i)];
        auto* photo = new QLabel(photos);
        photo->setObjectName(QStringLiteral("photo"));
        photo->setPixmap(QPixmap::fromImage(image));
        photo->setFixedSize(image.size());
        grid->addWidget(photo, i / CHeldMailDlg::kPhotosInARow, i % CHeldMailDlg::kPhotosInARow,
                        Qt::AlignLeft | Qt::AlignTop);
    }
    grid->setColumnStretch(CHeldMailDlg::kPhotosInARow, 1);
    layout->addLayout(grid);
    return photos;
}

// A text as plain text, cut where a letter has been judged long before.
QString Shown(const std::string& text)
{
    QString shown = platform::FromCp1252(text).trimmed();
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    if (shown.isEmpty())
        return QStringLiteral("(Ingen tekst.)");
    return shown.size() > CHeldMailDlg::kLongestText
               ? shown.left(CHeldMailDlg::kLongestText) + QStringLiteral("...")
               : shown;
}

// Who wrote it, what about and when, as the header lines kept with it say;
// the held record's own address and time where they are missing.
QString AboutText(const CStores& stores, const CEmail& email)
{
    const std::string lines = stores.held.GetHeaderLines(email.GetId());
    QStringList about;
    about << QStringLiteral("Til: %1").arg(LetterChildrenText(stores, email));
    about << QStringLiteral("Fra: %1").arg(IsUsableAddress(email.GetFrom())
                                               ? platform::FromCp1252(email.GetFrom())
                                               : QStringLiteral("(ingen avsenderadresse)"));
    const std::string name = SenderDisplayName(HeldHeaderValue(lines, "From"));
    if (!name.empty())
        about << QStringLiteral("Navn: %1").arg(platform::FromCp1252(name));
    const std::string replyTo = HeldHeaderValue(lines, "Reply-To");
    if (!replyTo.empty())
        about << QStringLiteral("Svar til: %1").arg(platform::FromCp1252(DecodeHeaderWords(replyTo)));
    const std::string subject = DecodeHeaderWords(HeldHeaderValue(lines, "Subject"));
    about << QStringLiteral("Emne: %1")
                 .arg(subject.empty() ? QStringLiteral("(uten emne)")
                                      : platform::FromCp1252(subject).simplified());
    about << QStringLiteral("Dato: %1").arg(LetterDateText(email.GetTime()));
    return about.join(QLatin1Char('\n'));
}

// A label that shows text as text: no link in it is made clickable or opened,
// and nothing is fetched for it.
QLabel* PlainLabel(const QString& objectName, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setObjectName(objectName);
    label->setTextFormat(Qt::PlainText);
    label->setOpenExternalLinks(false);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    label->setWordWrap(true);
    return label;
}

} // namespace

CHeldMailDlg::CHeldMailDlg(QWidget* parent, CStores& stores) : QDialog(parent), m_stores(stores)
{
    setObjectName(QStringLiteral("heldMailDialog"));
    setWindowTitle(QStringLiteral("E-post som venter"));
    const CDialogUnits du(font());
    setFixedSize(du.X(330), du.Y(300));

    AddText(
        this, du,
        QStringLiteral("E-post fra avsendere som ikke er barnets venner, vises ikke for barnet før en voksen "
                       "har sluppet den gjennom. E-post uten avsenderadresse venter alltid her."),
        7, 7, 316, 18);
    m_pHold = new QCheckBox(QStringLiteral("Hold e-post fra ukjente"), this);
    m_pHold->setObjectName(QStringLiteral("holdStrangers"));
    m_pHold->setChecked(platform::LoadHoldStrangers(platform::HeldMailSettingReadPath()));
    Place(m_pHold, du, 7, 29, 120, 10);
    if (IsLockedBySchool(platform::SchoolSetting::HeldMail))
        ShowLockedBySchool(this, du, {m_pHold});

    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("heldList"));
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Place(scroll, du, 7, 44, 316, 226);
    m_pRows = new QWidget;
    m_pLayout = new QVBoxLayout(m_pRows);
    m_pLayout->setContentsMargins(4, 4, 4, 4);
    scroll->setWidget(m_pRows);

    AddLine(this, du, 5, 276, 320);
    auto* close = AddButton(this, du, QStringLiteral("close"), QStringLiteral("Lukk"), 273, 281, 50, 14);
    close->setDefault(true);

    connect(m_pHold, &QCheckBox::toggled, this, &CHeldMailDlg::OnHold);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    FillList();
}

void CHeldMailDlg::FillList()
{
    // A row may be the one whose button was just clicked: it goes once the click is over.
    while (QLayoutItem* item = m_pLayout->takeAt(0))
    {
        if (QWidget* widget = item->widget())
        {
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
    for (int i = 0; i < m_stores.held.GetCount(); ++i)
        m_pLayout->addWidget(MakeRow(*m_stores.held.GetAt(i)));
    if (m_stores.held.GetCount() == 0)
    {
        auto* nothing = new QLabel(QStringLiteral("Ingen e-post venter."), m_pRows);
        nothing->setObjectName(QStringLiteral("nothingHeld"));
        m_pLayout->addWidget(nothing);
    }
    const int blockedCount = static_cast<int>(m_stores.held.GetBlocked().GetAll().size());
    if (blockedCount > 0)
    {
        auto* heading = new QLabel(QStringLiteral("Blokkerte avsendere:"), m_pRows);
        heading->setObjectName(QStringLiteral("blockedHeading"));
        m_pLayout->addWidget(heading);
    }
    for (int i = 0; i < blockedCount; ++i)
        m_pLayout->addWidget(MakeBlockedRow(i));
    m_pLayout->addStretch();
}

QWidget* CHeldMailDlg::MakeRow(CEmail& email)
{
    const std::uint32_t id = email.GetId();
    auto* row = new QFrame(m_pRows);
    row->setObjectName(QStringLiteral("held%1").arg(id));
    row->setFrameShape(QFrame::StyledPanel);
    auto* layout = new QHBoxLayout(row);

    const std::vector<CUser*> readers = HeldMailReaders(m_stores.users, email);
    if (email.GetSymbolCount() == 0)
        email.DecodeSymbolsIn(readers.empty() ? std::string() : readers.front()->GetLanguage(),
                              m_stores.languages, m_stores.symbols);
    auto* text = new QVBoxLayout;
    QLabel* about = PlainLabel(QStringLiteral("about"), row);
    about->setText(AboutText(m_stores, email));
    text->addWidget(about);

    // What the writer wrote himself first; a reply's quoted part is a click away.
    const std::string whole = MimeMessageText(email.GetMimeHeaders(), email.GetBody());
    const QString ownText = Shown(OwnText(whole));
    const QString wholeText = Shown(whole);
    QLabel* written = PlainLabel(QStringLiteral("text"), row);
    written->setText(ownText);
    text->addWidget(written);
    if (wholeText != ownText)
    {
        auto* toggle = new QPushButton(QStringLiteral("Vis hele teksten"), row);
        toggle->setObjectName(QStringLiteral("wholeText"));
        toggle->setCheckable(true);
        connect(toggle, &QPushButton::toggled, row,
                [written, toggle, ownText, wholeText](bool showWhole)
                {
                    written->setText(showWhole ? wholeText : ownText);
                    toggle->setText(showWhole ? QStringLiteral("Vis bare det nye")
                                              : QStringLiteral("Vis hele teksten"));
                });
        text->addWidget(toggle, 0, Qt::AlignLeft);
    }

    auto* symbols = new QLabel(row);
    symbols->setObjectName(QStringLiteral("symbols"));
    const QPixmap strip = SymbolStrip(m_stores, email);
    if (strip.isNull())
        symbols->setText(QStringLiteral("(Ingen symboler.)"));
    else
        symbols->setPixmap(strip);
    text->addWidget(symbols);
    if (QWidget* photos = LetterPhotos(email, row))
        text->addWidget(photos);
    layout->addLayout(text, 1);

    auto* buttons = new QVBoxLayout;
    auto* release = new QPushButton(QStringLiteral("Slipp gjennom..."), row);
    release->setObjectName(QStringLiteral("release"));
    auto* remove = new QPushButton(QStringLiteral("Slett"), row);
    remove->setObjectName(QStringLiteral("delete"));
    buttons->addWidget(release);
    buttons->addWidget(remove);
    if (IsUsableAddress(email.GetFrom()))
    {
        auto* block = new QPushButton(QStringLiteral("Blokker avsender..."), row);
        block->setObjectName(QStringLiteral("block"));
        buttons->addWidget(block);
        connect(block, &QPushButton::clicked, this, [this, id] { OnBlock(id); });
    }
    buttons->addStretch();
    layout->addLayout(buttons);

    connect(release, &QPushButton::clicked, this, [this, id] { OnRelease(id); });
    connect(remove, &QPushButton::clicked, this, [this, id] { OnDelete(id); });
    return row;
}

QWidget* CHeldMailDlg::MakeBlockedRow(int index)
{
    const BlockedSender& blocked = m_stores.held.GetBlocked().GetAll().at(static_cast<std::size_t>(index));
    auto* row = new QFrame(m_pRows);
    row->setObjectName(QStringLiteral("blocked%1").arg(index));
    row->setFrameShape(QFrame::StyledPanel);
    auto* layout = new QHBoxLayout(row);
    CEmail to;
    to.SetTo(blocked.reader);
    QLabel* about = PlainLabel(QStringLiteral("about"), row);
    about->setText(QStringLiteral("Blokkert for %1: %2\nE-post stoppet siden: %3")
                       .arg(LetterChildrenText(m_stores, to), platform::FromCp1252(blocked.sender))
                       .arg(blocked.dropped));
    layout->addWidget(about, 1);
    auto* unblock = new QPushButton(QStringLiteral("Opphev blokkering"), row);
    unblock->setObjectName(QStringLiteral("unblock"));
    layout->addWidget(unblock, 0, Qt::AlignTop);
    connect(unblock, &QPushButton::clicked, this, [this, index] { OnUnblock(index); });
    return row;
}

void CHeldMailDlg::OnHold(bool hold)
{
    try
    {
        platform::SaveHoldStrangers(platform::HeldMailSettingPath(), hold);
    }
    catch (const platform::FileError& error)
    {
        platform::Tell(
            this,
            QStringLiteral("Innstillingen kunne ikke lagres:\n%1").arg(platform::FromCp1252(error.what())));
        const QSignalBlocker quiet(m_pHold);
        m_pHold->setChecked(!hold);
    }
}

void CHeldMailDlg::OnRelease(std::uint32_t id)
{
    const CEmail* email = m_stores.held.FindById(id);
    if (email == nullptr)
        return;
    const QString child = LetterChildrenText(m_stores, *email);
    const int choice = platform::Choose(
        this,
        QStringLiteral(
            "Vil du slippe gjennom bare dette brevet, eller også gjøre avsenderen til venn "
            "med %1?\n\n"
            "Bare dette brevet: %1 får dette brevet. Avsenderen blir ikke venn med %1, og senere "
            "e-post fra avsenderen venter her igjen.\n\n"
            "Også som venn: Avsenderen blir venn med %1. %1 kan da skrive til avsenderen, og senere "
            "e-post fra avsenderen kommer rett fram.")
            .arg(child),
        {QStringLiteral("Bare dette brevet"), QStringLiteral("Også som venn")});
    if (choice < 0)
        return;
    TellErrors(ReleaseHeldMail(m_stores, id, choice == 0 ? ReleaseAs::ThisLetterOnly : ReleaseAs::Friend));
    FillList();
}

void CHeldMailDlg::OnBlock(std::uint32_t id)
{
    const CEmail* email = m_stores.held.FindById(id);
    if (email == nullptr)
        return;
    const QString child = LetterChildrenText(m_stores, *email);
    if (!platform::Ask(this, QStringLiteral("Vil du blokkere %1 for %2?\n\n"
                                            "Denne e-posten slettes. Senere e-post fra denne adressen til %2 "
                                            "blir ikke vist for %2; her står bare hvor mange som er stoppet. "
                                            "Du kan oppheve blokkeringen her.")
                                 .arg(platform::FromCp1252(email->GetFrom()), child)))
        return;
    TellErrors(BlockHeldSender(m_stores, id));
    FillList();
}

void CHeldMailDlg::OnUnblock(int index)
{
    const auto& all = m_stores.held.GetBlocked().GetAll();
    if (index < 0 || static_cast<std::size_t>(index) >= all.size())
        return;
    const BlockedSender blocked = all[static_cast<std::size_t>(index)];
    TellErrors(UnblockSender(m_stores, blocked.reader, blocked.sender));
    FillList();
}

void CHeldMailDlg::OnDelete(std::uint32_t id)
{
    const CEmail* email = m_stores.held.FindById(id);
    if (email == nullptr)
        return;
    const QString from = IsUsableAddress(email->GetFrom()) ? platform::FromCp1252(email->GetFrom())
                                                           : QStringLiteral("en ukjent avsender");
    if (!platform::Ask(this, QStringLiteral("Vil du slette e-posten fra %1 for godt?").arg(from)))
        return;
    TellErrors(DeleteHeldMail(m_stores, id));
    FillList();
}

void CHeldMailDlg::TellErrors(const std::vector<std::string>& errors)
{
    for (const std::string& error : errors)
        platform::Tell(this, platform::FromCp1252(error));
}

QString HeldMailButtonText(const CStores& stores)
{
    const int count = stores.held.GetCount();
    return count == 0 ? QStringLiteral("E-post som venter...")
                      : QStringLiteral("E-post som venter (%1)...").arg(count);
}

} // namespace users
