// Photos and drawings that come with a letter: their sizes read from their
// own headers, orientation applied, broken and hostile files left out.

#include "model/MailPictures.h"
#include "model/PictureSize.h"

#include <QtTest>

namespace
{

QByteArray BigEndian(quint32 value, int bytes)
{
    QByteArray out;
    for (int i = bytes - 1; i >= 0; --i)
        out += char((value >> (8 * i)) & 0xFF);
    return out;
}

QByteArray Png(quint32 width, quint32 height, bool whole = true)
{
    QByteArray png("\x89PNG\r\n\x1A\n", 8);
    png += BigEndian(13, 4) + "IHDR" + BigEndian(width, 4) + BigEndian(height, 4) +
           QByteArray("\x08\x02\0\0\0", 5);
    png += BigEndian(0, 4); // the chunk's check sum: not looked at
    if (whole)
        png += BigEndian(0, 4) + "IEND" + BigEndian(0xAE426082, 4);
    return png;
}

QByteArray Gif(quint16 width, quint16 height)
{
    QByteArray gif("GIF89a");
    gif += char(width & 0xFF);
    gif += char(width >> 8);
    gif += char(height & 0xFF);
    gif += char(height >> 8);
    gif += QByteArray("\0\0\0", 3) + ";";
    return gif;
}

// A JPEG's segments: an optional EXIF orientation, a frame of the size, a
// scan, and the end marker unless it was cut short.
QByteArray Jpeg(quint32 width, quint32 height, int orientation = 0, bool whole = true,
                bool littleEndian = false)
{
    QByteArray jpeg("\xFF\xD8", 2);
    if (orientation != 0)
    {
        QByteArray tiff =
            littleEndian ? QByteArray("II\x2A\0\x08\0\0\0", 8) : QByteArray("MM\0\x2A\0\0\0\x08", 8);
        const auto number = [&](quint32 value, int bytes)
        {
            QByteArray big = BigEndian(value, bytes);
            if (littleEndian)
                std::reverse(big.begin(), big.end());
            return big;
        };
        tiff += number(1, 2) + number(0x0112, 2) + number(3, 2) + number(1, 4) +
                number(quint32(orientation), 2) + number(0, 2) + number(0, 4);
        const QByteArray app1 = QByteArray("Exif\0\0", 6) + tiff;
        jpeg += QByteArray("\xFF\xE1", 2) + BigEndian(quint32(app1.size() + 2), 2) + app1;
    }
    jpeg += QByteArray("\xFF\xFF\xC0", 3) + BigEndian(17, 2) + char(8) + BigEndian(height, 2) +
            BigEndian(width, 2) + QByteArray(10, '\x01');
    jpeg += QByteArray("\xFF\xDA", 2) + BigEndian(8, 2) + QByteArray(6, '\x01') + QByteArray(40, '\x55');
    if (whole)
        jpeg += QByteArray("\xFF\xD9", 2);
    return jpeg;
}

QString Size(const std::optional<CPictureSize>& size)
{
    return size ? QString("%1x%2").arg(size->width).arg(size->height) : QString("none");
}

} // namespace

class MailPicturesTest : public QObject
{
    Q_OBJECT

  private slots:
    void sizes_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("size");
        QTest::newRow("PNG") << Png(640, 480) << "640x480";
        QTest::newRow("GIF, the first frame's screen") << Gif(320, 200) << "320x200";
        QTest::newRow("JPEG, a fill byte before the frame") << Jpeg(4000, 3000) << "4000x3000";
        QTest::newRow("JPEG turned a quarter by EXIF (6)") << Jpeg(4000, 3000, 6) << "3000x4000";
        QTest::newRow("JPEG turned the other way, little-endian EXIF (8)")
            << Jpeg(4000, 3000, 8, true, true) << "3000x4000";
        QTest::newRow("JPEG upside down (3) keeps its sides") << Jpeg(4000, 3000, 3) << "4000x3000";
        QTest::newRow("a PNG header that lies about its size") << Png(100000, 100000) << "none";
        QTest::newRow("too many pixels on allowed sides") << Png(30000, 30000) << "none";
        QTest::newRow("the largest allowed") << Png(8000, 5000) << "8000x5000";
        QTest::newRow("one row more than allowed") << Png(8000, 5001) << "none";
        QTest::newRow("no pixels") << Png(0, 480) << "none";
        QTest::newRow("PNG cut short") << Png(640, 480, false) << "none";
        QTest::newRow("JPEG cut short") << Jpeg(640, 480, 0, false) << "none";
        QTest::newRow("JPEG cut inside its frame") << Jpeg(640, 480).left(12) << "none";
        QTest::newRow("JPEG without a frame") << QByteArray("\xFF\xD8\xFF\xD9", 4) << "none";
        QTest::newRow("not a picture") << QByteArray("Hei sol og hund") << "none";
        QTest::newRow("nothing") << QByteArray() << "none";
    }

    void sizes()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, size);
        QCOMPARE(Size(ReadPictureSize(std::string_view(bytes.constData(), std::size_t(bytes.size())))), size);
    }

    void picturesOfALetter()
    {
        const QByteArray headers = "Content-Type: multipart/mixed; boundary=b\r\n";
        QByteArray body = "--b\r\nContent-Type: text/plain\r\n\r\nHei\r\n";
        const auto part = [&](const QByteArray& fields, const QByteArray& bytes) {
            body +=
                "--b\r\n" + fields + "Content-Transfer-Encoding: base64\r\n\r\n" + bytes.toBase64() + "\r\n";
        };
        part("Content-Type: image/jpeg; name=\"foto.jpg\"\r\nContent-Disposition: attachment; "
             "filename*=utf-8''"
             "h%C3%B8st.jpg\r\n",
             Jpeg(4000, 3000, 6));
        part("Content-Type: image/png\r\nContent-ID: <x@y>\r\n", Png(100000, 100000)); // hostile: left out
        part("Content-Type: image/png; name=tegning.png\r\n", Png(800, 600));
        part("Content-Type: application/octet-stream; name=\"katt.GIF\"\r\n", Gif(10, 20));
        part("Content-Type: application/octet-stream; name=\"notat.txt\"\r\n",
             Gif(10, 20));                                                               // no picture's name
        part("Content-Type: image/jpeg; name=kuttet.jpg\r\n", Jpeg(640, 480, 0, false)); // cut short
        body += "--b--\r\n";
        QStringList found;
        for (const CMailPicture& picture : MailPictures(headers.toStdString(), body.toStdString()))
            found << QString::fromStdString(picture.fileName) + " " +
                         QString("%1x%2").arg(picture.size.width).arg(picture.size.height);
        QCOMPARE(found, (QStringList{"h\u00F8st.jpg 3000x4000", "tegning.png 800x600", "katt.GIF 10x20"}));
        QVERIFY(MailPictures({}, body.toStdString()).empty()); // mail without MIME has no parts
    }

    // A Vimlo letter's symbol pictures: found by their Content-ID and named
    // by their word, plain or in UTF-8 as RFC 2231 writes it; they are the
    // letter's symbols, not its photos. A picture someone attached with a
    // word's name is a photo all the same.
    void symbolPicturesOfAVimloLetter()
    {
        const QByteArray headers = "Content-Type: multipart/related; boundary=r\r\n";
        QByteArray body = "--r\r\nContent-Type:text/html;charset=utf-8\r\n\r\n<p>Hei</p>\r\n";
        const auto part = [&](const QByteArray& fields, const QByteArray& bytes) {
            body +=
                "--r\r\n" + fields + "Content-Transfer-Encoding:base64\r\n\r\n" + bytes.toBase64() + "\r\n";
        };
        part("Content-Type:image/png\r\nContent-ID:<symbol1.123.abc@vimlo>\r\n"
             "Content-Disposition:inline;filename=\"Pusur.png\"\r\n",
             Png(100, 100));
        part("Content-Type:image/png\r\nContent-ID:<symbol2.123.abc@vimlo>\r\n"
             "Content-Disposition:inline;filename*=utf-8''bl%C3%A5b%C3%A6r.png\r\n",
             Png(100, 101));
        // The same word twice, a word with a space, a name of no word, and
        // a picture that is broken: none of them a symbol.
        part("Content-Type:image/png\r\nContent-ID:<symbol3.123.abc@vimlo>\r\n"
             "Content-Disposition:inline;filename=\"pusur.png\"\r\n",
             Png(100, 102));
        part("Content-Type:image/png\r\nContent-ID:<symbol4.123.abc@vimlo>\r\n"
             "Content-Disposition:inline;filename=\"to ord.png\"\r\n",
             Png(100, 103));
        part("Content-Type:image/png\r\nContent-ID:<symbol5.123.abc@vimlo>\r\n"
             "Content-Disposition:inline;filename=\"sol.jpg\"\r\n",
             Png(100, 104));
        part("Content-Type:image/png\r\nContent-ID:<symbol6.123.abc@vimlo>\r\n"
             "Content-Disposition:inline;filename=\"hund.png\"\r\n",
             Png(100, 105, false));
        // A grandparent's own picture named as a word.
        part("Content-Type: image/png\r\nContent-ID: <foto@example.org>\r\n"
             "Content-Disposition: inline; filename=\"katt.png\"\r\n",
             Png(640, 480));
        body += "--r--\r\n";

        const std::vector<CSymbolMailPicture> symbols =
            SymbolMailPictures(headers.toStdString(), body.toStdString());
        QStringList found;
        for (const CSymbolMailPicture& symbol : symbols)
            found << QString::fromLatin1(symbol.word.c_str()) + " " + Size(ReadPictureSize(symbol.png));
        QCOMPARE(found, (QStringList{"pusur 100x100", QString::fromLatin1("bl\xe5"
                                                                          "b\xe6r 100x101")}));
        QVERIFY(FindSymbolMailPicture(symbols, "PUSUR") == &symbols[0]);
        QVERIFY(FindSymbolMailPicture(symbols, "katt") == nullptr);

        const std::vector<CMailPicture> photos = MailPictures(headers.toStdString(), body.toStdString());
        QCOMPARE(photos.size(), std::size_t(1));
        QCOMPARE(photos[0].fileName, std::string("katt.png"));
        // Mail without MIME has neither.
        QVERIFY(SymbolMailPictures({}, body.toStdString()).empty());
    }

    void atMostTwelvePictures()
    {
        const QByteArray headers = "Content-Type: multipart/mixed; boundary=b\r\n";
        QByteArray body;
        for (int i = 0; i < 20; ++i)
            body += "--b\r\nContent-Type: image/gif\r\nContent-Transfer-Encoding: base64\r\n\r\n" +
                    Gif(quint16(i + 1), 1).toBase64() + "\r\n";
        body += "--b--\r\n";
        const std::vector<CMailPicture> pictures = MailPictures(headers.toStdString(), body.toStdString());
        QCOMPARE(pictures.size(), kMaxMailPictures);
        QCOMPARE(pictures.back().size.width, quint32(kMaxMailPictures));
    }
};

QTEST_GUILESS_MAIN(MailPicturesTest)
#include "MailPicturesTest.moc"
