#include "users/PictureImport.h"

#include "model/PicturePath.h"
#include "model/Stores.h"
#include "platform/gui/BitmapFile.h"
#include "platform/gui/Text.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QPainter>

namespace users
{

namespace
{

bool ProgramCanDraw(const QString& path)
{
    QImage picture;
    std::int32_t height = 0;
    std::int32_t width = 0;
    return platform::LoadBitmapFile(path, picture, nullptr, height, width);
}

// The middle square of the photo, scaled to the list's picture size, on white
// (a bitmap has no transparency).
QImage SquarePicture(const QImage& photo)
{
    const int side = std::min(photo.width(), photo.height());
    const QRect middle((photo.width() - side) / 2, (photo.height() - side) / 2, side, side);
    QImage square(CPictureImport::kPictureSide, CPictureImport::kPictureSide, QImage::Format_RGB888);
    square.fill(Qt::white);
    QPainter painter(&square);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(square.rect(), photo, middle);
    return square;
}

} // namespace

CPictureImport::CPictureImport(CStores& stores) : m_stores(stores) {}

CPictureImport::~CPictureImport()
{
    for (const QString& path : m_made)
        QFile::remove(path);
}

QString CPictureImport::PicturesFolder(const CStores& stores)
{
    return platform::FromFilePath(stores.session.GetFolder()) + QStringLiteral("Pictures/");
}

QString CPictureImport::FileOf(const CStores& stores, const std::string& stored)
{
    return platform::FromFilePath(PictureFile(stores.session.GetFolder(), stored));
}

std::string CPictureImport::StoredPath(const CStores& stores, const QString& path)
{
    if (path.isEmpty())
        return {};
    return StoredPicturePath(stores.session.GetFolder(),
                             platform::ToFilePath(QFileInfo(path).absoluteFilePath()))
        .value_or(std::string());
}

QString CPictureImport::Import(const QString& chosen, QString& error)
{
    const QString suffix = QFileInfo(chosen).suffix().toLower();
    const QString absolute = QFileInfo(chosen).absoluteFilePath();
    // A bitmap whose path the store can hold (one line, Windows-1252; inside the
    // program folder only the part below it is stored) is used where it is.
    const bool pathFits = !StoredPath(m_stores, absolute).empty();
    if (suffix == QLatin1String("bmp") && pathFits && ProgramCanDraw(chosen))
        return absolute;

    QImageReader reader(chosen);
    reader.setAutoTransform(true); // photos from a phone carry their turn separately
    const QImage photo = reader.read();
    if (photo.isNull())
    {
        error = QStringLiteral("Bildet «%1» kan ikke leses (%2). Velg en BMP-, PNG- eller JPEG-fil.")
                    .arg(QFileInfo(chosen).fileName(), reader.errorString());
        return {};
    }
    if (!QDir().mkpath(PicturesFolder(m_stores)))
    {
        error = QStringLiteral("Mappen «%1» kan ikke lages.").arg(PicturesFolder(m_stores));
        return {};
    }
    const QString copy = CopyName(chosen);
    if (!SquarePicture(photo).save(copy, "BMP") || !ProgramCanDraw(copy))
    {
        QFile::remove(copy);
        error = QStringLiteral("Bildet kan ikke lagres i «%1».").arg(PicturesFolder(m_stores));
        return {};
    }
    m_made << copy;
    return copy;
}

void CPictureImport::Keep(const QString& path)
{
    m_made.removeAll(path);
}

QString CPictureImport::CopyName(const QString& chosen) const
{
    // Plain letters only, so the stored path is the same in every encoding.
    QString stem;
    for (const QChar c : QFileInfo(chosen).completeBaseName())
    {
        if (c.unicode() < 128 && (c.isLetterOrNumber() || c == QLatin1Char('-') || c == QLatin1Char('_')))
            stem += c;
    }
    stem = stem.left(40);
    if (stem.isEmpty())
        stem = QStringLiteral("bilde");
    const QString folder = PicturesFolder(m_stores);
    QString name = folder + stem + QStringLiteral(".bmp");
    for (int n = 2; QFileInfo::exists(name); ++n)
        name = folder + stem + QStringLiteral("-%1.bmp").arg(n);
    return name;
}

void CPictureImport::RemoveIfUnused(const CStores& stores, const QString& path)
{
    if (path.isEmpty() || QFileInfo(path).absolutePath() + QLatin1Char('/') !=
                              QFileInfo(PicturesFolder(stores)).absoluteFilePath())
        return;
    for (int i = 0; i < stores.users.GetCount(); ++i)
    {
        if (FileOf(stores, stores.users.GetAt(i)->GetPath()) == path)
            return;
    }
    QFile::remove(path);
}

} // namespace users
