#pragma once
// A program folder of its own for each test, the stores loaded from it, and
// the stores on disk as vimlo-store dump shows them.

#include "model/Stores.h"
#include "platform/gui/Prompts.h"
#include "platform/settings/AccessSettings.h"

#include <QAbstractButton>
#include <QJsonArray>
#include <QJsonObject>
#include <QListWidget>
#include <QTemporaryDir>
#include <memory>

class CInstallation
{
  public:
    // Languages "English", "Norsk" and "Svenska", in that order; no users.
    CInstallation();
    ~CInstallation();

    QString Folder() const { return m_dir.path() + "/"; }
    QString FilePath(const QString& name) const { return m_dir.filePath(name); }
    // The store files' bytes, to see that nothing changed.
    QByteArray UserListBytes() const;
    QByteArray ConfigurationBytes() const;

    // A user added through the model and saved.
    CUser* AddUser(const std::string& name, bool local);
    // Sets the default servers and saves them.
    void SetDefaults(const std::string& smtp, const std::string& pop3);

    // The stores on disk, read by the support tool.
    QJsonArray DumpUsers() const;
    QJsonObject DumpConfiguration() const;
    QJsonObject DumpUser(const QString& name) const; // the first with that name

    // At the end of every test the stores on disk must be what `stores` (or
    // the stores named here; none to skip) hold in memory.
    void CheckOnDiskAgainst(const CStores* expected) { m_pExpected = expected; }
    // Empty when the files hold what `expected` holds, else the difference.
    QString DifferenceOnDisk(const CStores& expected) const;

    // Replaces the language files with those of `folder` (every
    // "*.language") and loads them again into `stores`.
    void UseLanguagesFrom(const QString& folder);

    // The stores as the program loads them from the folder.
    std::unique_ptr<CStores> Reload() const;
    void LoadInto(CStores& stores) const;

    CStores stores;
    // What the program works by, as the access dialog sets it.
    platform::CAccessSettings access;
    platform::CPromptScript prompts;

  private:
    QTemporaryDir m_dir;
    const CStores* m_pExpected = &stores;
};

// Real input, as an adult gives it.
void Click(QAbstractButton* button);
void ClickRow(QListWidget* list, const QString& text);
// Selects all of the edit's text and types `text` over it.
void TypeInto(QWidget* edit, const QString& text);
QStringList Rows(const QListWidget* list);
// A picture file of another format, `width` x `height`, left half red, right half blue.
QString MakePhoto(const QString& path, int width, int height);
// A small 24-bit bitmap in one colour, written by Qt.
QString MakeBitmap(const QString& path, QColor colour);
