#include "users/OwnSymbolsDlg.h"

#include "model/MailPictures.h"
#include "model/OwnSymbols.h"
#include "model/Stores.h"
#include "platform/gui/MailPicture.h"
#include "platform/gui/Prompts.h"
#include "platform/gui/SymbolPhoto.h"
#include "platform/gui/Text.h"
#include "users/OwnSymbolEditDlg.h"

#include <QFile>
#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace users
{

namespace
{

constexpr int kIconSide = 48;
// The letters' list names at most this many pictures, the newest letters'.
constexpr std::size_t kMostLetterSymbols = 40;

QListWidget* MakeList(QWidget* parent, const QString& name)
{
    auto* list = new QListWidget(parent);
    list->setObjectName(name);
    list->setIconSize(QSize(kIconSide, kIconSide));
    list->setMinimumSize(360, 170);
    return list;
}

QIcon SymbolIcon(const QImage& symbol)
{
    return symbol.isNull() ? QIcon() : QIcon(QPixmap::fromImage(platform::ShownSymbolPicture(symbol)));
}

} // namespace

COwnSymbolsDlg::COwnSymbolsDlg(QWidget* parent, CStores& stores)
    : QDialog(parent), m_stores(stores), m_pOwn(std::make_unique<COwnSymbols>(stores.session.GetFolder()))
{
    setObjectName(QStringLiteral("ownSymbolsDialog"));
    setWindowTitle(QStringLiteral("Egne symboler"));
    auto* layout = new QVBoxLayout(this);

    auto* intro =
        new QLabel(QStringLiteral("Egne bilder som symboler: familien, kjæledyret, hytta, barnehagen. "
                                  "De står først i sin kategori."),
                   this);
    intro->setWordWrap(true);
    layout->addWidget(intro);
    auto* own = new QGridLayout;
    m_pList = MakeList(this, QStringLiteral("ownSymbols"));
    own->addWidget(m_pList, 0, 0, 4, 1);
    auto* add = new QPushButton(QStringLiteral("Nytt symbol..."), this);
    add->setObjectName(QStringLiteral("newSymbol"));
    m_pChange = new QPushButton(QStringLiteral("Endre symbol..."), this);
    m_pChange->setObjectName(QStringLiteral("changeSymbol"));
    m_pRemove = new QPushButton(QStringLiteral("Fjern symbol"), this);
    m_pRemove->setObjectName(QStringLiteral("removeSymbol"));
    own->addWidget(add, 0, 1);
    own->addWidget(m_pChange, 1, 1);
    own->addWidget(m_pRemove, 2, 1);
    layout->addLayout(own);

    auto* lettersIntro =
        new QLabel(QStringLiteral("Bilder som har kommet i brev, for ord som ikke har et symbol her:"), this);
    lettersIntro->setWordWrap(true);
    layout->addWidget(lettersIntro);
    auto* letters = new QGridLayout;
    m_pLetterList = MakeList(this, QStringLiteral("letterSymbols"));
    letters->addWidget(m_pLetterList, 0, 0, 2, 1);
    m_pKeep = new QPushButton(QStringLiteral("Ta vare på som eget symbol..."), this);
    m_pKeep->setObjectName(QStringLiteral("keepSymbol"));
    letters->addWidget(m_pKeep, 0, 1);
    layout->addLayout(letters);

    auto* later =
        new QLabel(QStringLiteral("Nye og endrede symboler vises for barna neste gang Vimlo starter."), this);
    later->setWordWrap(true);
    layout->addWidget(later);
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("ok"));
    layout->addWidget(ok, 0, Qt::AlignLeft);

    connect(add, &QPushButton::clicked, this, &COwnSymbolsDlg::OnNew);
    connect(m_pChange, &QPushButton::clicked, this, &COwnSymbolsDlg::OnChange);
    connect(m_pRemove, &QPushButton::clicked, this, &COwnSymbolsDlg::OnRemove);
    connect(m_pKeep, &QPushButton::clicked, this, &COwnSymbolsDlg::OnKeep);
    connect(m_pList, &QListWidget::itemDoubleClicked, this, &COwnSymbolsDlg::OnChange);
    connect(m_pList, &QListWidget::currentRowChanged, this,
            [this](int row)
            {
                m_pChange->setEnabled(row >= 0);
                m_pRemove->setEnabled(row >= 0);
            });
    connect(m_pLetterList, &QListWidget::currentRowChanged, this,
            [this](int row) { m_pKeep->setEnabled(row >= 0); });
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);

    FillLists();
    add->setFocus();
}

COwnSymbolsDlg::~COwnSymbolsDlg() = default;

void COwnSymbolsDlg::FillLists()
{
    m_pOwn->Load();
    m_pList->clear();
    const std::vector<std::string> languages = COwnSymbolEditDlg::FamilyLanguages(m_stores);
    for (const COwnSymbol& symbol : m_pOwn->GetAll())
    {
        // Its words in the family's languages.
        QStringList words;
        for (const std::string& language : languages)
            if (const auto found = symbol.words.find(language); found != symbol.words.end())
                words << platform::FromCp1252(found->second);
        const QString word = words.join(QStringLiteral(" / "));
        const QImage picture =
            platform::ReadSymbolPhoto(platform::FromFilePath(m_pOwn->PictureFile(symbol.name)));
        auto* row = new QListWidgetItem(SymbolIcon(picture),
                                        QStringLiteral("%1 (%2)").arg(word, CategoryName(symbol.category)));
        row->setData(Qt::UserRole, QString::fromStdString(symbol.name));
        m_pList->addItem(row);
    }
    m_pList->setCurrentRow(-1);
    m_pChange->setEnabled(false);
    m_pRemove->setEnabled(false);

    m_letterSymbols = FindLetterSymbols();
    m_pLetterList->clear();
    for (const LetterSymbol& letterSymbol : m_letterSymbols)
        m_pLetterList->addItem(
            new QListWidgetItem(SymbolIcon(platform::SymbolPictureOfPng(letterSymbol.png)),
                                QStringLiteral("%1 (%2)").arg(platform::FromCp1252(letterSymbol.word),
                                                              platform::FromCp1252(letterSymbol.language))));
    m_pLetterList->setCurrentRow(-1);
    m_pKeep->setEnabled(false);
}

std::vector<COwnSymbolsDlg::LetterSymbol> COwnSymbolsDlg::FindLetterSymbols() const
{
    std::vector<LetterSymbol> found;
    const auto known = [this](const std::string& language, const std::string& word)
    {
        if (m_pOwn->WordTakenBy(language, word, std::string()))
            return true;
        // A word the tables still give an own symbol removed since the start is free again.
        const auto symbol = m_stores.languages.FindSymbol(m_stores.languages.FindLanguage(language), word);
        return symbol && !IsOwnSymbolName(*symbol);
    };
    for (int i = m_stores.mailbox.GetCount() - 1; i >= 0 && found.size() < kMostLetterSymbols; --i)
    {
        const CEmail* email = m_stores.mailbox.GetAt(i);
        const std::int64_t readerId = m_stores.users.FindIdByEmail(email->GetTo());
        const CUser* reader =
            readerId < 0 ? nullptr : m_stores.users.FindById(static_cast<std::uint32_t>(readerId));
        if (reader == nullptr || email->GetMimeHeaders().empty())
            continue;
        const std::string language = reader->GetLanguage();
        for (CSymbolMailPicture& picture : SymbolMailPictures(email->GetMimeHeaders(), email->GetBody()))
        {
            const bool listed = std::any_of(found.begin(), found.end(),
                                            [&](const LetterSymbol& s)
                                            { return s.language == language && s.word == picture.word; });
            if (listed || known(language, picture.word) || found.size() >= kMostLetterSymbols)
                continue;
            found.push_back(LetterSymbol{language, std::move(picture.word), std::move(picture.png)});
        }
    }
    return found;
}

std::string COwnSymbolsDlg::SelectedName() const
{
    const QListWidgetItem* row = m_pList->currentItem();
    return row != nullptr && row->isSelected() ? row->data(Qt::UserRole).toString().toStdString()
                                               : std::string();
}

void COwnSymbolsDlg::OpenEditor(COwnSymbolEditDlg* editor)
{
    editor->setAttribute(Qt::WA_DeleteOnClose);
    connect(editor, &QDialog::accepted, this, &COwnSymbolsDlg::FillLists);
    editor->open();
}

void COwnSymbolsDlg::OnNew()
{
    OpenEditor(new COwnSymbolEditDlg(this, m_stores, *m_pOwn, std::string()));
}

void COwnSymbolsDlg::OnChange()
{
    const std::string name = SelectedName();
    if (!name.empty())
        OpenEditor(new COwnSymbolEditDlg(this, m_stores, *m_pOwn, name));
}

void COwnSymbolsDlg::OnKeep()
{
    const int row = m_pLetterList->currentRow();
    if (row < 0 || static_cast<std::size_t>(row) >= m_letterSymbols.size())
        return;
    const LetterSymbol& chosen = m_letterSymbols[static_cast<std::size_t>(row)];
    OpenEditor(new COwnSymbolEditDlg(this, m_stores, *m_pOwn, platform::SymbolPictureOfPng(chosen.png),
                                     chosen.language, chosen.word));
}

void COwnSymbolsDlg::OnRemove()
{
    const std::string name = SelectedName();
    if (name.empty())
        return;
    const QString word = m_pList->currentItem()->text();
    if (!platform::Ask(this, QStringLiteral("Er du sikker på at du vil slette symbolet %1 ? Brevene der det "
                                            "er brukt, blir ikke slettet.")
                                 .arg(word)))
        return;
    m_pOwn->Remove(name);
    try
    {
        m_pOwn->Save();
    }
    catch (const std::exception& error)
    {
        platform::Tell(
            this,
            QStringLiteral("Endringene kunne ikke lagres:\n%1").arg(platform::FromCp1252(error.what())));
        FillLists();
        return;
    }
    // Without its words first, then without its picture: a picture left
    // behind by a stop in between is only a symbol without a word.
    QFile::remove(platform::FromFilePath(m_pOwn->PictureFile(name)));
    FillLists();
}

} // namespace users
