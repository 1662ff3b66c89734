#pragma once
// A user's picture as the adult chooses it. A ".bmp" the program can draw is
// used where it is; a photo in another format (PNG, JPEG, or a bitmap our
// loader cannot read) becomes a square 24-bit bitmap of the size the lists
// draw, in the program folder's "Pictures". Copies made by a dialog that are
// not kept when it closes are removed again. The dialogs show and hand about
// the picture's whole path; the profile stores it as the user list keeps it
// (Windows-1252, relative to the program folder when inside it).

#include <QString>
#include <QStringList>
#include <string>

struct CStores;

namespace users
{

class CPictureImport
{
  public:
    // Side of the square the picture lists and screens draw a user in.
    static constexpr int kPictureSide = 100;

    explicit CPictureImport(CStores& stores);
    ~CPictureImport(); // removes the copies that were not kept
    CPictureImport(const CPictureImport&) = delete;
    CPictureImport& operator=(const CPictureImport&) = delete;

    // The path to store for the chosen file, or an empty text with `error` set
    // when it is no picture the program can use.
    QString Import(const QString& chosen, QString& error);
    // The profile now uses `path`: keep it if it is one of our copies.
    void Keep(const QString& path);

    // The folder copies go to.
    static QString PicturesFolder(const CStores& stores);
    // The file a profile's stored picture path stands for; empty for none.
    static QString FileOf(const CStores& stores, const std::string& stored);
    // What a profile stores for the picture file `path` (one that Import or
    // FileOf gave); empty for none, or for a path the store cannot hold.
    static std::string StoredPath(const CStores& stores, const QString& path);
    // Removes `path` when it is a copy in the pictures folder that no user in
    // the list uses any more.
    static void RemoveIfUnused(const CStores& stores, const QString& path);

  private:
    QString CopyName(const QString& chosen) const;

    CStores& m_stores;
    QStringList m_made;
};

} // namespace users
