#include "UserTestKit.h"

#include "tools/vimlo-store/StoreJson.h"

#include <QFile>
#include <QImage>
#include <QJsonDocument>
#include <QProcess>
#include <QtTest>

namespace
{

QByteArray Dump(const QString& path)
{
    QProcess tool;
    tool.start(QStringLiteral(VIMLO_STORE_TOOL), {QStringLiteral("dump"), path});
    if (!tool.waitForFinished(30000) || tool.exitCode() != 0)
        qWarning() << "vimlo-store dump failed:" << tool.readAllStandardError();
    return tool.readAllStandardOutput();
}

QByteArray ReadAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

CInstallation::CInstallation()
{
    qputenv("XDG_CONFIG_HOME", m_dir.filePath("config").toLocal8Bit());
    QDir(m_dir.path()).mkpath("Languages");
    // Listed by file name: English, Norsk, Svenska.
    const std::pair<const char*, const char*> languages[] = {
        {"a.language", "English\nhum_boy boy\n"},
        {"b.language", "Norsk\nhum_boy gutt\n"},
        {"c.language", "Svenska\nhum_boy pojke\n"},
    };
    for (const auto& [file, text] : languages)
    {
        QFile out(m_dir.filePath(QStringLiteral("Languages/") + file));
        out.open(QIODevice::WriteOnly);
        out.write(text);
    }
    LoadInto(stores);
}

CInstallation::~CInstallation()
{
    if (QTest::currentTestFailed())
        return;
    if (prompts.unexpected > 0)
        QTest::qFail("A message box or file dialog opened that the test did not answer", __FILE__, __LINE__);
    if (m_pExpected == nullptr)
        return;
    if (const QString difference = DifferenceOnDisk(*m_pExpected); !difference.isEmpty())
        QTest::qFail(qPrintable("The stores on disk differ from those in memory: " + difference), __FILE__,
                     __LINE__);
}

QString CInstallation::DifferenceOnDisk(const CStores& expected) const
{
    const QByteArray users = Dump(FilePath("userlist.vimlo")).trimmed();
    const QByteArray inMemory = QByteArray::fromStdString(ToJson(expected.users)).trimmed();
    if (QFile::exists(FilePath("userlist.vimlo")) && users != inMemory)
        return "userlist.vimlo\n" + users + "\nin memory\n" + inMemory;
    const QByteArray configuration = Dump(FilePath("configuration.vimlo")).trimmed();
    const QByteArray session = QByteArray::fromStdString(ConfigurationToJson(expected.session)).trimmed();
    if (configuration != session)
        return "configuration.vimlo\n" + configuration + "\nin memory\n" + session;
    return {};
}

void CInstallation::UseLanguagesFrom(const QString& folder)
{
    QDir languages(m_dir.filePath("Languages"));
    for (const QString& file : languages.entryList({"*.language"}, QDir::Files))
        QVERIFY(languages.remove(file));
    for (const QString& file : QDir(folder).entryList({"*.language"}, QDir::Files))
        QVERIFY(QFile::copy(QDir(folder).filePath(file), languages.filePath(file)));
    stores.languages = CLanguageList();
    QVERIFY(stores.languages.FindLanguages(languages.path().toStdString()).empty());
    QVERIFY(stores.languages.LoadWords().empty());
}

void CInstallation::LoadInto(CStores& target) const
{
    target.session.SetFolder(Folder().toStdString());
    target.session.SetFileName(FilePath("configuration.vimlo").toStdString());
    target.users.Load();
    target.session.Load();
    target.languages.FindLanguages(FilePath("Languages").toStdString());
    target.languages.LoadWords();
}

std::unique_ptr<CStores> CInstallation::Reload() const
{
    auto reloaded = std::make_unique<CStores>();
    LoadInto(*reloaded);
    return reloaded;
}

QByteArray CInstallation::UserListBytes() const
{
    return ReadAll(FilePath("userlist.vimlo"));
}

QByteArray CInstallation::ConfigurationBytes() const
{
    return ReadAll(FilePath("configuration.vimlo"));
}

CUser* CInstallation::AddUser(const std::string& name, bool local)
{
    auto user = std::make_unique<CUser>();
    user->SetName(name);
    user->SetEmail(name + "@skole.test");
    user->SetLanguage("Norsk");
    user->SetLocal(local, 0);
    CUser* added = stores.users.Add(std::move(user));
    stores.users.Save();
    return added;
}

void CInstallation::SetDefaults(const std::string& smtp, const std::string& pop3)
{
    stores.session.SetSmtpServer(smtp);
    stores.session.SetPop3Server(pop3);
    stores.session.Save();
}

QJsonArray CInstallation::DumpUsers() const
{
    return QJsonDocument::fromJson(Dump(FilePath("userlist.vimlo"))).array();
}

QJsonObject CInstallation::DumpConfiguration() const
{
    return QJsonDocument::fromJson(Dump(FilePath("configuration.vimlo"))).object();
}

QJsonObject CInstallation::DumpUser(const QString& name) const
{
    for (const QJsonValue& user : DumpUsers())
    {
        if (user.toObject().value("name").toString() == name)
            return user.toObject();
    }
    return {};
}

void Click(QAbstractButton* button)
{
    QVERIFY(button != nullptr);
    QVERIFY2(button->isVisible(), qPrintable(button->objectName() + " is not shown"));
    QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
}

void ClickRow(QListWidget* list, const QString& text)
{
    const QList<QListWidgetItem*> found = list->findItems(text, Qt::MatchExactly);
    QVERIFY2(found.size() == 1, qPrintable(text));
    list->scrollToItem(found.first());
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(found.first()).center());
    QVERIFY(found.first()->isSelected());
}

void TypeInto(QWidget* edit, const QString& text)
{
    QVERIFY(edit != nullptr);
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    if (text.isEmpty())
        QTest::keyClick(edit, Qt::Key_Delete);
    for (const QChar c : text)
    {
        // Letters beyond ASCII arrive as key events that carry their text.
        if (c.unicode() < 128)
            QTest::keyClick(edit, c.toLatin1());
        else
            QTest::sendKeyEvent(QTest::Click, edit, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}

QStringList Rows(const QListWidget* list)
{
    QStringList rows;
    for (int i = 0; i < list->count(); ++i)
        rows << list->item(i)->text();
    return rows;
}

QString MakePhoto(const QString& path, int width, int height)
{
    QImage photo(width, height, QImage::Format_ARGB32);
    photo.fill(Qt::red);
    for (int y = 0; y < height; ++y)
        for (int x = width / 2; x < width; ++x)
            photo.setPixelColor(x, y, Qt::blue);
    photo.save(path);
    return path;
}

QString MakeBitmap(const QString& path, QColor colour)
{
    QImage picture(40, 30, QImage::Format_RGB888);
    picture.fill(colour);
    picture.save(path, "BMP");
    return path;
}
