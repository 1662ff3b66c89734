// LoadBitmapFile and the decoder beneath it, against the fixture files in data/
// (written by make-fixtures.py). Each good file holds a small pattern of known
// colours; each damaged file breaks one rule and must be refused. Also the
// program's embedded bitmaps, which the build decodes ahead.

#include "platform/gui/BitmapDecoder.h"
#include "platform/gui/BitmapFile.h"
#include "platform/gui/PixelFile.h"
#include "platform/gui/ResourceBitmap.h"
#include "resources/ResourceIds.h"

#include <QDir>
#include <QFile>
#include <QMap>
#include <QResource>
#include <QTemporaryDir>
#include <QtTest>

using platform::LoadBitmapFile;

namespace
{

// The pattern letters and the colours the loader must produce for them.
const QMap<QChar, QRgb>& Legend()
{
    static const QMap<QChar, QRgb> legend{
        {'k', qRgb(0, 0, 0)},
        {'w', qRgb(255, 255, 255)},
        {'r', qRgb(255, 0, 0)},
        {'g', qRgb(0, 255, 0)},
        {'b', qRgb(0, 0, 255)},
        {'y', qRgb(255, 255, 0)},
        {'c', qRgb(0, 255, 255)},
        {'m', qRgb(255, 0, 255)},
        {'o', qRgb(0x12, 0x34, 0x56)},
        // "o" after it went through 5-5-5 and 5-6-5 bits: each channel scaled so that
        // the largest value is 255.
        {'q', qRgb(16, 49, 82)},
        {'Q', qRgb(16, 53, 82)},
    };
    return legend;
}

// The picture as pattern letters, top row first; a colour not in the legend is "?".
QStringList Render(const QImage& image)
{
    QStringList rows;
    for (int y = 0; y < image.height(); ++y)
    {
        QString row;
        for (int x = 0; x < image.width(); ++x)
            row += Legend().key(image.pixel(x, y) | 0xFF000000u, QChar('?'));
        rows << row;
    }
    return rows;
}

QString Data(const QString& name)
{
    return QStringLiteral(VIMLO_TEST_DATA "/") + name;
}

QByteArray ReadData(const QString& name)
{
    QFile file(Data(name));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

const QStringList kFull{"rgboy", "cmwkr", "obgyw"};
const QStringList kFull555{"rgbqy", "cmwkr", "qbgyw"};
const QStringList kFull565{"rgbQy", "cmwkr", "Qbgyw"};
const QStringList kTwo{"rbrbrbrbb", "bbbbrrrrr", "rrbbrrbbr"};

} // namespace

class TestBitmapFile : public QObject
{
    Q_OBJECT

  private slots:
    void loadsEveryFormat_data();
    void loadsEveryFormat();
    void refusesDamagedFiles_data();
    void refusesDamagedFiles();
    void paletteIsTheColourTable_data();
    void paletteIsTheColourTable();
    void pixelsAreOpaque_data();
    void pixelsAreOpaque();
    void emptyPathMeansUnknownBmp();
    void refusesWhatCannotBeOpened_data();
    void refusesWhatCannotBeOpened();
    void embeddedBitmapsAreTheirFilesDecoded();
    void pixelFormRefusesWhatIsNotWhole_data();
    void pixelFormRefusesWhatIsNotWhole();
};

void TestBitmapFile::loadsEveryFormat_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("height"); // as stored
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<int>("paletteSize");

    auto row = [](const char* file, int width, int height, const QStringList& rows, int paletteSize)
    { QTest::newRow(file) << QString::fromLatin1(file) << width << height << rows << paletteSize; };
    // 40-byte header, every depth.
    row("1bpp.bmp", 9, 3, kTwo, 2);
    row("1bpp-topdown.bmp", 9, -3, kTwo, 2);
    row("4bpp.bmp", 5, 3, kFull, 16);
    row("4bpp-colours-used.bmp", 5, 3, kFull, 9); // pixels right after 9 table entries, not 16
    row("8bpp.bmp", 5, 3, kFull, 256);
    row("8bpp-topdown-colours-used.bmp", 5, -3, kFull, 9);
    row("8bpp-index-past-table.bmp", 5, 3, kFull, 8); // index 200 of 8 entries shows black
    row("16bpp.bmp", 5, 3, kFull555, 0);
    row("16bpp-565.bmp", 5, 3, kFull565, 0);
    row("24bpp.bmp", 5, 3, kFull, 0);
    row("24bpp-topdown.bmp", 5, -3, kFull, 0);
    row("24bpp-colours-used.bmp", 5, 3, kFull, 2); // a table before true-colour pixels
    row("24bpp-no-final-padding.bmp", 5, 3, kFull, 0);
    row("24bpp-trailing-bytes.bmp", 5, 3, kFull, 0);
    row("24bpp-pixel-offset-ignored.bmp", 5, 3, kFull, 0);
    row("32bpp.bmp", 5, 3, kFull, 0);
    row("32bpp-bitfields-rgba.bmp", 5, 3, kFull, 0);
    row("rle8.bmp", 5, 3, {"rrkyk", "cmwkr", "obgyw"}, 9); // a skipped pixel and a short row stay black
    row("rle4.bmp", 5, 3, {"rgrgr", "cmwkr", "obgyw"}, 9);
    // The other header sizes.
    row("core-4bpp.bmp", 5, 3, kFull, 16);
    row("core-8bpp.bmp", 5, 3, kFull, 256);
    row("core-24bpp.bmp", 5, 3, kFull, 0);
    row("v2-16bpp-565.bmp", 5, 3, kFull565, 0);
    row("v4-32bpp-bitfields.bmp", 5, 3, kFull, 0);
    row("v5-24bpp.bmp", 5, 3, kFull, 0);
    row("v5-8bpp.bmp", 5, 3, kFull, 9);
    row("v5-16bpp-565.bmp", 5, 3, kFull565, 0);
    row("v5-32bpp-10bit.bmp", 5, 3, kFull, 0);
    // Written by ImageMagick, as a current image program writes them.
    row("imagemagick-24bpp.bmp", 5, 3, kFull, 0);
    row("imagemagick-32bpp-alpha.bmp", 5, 3, kFull, 0);
    row("imagemagick-palette.bmp", 5, 3, kFull, 16);
}

void TestBitmapFile::loadsEveryFormat()
{
    QFETCH(QString, file);
    QFETCH(int, width);
    QFETCH(int, height);
    QFETCH(QStringList, rows);
    QFETCH(int, paletteSize);

    QImage image;
    QList<QRgb> palette{0x12345678};
    std::int32_t gotHeight = 0;
    std::int32_t gotWidth = 0;
    QString error;
    QVERIFY2(LoadBitmapFile(Data(file), image, &palette, gotHeight, gotWidth, &error), qPrintable(error));
    QCOMPARE(gotWidth, width);
    QCOMPARE(gotHeight, height);
    QCOMPARE(image.size(), QSize(width, std::abs(height)));
    QCOMPARE(Render(image), rows);
    QCOMPARE(palette.size(), paletteSize);

    // The palette is optional.
    QImage again;
    QVERIFY(LoadBitmapFile(Data(file), again, nullptr, gotHeight, gotWidth));
    QCOMPARE(again, image);
}

void TestBitmapFile::refusesDamagedFiles_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("reason");

    auto row = [](const char* file, const char* reason)
    { QTest::newRow(file) << QString::fromLatin1(file) << QString::fromLatin1(reason); };
    row("empty.bmp", "shorter than its 14-byte file header");
    row("13-bytes.bmp", "shorter than its 14-byte file header");
    row("not-bm.bmp", "does not begin with \"BM\"");
    row("png-signature.bmp", "does not begin with \"BM\"");
    row("file-header-only.bmp", "information header is missing");
    row("info-header-cut.bmp", "information header is cut off");
    row("header-size-0.bmp", "unsupported information header size 0");
    row("header-size-64.bmp", "unsupported information header size 64");
    row("header-size-huge.bmp", "unsupported information header size 4294967295");
    row("width-0.bmp", "the width is 0");
    row("width-negative.bmp", "the width is -5");
    row("height-0.bmp", "the height is 0");
    row("height-min.bmp", "too large");
    row("too-large.bmp", "too large");
    row("planes-2.bmp", "plane count is 2");
    row("bpp-0.bmp", "unsupported bits per pixel 0");
    row("bpp-2.bmp", "unsupported bits per pixel 2");
    row("bpp-48.bmp", "unsupported bits per pixel 48");
    row("core-16bpp.bmp", "unsupported bits per pixel 16");
    row("compression-jpeg.bmp", "unsupported compression 4");
    row("compression-png.bmp", "unsupported compression 5");
    row("compression-99.bmp", "unsupported compression 99");
    row("bitfields-24bpp.bmp", "masks need 16 or 32 bits per pixel");
    row("rle8-with-4bpp.bmp", "does not match the bits per pixel");
    row("rle8-topdown.bmp", "cannot be top-down");
    row("masks-missing.bmp", "run past the end of the file");
    row("masks-overlap.bmp", "masks overlap");
    row("masks-not-one-run.bmp", "not one run of bits");
    row("masks-beyond-16-bits.bmp", "beyond the pixel's bits");
    row("colour-table-cut.bmp", "run past the end of the file");
    row("colours-used-huge.bmp", "run past the end of the file");
    row("pixels-cut.bmp", "pixel data is cut off");
    row("pixels-cut-1bpp.bmp", "pixel data is cut off");
    row("pixels-cut-image-size-claims-more.bmp", "pixel data is cut off");
}

void TestBitmapFile::refusesDamagedFiles()
{
    QFETCH(QString, file);
    QFETCH(QString, reason);
    QVERIFY2(QFile::exists(Data(file)), qPrintable(file));

    // A failed load leaves everything the caller passed in as it was.
    QImage before(2, 2, QImage::Format_RGB32);
    before.fill(qRgb(1, 2, 3));
    QImage image = before;
    QList<QRgb> palette{0x12345678};
    std::int32_t height = 77;
    std::int32_t width = 88;
    QString error;
    QVERIFY(!LoadBitmapFile(Data(file), image, &palette, height, width, &error));
    QVERIFY2(error.contains(reason), qPrintable(error));
    QCOMPARE(image, before);
    QCOMPARE(palette, QList<QRgb>{0x12345678});
    QCOMPARE(height, 77);
    QCOMPARE(width, 88);

    // The decoder gives the same answer straight from the bytes.
    const QByteArray bytes = ReadData(file);
    const auto result = platform::DecodeBitmap(std::span(
        reinterpret_cast<const std::uint8_t*>(bytes.constData()), static_cast<std::size_t>(bytes.size())));
    QVERIFY(!result.ok);
    QCOMPARE(QString::fromStdString(result.error), error.section(QStringLiteral("\": "), 1));
}

void TestBitmapFile::paletteIsTheColourTable_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QList<QRgb>>("palette");

    const QList<QRgb> full{qRgb(255, 0, 0),        qRgb(0, 255, 0),     qRgb(0, 0, 255),
                           qRgb(0x12, 0x34, 0x56), qRgb(255, 255, 0),   qRgb(0, 255, 255),
                           qRgb(255, 0, 255),      qRgb(255, 255, 255), qRgb(0, 0, 0)};
    QTest::newRow("1bpp") << "1bpp.bmp" << QList<QRgb>{qRgb(255, 0, 0), qRgb(0, 0, 255)};
    QTest::newRow("8bpp, 9 colours used") << "8bpp-topdown-colours-used.bmp" << full;
    QTest::newRow("24bpp with a table")
        << "24bpp-colours-used.bmp" << QList<QRgb>{qRgb(255, 0, 255), qRgb(0x12, 0x34, 0x56)};
    QTest::newRow("124-byte header") << "v5-8bpp.bmp" << full;
    QTest::newRow("rle8") << "rle8.bmp" << full;
}

void TestBitmapFile::paletteIsTheColourTable()
{
    QFETCH(QString, file);
    QFETCH(QList<QRgb>, palette);

    QImage image;
    QList<QRgb> got;
    std::int32_t height = 0;
    std::int32_t width = 0;
    QVERIFY(LoadBitmapFile(Data(file), image, &got, height, width));
    QCOMPARE(got, palette);
}

void TestBitmapFile::pixelsAreOpaque_data()
{
    QTest::addColumn<QString>("file");
    QTest::newRow("32bpp, stray alpha bytes") << "32bpp.bmp";
    QTest::newRow("alpha mask in the header") << "v4-32bpp-bitfields.bmp";
    QTest::newRow("ImageMagick, half transparent") << "imagemagick-32bpp-alpha.bmp";
}

// Pictures are drawn as they are stored, like a device-dependent bitmap: alpha
// bytes are never applied, so a picture cannot come out see-through.
void TestBitmapFile::pixelsAreOpaque()
{
    QFETCH(QString, file);
    const QByteArray bytes = ReadData(file);
    const auto result = platform::DecodeBitmap(std::span(
        reinterpret_cast<const std::uint8_t*>(bytes.constData()), static_cast<std::size_t>(bytes.size())));
    QVERIFY2(result.ok, result.error.c_str());
    QCOMPARE(result.bitmap.pixels.size(), std::size_t{15});
    for (const std::uint32_t pixel : result.bitmap.pixels)
        QCOMPARE(pixel >> 24, 0xFFu);
}

void TestBitmapFile::emptyPathMeansUnknownBmp()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString previous = QDir::currentPath();
    QVERIFY(QDir::setCurrent(folder.path()));
    auto restore = qScopeGuard([&] { QDir::setCurrent(previous); });

    QImage image;
    std::int32_t height = 5;
    std::int32_t width = 6;
    QVERIFY(!LoadBitmapFile(QString(), image, nullptr, height, width));
    QVERIFY(image.isNull());
    QCOMPARE(height, 5);

    QVERIFY(QFile::copy(Data("24bpp-topdown.bmp"), folder.filePath("unknown.bmp")));
    QString error;
    QVERIFY2(LoadBitmapFile(QString(), image, nullptr, height, width, &error), qPrintable(error));
    QCOMPARE(width, 5);
    QCOMPARE(height, -3);
    QCOMPARE(Render(image), kFull);
}

void TestBitmapFile::refusesWhatCannotBeOpened_data()
{
    QTest::addColumn<QString>("path");
    QTest::newRow("missing") << Data("no-such-file.bmp");
    QTest::newRow("folder") << QStringLiteral(VIMLO_TEST_DATA);
    QTest::newRow("device") << QStringLiteral("/dev/zero");
}

void TestBitmapFile::refusesWhatCannotBeOpened()
{
    QFETCH(QString, path);
    QImage image;
    std::int32_t height = 5;
    std::int32_t width = 6;
    QString error;
    QVERIFY(!LoadBitmapFile(path, image, nullptr, height, width, &error));
    QVERIFY(!error.isEmpty());
    QVERIFY(image.isNull());
    QCOMPARE(height, 5);
    QCOMPARE(width, 6);
}

// Every bitmap the program has is in the executable decoded ahead, pixel for
// pixel what the program's decoder makes of its BMP file, and at its table size.
void TestBitmapFile::embeddedBitmapsAreTheirFilesDecoded()
{
    for (const vimlo::res::Picture& picture : vimlo::res::kBitmaps)
    {
        QFile file(QStringLiteral(VIMLO_RESOURCES "/bitmaps/bitmap%1.bmp").arg(picture.id));
        QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(file.fileName()));
        const QByteArray bytes = file.readAll();
        const QImage decoded =
            platform::DecodeBitmapImage({reinterpret_cast<const std::uint8_t*>(bytes.constData()),
                                         static_cast<std::size_t>(bytes.size())});
        const QImage embedded = platform::LoadResourceBitmap(picture.id);
        QVERIFY2(!embedded.isNull(), qPrintable(QString::number(picture.id)));
        QCOMPARE(embedded.size(), QSize(picture.width, picture.height));
        QCOMPARE(embedded.format(), QImage::Format_RGB32);
        QVERIFY2(embedded == decoded, qPrintable(QString::number(picture.id)));
        // Read where they lie in the executable, not copied.
        const QResource pixels(QStringLiteral(":/bitmaps/%1.pixels").arg(picture.id));
        QCOMPARE(embedded.constBits(), pixels.data() + platform::kPixelFileHeaderSize);
    }
    QVERIFY(platform::LoadResourceBitmap(0).isNull());
    QVERIFY(platform::LoadResourceBitmap(99999).isNull());
}

void TestBitmapFile::pixelFormRefusesWhatIsNotWhole_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<bool>("whole");
    const auto form = [](const char* magic, std::uint32_t width, std::uint32_t height, int pixels)
    {
        QByteArray bytes(magic, 4);
        bytes.append(reinterpret_cast<const char*>(&width), 4);
        bytes.append(reinterpret_cast<const char*>(&height), 4);
        bytes.append(QByteArray(4, '\0'));
        bytes.append(QByteArray(pixels * 4, '\x7f'));
        return bytes;
    };
    QTest::newRow("two by three") << form("VPX1", 2, 3, 6) << true;
    QTest::newRow("a pixel short") << form("VPX1", 2, 3, 5) << false;
    QTest::newRow("a pixel over") << form("VPX1", 2, 3, 7) << false;
    QTest::newRow("no width") << form("VPX1", 0, 3, 0) << false;
    QTest::newRow("sizes that overflow") << form("VPX1", 0xFFFFFFFF, 0xFFFFFFFF, 1) << false;
    QTest::newRow("another kind") << form("BM6\0", 2, 3, 6) << false;
    QTest::newRow("header cut off") << QByteArray("VPX1\x02\0\0\0", 8) << false;
}

void TestBitmapFile::pixelFormRefusesWhatIsNotWhole()
{
    QFETCH(QByteArray, bytes);
    QFETCH(bool, whole);
    const auto view = platform::ReadPixelFile(
        {reinterpret_cast<const std::uint8_t*>(bytes.constData()), static_cast<std::size_t>(bytes.size())});
    QCOMPARE(view.has_value(), whole);
    if (whole)
    {
        QCOMPARE(view->width, 2u);
        QCOMPARE(view->height, 3u);
        QCOMPARE(view->pixels, reinterpret_cast<const std::uint8_t*>(bytes.constData()) + 16);
    }
}

QTEST_GUILESS_MAIN(TestBitmapFile)
#include "tst_bitmapfile.moc"
