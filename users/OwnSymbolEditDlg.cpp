#include "users/OwnSymbolEditDlg.h"

#include "model/OwnSymbols.h"
#include "model/Stores.h"
#include "model/SymbolNames.h"
#include "platform/ProgramFolders.h"
#include "platform/gui/Prompts.h"
#include "platform/gui/SymbolPhoto.h"
#include "platform/gui/Text.h"
#include "users/SymbolCrop.h"
#include "users/SymbolWordCheck.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QFormLayout>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace users
{

namespace
{

// The crop area: room to see a photo and aim the square.
constexpr int kCropSide = 320;
// A new symbol starts in "Ting", where most things a family photographs belong.
constexpr int kNewSymbolCategory = 3;
const QString kErrorStyle = QStringLiteral("color: #b00020");

QString ObjectName(const char* prefix, const std::string& language)
{
    return QLatin1String(prefix) + platform::FromCp1252(language);
}

} // namespace

QString CategoryName(int category)
{
    switch (category)
    {
    case 0:
        return QStringLiteral("Mennesker");
    case 1:
        return QStringLiteral("Mat og drikke");
    case 2:
        return QStringLiteral("Hjemme");
    case 3:
        return QStringLiteral("Ting");
    case 4:
        return QStringLiteral("Følelser");
    case 5:
        return QStringLiteral("Natur og dyr");
    case 6:
        return QStringLiteral("Lek");
    case 7:
        return QStringLiteral("Reise");
    default:
        return {};
    }
}

std::vector<std::string> COwnSymbolEditDlg::FamilyLanguages(const CStores& stores)
{
    std::vector<bool> used(static_cast<std::size_t>(stores.languages.GetCount()), false);
    for (int i = 0; i < stores.users.GetCount(); ++i)
    {
        const int language = stores.languages.FindLanguage(stores.users.GetAt(i)->GetLanguage());
        if (language >= 0)
            used[static_cast<std::size_t>(language)] = true;
    }
    const bool none = std::find(used.begin(), used.end(), true) == used.end();
    std::vector<std::string> languages;
    for (int i = 0; i < stores.languages.GetCount(); ++i)
        if ((none || used[static_cast<std::size_t>(i)]) && !stores.languages.GetAt(i).m_strName.empty() &&
            std::find(languages.begin(), languages.end(), stores.languages.GetAt(i).m_strName) ==
                languages.end())
            languages.push_back(stores.languages.GetAt(i).m_strName);
    return languages;
}

COwnSymbolEditDlg::COwnSymbolEditDlg(QWidget* parent, CStores& stores, COwnSymbols& own,
                                     const std::string& name)
    : QDialog(parent), m_stores(stores), m_own(own), m_strName(name)
{
    setObjectName(QStringLiteral("ownSymbolEditDialog"));
    setWindowTitle(QStringLiteral("Eget symbol"));

    auto* layout = new QVBoxLayout(this);
    auto* intro = new QLabel(
        QStringLiteral(
            "Velg et bilde eller en tegning. Dra firkanten dit symbolet skal være, eller flytt den med "
            "piltastene; + og - gjør den større og mindre."),
        this);
    intro->setWordWrap(true);
    layout->addWidget(intro);

    auto* choose = new QPushButton(QStringLiteral("Velg bilde..."), this);
    choose->setObjectName(QStringLiteral("choosePicture"));
    connect(choose, &QPushButton::clicked, this, &COwnSymbolEditDlg::ChoosePicture);
    layout->addWidget(choose, 0, Qt::AlignLeft);
    m_pPictureError = new QLabel(this);
    m_pPictureError->setObjectName(QStringLiteral("pictureError"));
    m_pPictureError->setStyleSheet(kErrorStyle);
    m_pPictureError->setWordWrap(true);
    layout->addWidget(m_pPictureError);

    auto* pictures = new QGridLayout;
    m_pCrop = new CSymbolCrop(this);
    m_pCrop->setObjectName(QStringLiteral("crop"));
    m_pCrop->setFixedSize(kCropSide, kCropSide);
    pictures->addWidget(m_pCrop, 0, 0, 2, 1);
    auto* previewLabel = new QLabel(QStringLiteral("Slik ser barna symbolet:"), this);
    pictures->addWidget(previewLabel, 0, 1, Qt::AlignBottom);
    m_pPreview = new QLabel(this);
    m_pPreview->setObjectName(QStringLiteral("preview"));
    m_pPreview->setFixedSize(platform::kSymbolPictureSide + 8, platform::kSymbolPictureSide + 8);
    m_pPreview->setAlignment(Qt::AlignCenter);
    m_pPreview->setStyleSheet(QStringLiteral("background: white; border: 1px solid black"));
    pictures->addWidget(m_pPreview, 1, 1, Qt::AlignTop);
    layout->addLayout(pictures);
    connect(m_pCrop, &CSymbolCrop::SquareChanged, this, &COwnSymbolEditDlg::ShowPreview);

    auto* form = new QFormLayout;
    m_pCategory = new QComboBox(this);
    m_pCategory->setObjectName(QStringLiteral("category"));
    for (int category = 0; category < kCategoryCount; ++category)
        m_pCategory->addItem(CategoryName(category));
    form->addRow(QStringLiteral("Kategori:"), m_pCategory);

    const COwnSymbol* known = m_own.Find(m_strName);
    m_pCategory->setCurrentIndex(known != nullptr ? known->category : kNewSymbolCategory);
    for (const std::string& language : FamilyLanguages(m_stores))
    {
        auto* edit = new QLineEdit(this);
        edit->setObjectName(ObjectName("word:", language));
        edit->setMaxLength(static_cast<int>(CLanguageList::kMaxWordLength));
        if (known != nullptr)
            if (const auto word = known->words.find(language); word != known->words.end())
                edit->setText(platform::FromCp1252(word->second));
        auto* error = new QLabel(this);
        error->setObjectName(ObjectName("wordError:", language));
        error->setStyleSheet(kErrorStyle);
        auto* row = new QHBoxLayout;
        row->addWidget(edit);
        row->addWidget(error, 1);
        form->addRow(QStringLiteral("Ord på %1:").arg(platform::FromCp1252(language)), row);
        m_words[language] = edit;
        m_wordErrors[language] = error;
        connect(edit, &QLineEdit::textChanged, this, &COwnSymbolEditDlg::CheckAll);
    }
    layout->addLayout(form);

    auto* buttons = new QDialogButtonBox(this);
    m_pOk = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    m_pOk->setObjectName(QStringLiteral("ok"));
    auto* cancel = buttons->addButton(QStringLiteral("Avbryt"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("cancel"));
    connect(buttons, &QDialogButtonBox::accepted, this, &COwnSymbolEditDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &COwnSymbolEditDlg::reject);
    layout->addWidget(buttons);

    if (known != nullptr)
        UsePhoto(platform::ReadSymbolPhoto(platform::FromFilePath(m_own.PictureFile(m_strName))));
    CheckAll();
}

COwnSymbolEditDlg::COwnSymbolEditDlg(QWidget* parent, CStores& stores, COwnSymbols& own,
                                     const QImage& picture, const std::string& language,
                                     const std::string& word)
    : COwnSymbolEditDlg(parent, stores, own, std::string())
{
    UsePhoto(picture);
    if (const auto edit = m_words.find(language); edit != m_words.end())
        edit->second->setText(platform::FromCp1252(word));
    CheckAll();
}

void COwnSymbolEditDlg::ChoosePicture()
{
    const QString path =
        platform::ChooseFile(this, QStringLiteral("Velg bilde"),
                             QStringLiteral("Bilder (*.jpg *.jpeg *.png *.bmp);;Alle filer (*)"));
    if (path.isEmpty())
        return;
    const QImage photo = platform::ReadSymbolPhoto(path);
    if (photo.isNull())
    {
        m_pPictureError->setText(QStringLiteral("Bildet kan ikke leses. Velg en JPEG-, PNG- eller BMP-fil."));
        return;
    }
    UsePhoto(photo);
}

void COwnSymbolEditDlg::UsePhoto(const QImage& photo)
{
    m_photo = photo;
    m_pPictureError->clear();
    m_pCrop->SetPhoto(m_photo);
    ShowPreview();
    CheckAll();
}

void COwnSymbolEditDlg::ShowPreview()
{
    const QRect square = m_pCrop->Square();
    m_symbol = m_photo.isNull() || square.isEmpty() ? QImage() : platform::MakeSymbolPicture(m_photo, square);
    m_pPreview->setPixmap(m_symbol.isNull() ? QPixmap()
                                            : QPixmap::fromImage(platform::ShownSymbolPicture(m_symbol)));
}

void COwnSymbolEditDlg::CheckAll()
{
    bool good = !m_symbol.isNull();
    for (const auto& [language, edit] : m_words)
    {
        const QString error = CheckSymbolWord(edit->text(), language, m_stores.languages, m_own, m_strName);
        m_wordErrors[language]->setText(error);
        good = good && error.isEmpty();
    }
    m_pOk->setEnabled(good);
}

void COwnSymbolEditDlg::accept()
{
    CheckAll();
    if (!m_pOk->isEnabled() || !Save())
        return;
    QDialog::accept();
}

bool COwnSymbolEditDlg::Save()
{
    const int category = m_pCategory->currentIndex();
    COwnSymbol symbol;
    symbol.category = category;
    symbol.name =
        m_strName.empty() ? m_own.NewName(category) : COwnSymbols::NameInCategory(m_strName, category);
    for (const auto& [language, edit] : m_words)
        symbol.words[language] = platform::ToCp1252(edit->text().toLower());
    // Words of languages no profile uses now stay with the symbol.
    if (const COwnSymbol* known = m_own.Find(m_strName))
        for (const auto& [language, word] : known->words)
            symbol.words.emplace(language, word);

    const auto fail = [this](const QString& what)
    {
        platform::Tell(this, QStringLiteral("Symbolet kunne ikke lagres:\n%1").arg(what));
        return false;
    };
    std::string error;
    if (!platform::MakeFolder(m_own.Folder() + "/", &error))
        return fail(platform::FromCp1252(error));
    const QString picture = platform::FromFilePath(m_own.PictureFile(symbol.name));
    if (!platform::SaveSymbolPicture(m_symbol, picture))
        return fail(picture);
    const std::string oldName = m_strName;
    m_own.Put(oldName, symbol);
    try
    {
        m_own.Save();
    }
    catch (const std::exception& saveError)
    {
        // The list on disk stays as it was; so do the list here and the pictures.
        if (oldName != symbol.name)
            QFile::remove(picture);
        m_own.Load();
        return fail(platform::FromCp1252(saveError.what()));
    }
    // Moved to another category: the picture has a new name.
    if (!oldName.empty() && oldName != symbol.name)
        QFile::remove(platform::FromFilePath(m_own.PictureFile(oldName)));
    m_strName = symbol.name;
    return true;
}

} // namespace users
