// Decoding the pictures that come with a letter: right way up, first frame,
// fitted to the place they are shown in, and nothing for a hostile file.

#include "platform/gui/LetterPicture.h"
#include "common/PictureFiles.h"

#include <QtTest>

using namespace picturefiles;

namespace
{

std::string_view View(const QByteArray& bytes)
{
    return {bytes.constData(), static_cast<std::size_t>(bytes.size())};
}

// The colour at a point, each channel rounded to a step of 64 so that JPEG's
// small errors do not count.
QColor Near(const QImage& image, int x, int y)
{
    const QColor colour = image.pixelColor(x, y);
    const auto step = [](int value) { return (value + 32) / 64 * 64 > 255 ? 255 : (value + 32) / 64 * 64; };
    return QColor(step(colour.red()), step(colour.green()), step(colour.blue()));
}

} // namespace

class LetterPictureTest : public QObject
{
    Q_OBJECT

  private slots:
    void decodesFitted_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QSize>("box");
        QTest::addColumn<QSize>("shown");
        // The colour of the shown picture's top left and bottom right corners.
        QTest::addColumn<QColor>("topLeft");
        QTest::addColumn<QColor>("bottomRight");
        const QImage wide = TwoHalves(400, 200);
        QTest::newRow("jpeg, smaller than the box, kept")
            << Jpeg(wide) << QSize(800, 600) << QSize(400, 200) << QColor(Qt::red) << QColor(Qt::blue);
        QTest::newRow("jpeg, scaled down to the box")
            << Jpeg(wide) << QSize(200, 200) << QSize(200, 100) << QColor(Qt::red) << QColor(Qt::blue);
        QTest::newRow("jpeg turned a quarter right by EXIF")
            << Jpeg(wide, 6) << QSize(300, 300) << QSize(150, 300) << QColor(Qt::red) << QColor(Qt::blue);
        QTest::newRow("jpeg turned a quarter left by EXIF")
            << Jpeg(wide, 8) << QSize(300, 300) << QSize(150, 300) << QColor(Qt::blue) << QColor(Qt::red);
        QTest::newRow("jpeg upside down by EXIF")
            << Jpeg(wide, 3) << QSize(800, 800) << QSize(400, 200) << QColor(Qt::blue) << QColor(Qt::red);
        QTest::newRow("png") << Png(TwoHalves(100, 300)) << QSize(100, 100) << QSize(33, 100)
                             << QColor(Qt::red) << QColor(Qt::blue);
        QTest::newRow("gif, the first frame") << TwoFrameGif(40, 20) << QSize(80, 80) << QSize(40, 20)
                                              << QColor(Qt::green) << QColor(Qt::green);
    }
    void decodesFitted()
    {
        QFETCH(QByteArray, file);
        QFETCH(QSize, box);
        QFETCH(QSize, shown);
        QFETCH(QColor, topLeft);
        QFETCH(QColor, bottomRight);
        const QImage picture = platform::DecodeLetterPicture(View(file), box);
        QVERIFY(!picture.isNull());
        QCOMPARE(picture.size(), shown);
        QCOMPARE(Near(picture, 2, 2), topLeft);
        QCOMPARE(Near(picture, picture.width() - 3, picture.height() - 3), bottomRight);
    }

    void refusesHostileFiles_data()
    {
        QTest::addColumn<QByteArray>("file");
        const QByteArray jpeg = Jpeg(TwoHalves(400, 300));
        QTest::newRow("png claiming 100,000 x 100,000") << LyingPng(100000, 100000);
        QTest::newRow("png claiming 8,000 x 8,000") << LyingPng(8000, 8000);
        QTest::newRow("png claiming 40,000 x 10") << LyingPng(40000, 10);
        QTest::newRow("decompression bomb") << BombPng();
        QTest::newRow("jpeg cut in half") << jpeg.left(jpeg.size() / 2);
        QTest::newRow("png cut short") << Png(TwoHalves(50, 50)).chopped(20);
        QTest::newRow("no picture at all") << QByteArray("Mormor elsker deg");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("bmp, not a letter's kind") << Saved(TwoHalves(20, 20), "BMP");
    }
    void refusesHostileFiles()
    {
        QFETCH(QByteArray, file);
        QVERIFY(platform::DecodeLetterPicture(View(file), QSize(600, 400)).isNull());
    }

    void refusesFilesOverTheByteCap()
    {
        const QByteArray jpeg = Jpeg(TwoHalves(64, 64));
        platform::CLetterPictureLimits limits;
        limits.maxFileBytes = std::uint64_t(jpeg.size());
        QVERIFY(!platform::DecodeLetterPicture(View(jpeg), QSize(64, 64), limits).isNull());
        limits.maxFileBytes = std::uint64_t(jpeg.size() - 1);
        QVERIFY(platform::DecodeLetterPicture(View(jpeg), QSize(64, 64), limits).isNull());
    }

    // A 4000 x 3000 photo takes 48 MB whole; decoded straight to the size it
    // is shown at, it fits in a memory limit of 4 MB.
    void bigPhotoIsDecodedAtTheSizeShown()
    {
        const QByteArray photo = Jpeg(TwoHalves(4000, 3000), 6);
        platform::CLetterPictureLimits limits;
        limits.maxDecodeMegabytes = 4;
        const QImage picture = platform::DecodeLetterPicture(View(photo), QSize(300, 400), limits);
        QCOMPARE(picture.size(), QSize(300, 400));
        QCOMPARE(Near(picture, 150, 5), QColor(Qt::red)); // turned: the left half on top
    }

    void decodeSizeKeepsToLimitsAndBox_data()
    {
        QTest::addColumn<QSize>("declared");
        QTest::addColumn<bool>("quarterTurn");
        QTest::addColumn<QSize>("box");
        QTest::addColumn<QSize>("decoded"); // empty for none
        QTest::newRow("a 30 MB phone photo")
            << QSize(6000, 4000) << false << QSize(600, 400) << QSize(600, 400);
        QTest::newRow("the same on its side")
            << QSize(6000, 4000) << true << QSize(600, 400) << QSize(400, 266);
        QTest::newRow("never enlarged") << QSize(30, 20) << false << QSize(600, 400) << QSize(30, 20);
        QTest::newRow("a thin line keeps a pixel")
            << QSize(29000, 1) << false << QSize(300, 300) << QSize(300, 1);
        QTest::newRow("just within the pixels")
            << QSize(8000, 5000) << false << QSize(80, 50) << QSize(80, 50);
        QTest::newRow("one row over the pixels") << QSize(8000, 5001) << false << QSize(80, 50) << QSize();
        QTest::newRow("a side too long") << QSize(30001, 10) << false << QSize(80, 50) << QSize();
        QTest::newRow("no size") << QSize(0, 10) << false << QSize(80, 50) << QSize();
        QTest::newRow("unread size") << QSize(-1, -1) << false << QSize(80, 50) << QSize();
        QTest::newRow("no room") << QSize(10, 10) << false << QSize(0, 50) << QSize();
    }
    void decodeSizeKeepsToLimitsAndBox()
    {
        QFETCH(QSize, declared);
        QFETCH(bool, quarterTurn);
        QFETCH(QSize, box);
        QFETCH(QSize, decoded);
        const auto size = platform::LetterPictureDecodeSize(declared, quarterTurn, box);
        QCOMPARE(size.value_or(QSize()), decoded);
    }
};

QTEST_GUILESS_MAIN(LetterPictureTest)
#include "LetterPictureTest.moc"
