// vimlo-mail read: for a raw message file, the symbols the message screen
// shows and the text read aloud, for replies as families' mail programs write them.

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace
{

struct Run
{
    int exitCode = -1;
    QStringList lines;
    QString errors;
};

Run ReadMessage(const QString& program, const QString& language, const QString& file)
{
    QProcess process;
    process.start(VIMLO_MAIL_TOOL, {"read", "--program", program, "--language", language, file});
    Run run;
    if (!process.waitForFinished(30000))
        return run;
    run.exitCode = process.exitCode();
    run.lines = QString::fromUtf8(process.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    run.errors = QString::fromUtf8(process.readAllStandardError());
    return run;
}

QString Reply(const QString& name)
{
    return QStringLiteral(VIMLO_TEST_DATA "/replies/") + name;
}

QStringList Symbols(const QStringList& names)
{
    QStringList lines;
    for (const QString& name : names)
        lines << "symbol " + name;
    return lines;
}

} // namespace

class VimloMailReadTest : public QObject
{
    Q_OBJECT

  private slots:
    void replies_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("language");
        QTest::addColumn<QStringList>("symbols");
        QTest::addColumn<QStringList>("pictures");
        QTest::addColumn<QString>("speak");
        QTest::newRow("phone reply with emoji and a photo, the child's line quoted")
            << "phone-emoji.eml"
            << "Norsk" << QStringList{"food_cake",  "misc_adore", "natur_dog", "natur_sun",
                                      "misc_adore", "natur_dog",  "misc_kiss"}
            << QStringList{"picture IMG_2041.jpeg 30x40"}
            << QString("S\u00E5 fin kake! \u2764\uFE0F\U0001F436\u2600\uFE0F Mormor elsker deg og hunden "
                       "ogs\u00E5 "
                       "\U0001F618");
        QTest::newRow("Gmail, bokm\u00E5l, attribution over two lines")
            << "gmail-reply-nb.eml"
            << "Norsk" << QStringList{"misc_hello", "natur_dog",   "natur_spring", "misc_adore",
                                      "natur_sun",  "hum_grandma", "mood_beaming", "mood_beaming"}
            << QStringList{}
            << QString("Hei Anna! Hunden v\u00E5r elsker sola. Bestemor er s\u00E5 glad \U0001F60A");
        QTest::newRow("Gmail, English, base64 parts")
            << "gmail-reply-en.eml"
            << "English" << QStringList{"natur_dog", "misc_adore", "food_cake", "natur_dog", "misc_birthday"}
            << QStringList{} << QString("Dear Anna, the dogs love the cake! \U0001F415\U0001F382");
        QTest::newRow("Outlook, bokm\u00E5l, ISO-8859-1, the original under a line")
            << "outlook-reply-nb.eml"
            << "Norsk" << QStringList{"misc_hello",   "misc_thanks",   "house_letter", "natur_cat",
                                      "natur_spring", "misc_sleeping", "natur_sun",    "misc_hug"}
            << QStringList{}
            << QString("Hei Anna Takk for brevet! Katten v\u00E5r sover i sola. Klem fra tante");
        QTest::newRow("Outlook, English, Original Message")
            << "outlook-reply-en.eml"
            << "English" << QStringList{"hum_i", "food_cake", "hum_you", "natur_cat"} << QStringList{}
            << QString("Hi Anna, I baked cakes for you and the cats.");
        QTest::newRow("Apple Mail, bokm\u00E5l, quoted line")
            << "apple-mail-reply-nb.eml"
            << "Norsk" << QStringList{"misc_hello", "hum_grandpa", "play_ball", "play_ball"} << QStringList{}
            << QString("Hei p\u00E5 deg! Bestefar har kj\u00F8pt nye b\u00F8ker og en ball \u26BD\uFE0F.");
        QTest::newRow("Thunderbird, English, flowed")
            << "thunderbird-reply-en.eml"
            << "English" << QStringList{"misc_hello", "natur_sun", "natur_cat", "misc_play", "natur_sun"}
            << QStringList{}
            << QString("Hello Anna! The sun is shining and the cats are playing. \u2600\uFE0F");
        QTest::newRow("emoji only: one without a symbol and a flag shown as nothing, still spoken")
            << "emoji-only.eml"
            << "Norsk" << QStringList{"misc_adore", "natur_dog", "misc_run", "hum_teacher"} << QStringList{}
            << QString("\U0001F495\U0001F9FF\U0001F436\U0001F3C3\u200D\u2640\uFE0F\U0001F469\U0001F3FD\u200D"
                       "\U0001F3EB\U0001F1F3\U0001F1F4");
        QTest::newRow("HTML only with an inline image, hidden text left out")
            << "html-only-inline-image.eml"
            << "Norsk" << QStringList{"misc_look", "natur_cat", "natur_cat", "house_abode"}
            << QStringList{"picture katt.png 1x1"} << QString("Se p\u00E5 katten \U0001F431 i huset!");
    }

    void replies()
    {
        QFETCH(QString, file);
        QFETCH(QString, language);
        QFETCH(QStringList, symbols);
        QFETCH(QStringList, pictures);
        QFETCH(QString, speak);
        const Run run = ReadMessage(VIMLO_DATA, language, Reply(file));
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(run.lines, Symbols(symbols) << pictures << "speak: " + speak);
    }

    // A 30 MB photo shows; a picture whose header lies about its size, and one
    // cut short, show nothing, and the rest of the letter shows as it is.
    void bigAndHostilePictures()
    {
        const auto be = [](quint32 value) { return QByteArray(1, char(value >> 8)) + char(value & 0xFF); };
        QByteArray photo = QByteArray("\xFF\xD8\xFF\xC0", 4) + be(17) + char(8) + be(4000) + be(6000) +
                           QByteArray(10, '\x01') + QByteArray("\xFF\xDA", 2) + be(8) + QByteArray(6, '\x01');
        photo += QByteArray(30 * 1024 * 1024, '\x55') + QByteArray("\xFF\xD9", 2);
        QByteArray liar("\x89PNG\r\n\x1A\n", 8);
        liar += QByteArray("\0\0\0\x0DIHDR", 8) + QByteArray("\0\x01\x86\xA0\0\x01\x86\xA0", 8) +
                QByteArray(9, '\0') + QByteArray("\0\0\0\0IEND", 8);
        const QByteArray cut = photo.left(4096);
        QByteArray letter = "From: mormor@example.org\r\nTo: anna@example.org\r\nMIME-Version: 1.0\r\n"
                            "Content-Type: multipart/mixed; boundary=\"b\"\r\n\r\n"
                            "--b\r\nContent-Type: text/plain; charset=utf-8\r\n\r\nSe p\xC3\xA5 hunden!\r\n";
        const auto attach = [&letter](const QByteArray& name, const QByteArray& type, const QByteArray& bytes)
        {
            letter += "--b\r\nContent-Type: " + type + "; name=\"" + name +
                      "\"\r\nContent-Disposition: attachment; "
                      "filename=\"" +
                      name + "\"\r\nContent-Transfer-Encoding: base64\r\n\r\n";
            const QByteArray encoded = bytes.toBase64();
            for (qsizetype i = 0; i < encoded.size(); i += 76)
                letter += encoded.mid(i, 76) + "\r\n";
        };
        attach("stor.jpg", "image/jpeg", photo);
        attach("lyver.png", "image/png", liar);
        attach("kuttet.jpg", "image/jpeg", cut);
        letter += "--b--\r\n";
        QTemporaryDir dir;
        QFile file(dir.filePath("letter.eml"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(letter);
        file.close();
        QVERIFY(file.size() > 40 * 1024 * 1024);
        const Run run = ReadMessage(VIMLO_DATA, "Norsk", file.fileName());
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(run.lines, (QStringList{"symbol misc_look", "symbol natur_dog", "picture stor.jpg 6000x4000",
                                         "speak: Se p\u00E5 hunden!"}));
    }

    // A program folder with æøå in its path, and an older Vimlo's letter without MIME.
    void programFolderWithNorwegianLetters()
    {
        QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/vimlo-\u00E6\u00F8\u00E5-XXXXXX"));
        QVERIFY(dir.isValid());
        const QString program = dir.filePath(QStringLiteral("Vimlo \u00C6\u00D8\u00C5"));
        QVERIFY(QDir().mkpath(program + "/Symbols"));
        QVERIFY(QDir().mkpath(program + "/Languages"));
        for (const QString& name : {QString("natur_sun.bmp"), QString("natur_dog.bmp"), QString("emoji.txt")})
            QVERIFY(QFile::copy(VIMLO_DATA "/Symbols/" + name, program + "/Symbols/" + name));
        QVERIFY(QFile::copy(VIMLO_DATA "/Languages/norsk.language", program + "/Languages/norsk.language"));
        const QString letter = dir.filePath("letter.eml");
        QFile file(letter);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(
            "From: b@vimlo.test\r\nTo: a@vimlo.test\r\nSubject: Vimlo mail\r\n\r\nVIMLO: sol hund katt \r\n");
        file.close();
        const Run run = ReadMessage(program, "Norsk", letter);
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(run.lines, (QStringList{"symbol natur_sun", "symbol natur_dog", "speak: sol hund katt"}));
    }

    void wrongCommandLines_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("no file") << QStringList{"read", "--program", VIMLO_DATA, "--language", "Norsk"};
        QTest::newRow("no such language") << QStringList{"read",       "--program", VIMLO_DATA,
                                                         "--language", "Klingon",   Reply("phone-emoji.eml")};
        QTest::newRow("no such file")
            << QStringList{"read", "--program", VIMLO_DATA, "--language", "Norsk", "/nonexistent/letter.eml"};
        QTest::newRow("two files") << QStringList{"read",
                                                  "--program",
                                                  VIMLO_DATA,
                                                  "--language",
                                                  "Norsk",
                                                  Reply("phone-emoji.eml"),
                                                  Reply("emoji-only.eml")};
    }

    void wrongCommandLines()
    {
        QFETCH(QStringList, arguments);
        QProcess process;
        process.start(VIMLO_MAIL_TOOL, arguments);
        QVERIFY(process.waitForFinished(30000));
        QCOMPARE(process.exitCode(), 2);
        QVERIFY(process.readAllStandardOutput().isEmpty());
        QVERIFY(process.readAllStandardError().contains("usage: vimlo-mail read"));
    }
};

QTEST_GUILESS_MAIN(VimloMailReadTest)
#include "VimloMailReadTest.moc"
