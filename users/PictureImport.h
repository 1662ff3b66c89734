#pragma once
// A user's picture as the adult chooses it. A ".bmp" the program can draw is
// used where it is; a photo in another format (PNG, JPEG, or a bitmap our
// loader cannot read) becomes a square 24-bit bitmap of the size the lists
// draw, in the program folder's "Pictures". Copies made by a dialog that are
// not kept when it closes are removed again.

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
    // Removes `path` when it is a copy in the pictures folder that no user in
    // the list uses any more.
    static void RemoveIfUnused(const CStores& stores, const QString& path);

  private:
    QString CopyName(const QString& chosen) const;

    CStores& m_stores;
    QStringList m_made;
};

} // namespace users
