#include "users/HeldMailDlg.h"

#include "model/MailAddress.h"
#include "model/Stores.h"
#include "platform/FileIo.h"
#include "platform/gui/BitmapFile.h"
#include "platform/gui/ImageList.h"
#include "platform/gui/Prompts.h"
#include "platform/gui/Text.h"
#include "platform/settings/HeldMailSetting.h"
#include "users/DialogUnits.h"
#include "users/UserWidgets.h"
#include "widgets/Colours.h"

#include <QCheckBox>
#include <QDateTime>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace users
{

namespace
{

// A body without symbols is shown as text, this far.
constexpr qsizetype kLongestText = 120;

// "mandag 1. januar 2024 kl. 10:00", in the machine's time zone.
QString DateText(std::uint32_t time)
{
    static const QLocale norwegian(QLocale::NorwegianBokmal);
    return norwegian.toString(QDateTime::fromSecsSinceEpoch(time),
                              QStringLiteral("dddd d. MMMM yyyy 'kl.' HH:mm"));
}

// Who the e-mail was fetched for: the children's names, or the address when
// nobody has it any more.
QString ReaderText(const CStores& stores, const CEmail& email)
{
    QStringList names;
    for (const CUser* reader : HeldMailReaders(stores.users, email))
        names << platform::FromCp1252(reader->GetName());
    return names.isEmpty() ? platform::FromCp1252(email.GetTo()) : names.join(QStringLiteral(", "));
}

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

// The start of a body that has no symbols, on one line.
QString BodyText(const CEmail& email)
{
    const QString text = platform::FromCp1252(email.GetBody()).simplified();
    if (text.isEmpty())
        return QStringLiteral("(Ingen symboler og ingen tekst.)");
    return QStringLiteral("(Ingen symboler.) ") +
           (text.size() > kLongestText ? text.left(kLongestText) + QStringLiteral("...") : text);
}

} // namespace

CHeldMailDlg::CHeldMailDlg(QWidget* parent, CStores& stores) : QDialog(parent), m_stores(stores)
{
    setObjectName(QStringLiteral("heldMailDialog"));
    setWindowTitle(QStringLiteral("E-post som venter"));
    const CDialogUnits du(font());
    setFixedSize(du.X(330), du.Y(260));

    AddText(
        this, du,
        QStringLiteral("E-post fra avsendere som ikke er barnets venner, vises ikke for barnet før en voksen "
                       "har sluppet den gjennom. E-post uten avsenderadresse venter alltid her."),
        7, 7, 316, 18);
    m_pHold = new QCheckBox(QStringLiteral("Hold e-post fra ukjente"), this);
    m_pHold->setObjectName(QStringLiteral("holdStrangers"));
    m_pHold->setChecked(platform::LoadHoldStrangers(platform::HeldMailSettingPath()));
    Place(m_pHold, du, 7, 29, 120, 10);

    auto* scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("heldList"));
    scroll->setWidgetResizable(true);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Place(scroll, du, 7, 44, 316, 186);
    m_pRows = new QWidget;
    m_pLayout = new QVBoxLayout(m_pRows);
    m_pLayout->setContentsMargins(4, 4, 4, 4);
    scroll->setWidget(m_pRows);

    AddLine(this, du, 5, 236, 320);
    auto* close = AddButton(this, du, QStringLiteral("close"), QStringLiteral("Lukk"), 273, 241, 50, 14);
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
    const QString from = IsUsableAddress(email.GetFrom()) ? platform::FromCp1252(email.GetFrom())
                                                          : QStringLiteral("(ingen avsenderadresse)");
    auto* text = new QVBoxLayout;
    auto* about = new QLabel(QStringLiteral("Til: %1\nFra: %2\n%3")
                                 .arg(ReaderText(m_stores, email), from, DateText(email.GetTime())),
                             row);
    about->setObjectName(QStringLiteral("about"));
    about->setTextInteractionFlags(Qt::TextSelectableByMouse);
    text->addWidget(about);
    auto* symbols = new QLabel(row);
    symbols->setObjectName(QStringLiteral("symbols"));
    const QPixmap strip = SymbolStrip(m_stores, email);
    if (strip.isNull())
    {
        symbols->setText(BodyText(email));
        symbols->setWordWrap(true);
    }
    else
        symbols->setPixmap(strip);
    text->addWidget(symbols);
    layout->addLayout(text, 1);

    auto* buttons = new QVBoxLayout;
    auto* release = new QPushButton(QStringLiteral("Slipp gjennom"), row);
    release->setObjectName(QStringLiteral("release"));
    auto* remove = new QPushButton(QStringLiteral("Slett"), row);
    remove->setObjectName(QStringLiteral("delete"));
    buttons->addWidget(release);
    buttons->addWidget(remove);
    buttons->addStretch();
    layout->addLayout(buttons);

    connect(release, &QPushButton::clicked, this, [this, id] { OnRelease(id); });
    connect(remove, &QPushButton::clicked, this, [this, id] { OnDelete(id); });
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
    TellErrors(ReleaseHeldMail(m_stores, id));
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
