// The archive encoding, byte for byte: numbers, the three string forms and the
// wide form, counts, object tags, and the errors damaged bytes give.

#include "TestBytes.h"
#include "model/Friend.h"
#include "model/User.h"

#include <QtTest>

// Most tests work both ways: Store() runs a lambda on a writing archive and returns the bytes,
// which are compared with written-out hex, and Load() gives bytes to a reading archive. The hex
// matters, because a writer and a reader that are wrong in the same way would still agree with
// each other. Damaged input is given as hex only, and the error must name what was being read and
// the byte where that item starts.
class ArchiveTest : public QObject
{
    Q_OBJECT

  private slots:
    void numbersAreLittleEndian()
    {
        const std::string bytes = Store(
            [](CArchive& ar)
            {
                ar.WriteByte(0xAB);
                ar.WriteWord(0x1234);
                ar.WriteDword(0xDEADBEEF);
                ar.WriteInt(-2);
            });
        // 1 + 2 + 4 + 4 bytes with no padding between them, lowest byte first. The -2 is stored in
        // two's complement, as FE FF FF FF.
        QCOMPARE(ToHex(bytes), QString("AB 34 12 EF BE AD DE FE FF FF FF"));
        Load(bytes,
             [](CArchive& ar)
             {
                 QCOMPARE(ar.ReadByte(), 0xAB);
                 QCOMPARE(ar.ReadWord(), 0x1234);
                 QCOMPARE(ar.ReadDword(), 0xDEADBEEFu);
                 QCOMPARE(ar.ReadInt(), -2);
             });
    }

    void stringForms_data()
    {
        QTest::addColumn<int>("length");
        QTest::addColumn<QString>("prefix");
        QTest::newRow("empty") << 0 << "00";
        // The longest text whose length fits in the single first byte, because FF in that place
        // announces a longer form.
        QTest::newRow("254") << 254 << "FE";
        // FF, then the length as a word: 255 is 0x00FF, stored as FF 00.
        QTest::newRow("255") << 255 << "FF FF 00";
        QTest::newRow("300") << 300 << "FF 2C 01";
        // The last length for the word form. The next value, FFFE after FF, would read as FF FE
        // FF, the mark of a wide string.
        QTest::newRow("0xFFFD") << 0xFFFD << "FF FD FF";
        // FF FF FF announces a four-byte length. Both 0xFFFE and 0xFFFF are taken as marks after
        // the first FF, so this length cannot use the word form although it would fit.
        QTest::newRow("0xFFFE takes the long form") << 0xFFFE << "FF FF FF FE FF 00 00";
        // 70000 is 0x00011170, so its bytes are 70 11 01 00.
        QTest::newRow("70000") << 70000 << "FF FF FF 70 11 01 00";
    }

    void stringForms()
    {
        QFETCH(int, length);
        QFETCH(QString, prefix);
        std::string text(static_cast<std::size_t>(length), 'x');
        // Letters that change from place to place, so a text read from the wrong offset does not
        // compare equal, as a run of one letter would.
        for (int i = 0; i < length; ++i)
            text[static_cast<std::size_t>(i)] = static_cast<char>('a' + i % 26);
        const std::string bytes = Store([&](CArchive& ar) { ar.WriteString(text); });
        // Whatever Store() wrote beyond the text is the prefix: 300 letters give 303 bytes and so
        // a prefix of 3.
        const std::size_t prefixLength = bytes.size() - text.size();
        QCOMPARE(ToHex(bytes.substr(0, prefixLength)), prefix);
        QCOMPARE(bytes.substr(prefixLength), text);
        Load(bytes,
             [&](CArchive& ar)
             {
                 QCOMPARE(ar.ReadString(), text);
                 // Nothing may be left over, which shows that the reader took the whole prefix and
                 // the whole text and that the next item would start in the right place.
                 QCOMPARE(ar.GetRemaining(), 0u);
             });
    }

    void windows1252BytesAreStoredUnchanged()
    {
        const std::string text = "\x80\x8A\x9F\xE6\xF8\xE5";
        const std::string bytes = Store([&](CArchive& ar) { ar.WriteString(text); });
        // Six characters, six bytes. A conversion to UTF-8 on the way would make both the length
        // byte and the text longer.
        QCOMPARE(bytes, "\x06" + text);
    }

    void wideStringsAreReadAsWindows1252_data()
    {
        QTest::addColumn<QString>("bytes");
        QTest::addColumn<QByteArray>("text");
        // After the mark FF FE FF comes a count of 16-bit units, not bytes: 03 is followed by six
        // bytes.
        QTest::newRow("short") << "FF FE FF 03 C6 00 F8 00 C5 00" << QByteArray("\xC6\xF8\xC5");
        // U+20AC and U+2013 lie outside Latin-1 but have places in Windows-1252, 0x80 and 0x96, so
        // cutting off the high byte would not do.
        QTest::newRow("euro and dash") << "FF FE FF 02 AC 20 13 20" << QByteArray("\x80\x96");
        // U+0442 has no place in the code page and becomes a question mark, which keeps the rest
        // of the text readable.
        QTest::newRow("not in the code page") << "FF FE FF 02 41 00 42 04" << QByteArray("A?");
        // The count is 3 because the pair D83D DE00 takes two units, yet it must give one question
        // mark and not two.
        QTest::newRow("surrogate pair is one character")
            << "FF FE FF 03 3D D8 00 DE 41 00" << QByteArray("?A");
        // FF where the count should be means that a word with the count follows, here 1.
        QTest::newRow("word length") << "FF FE FF FF 01 00 41 00" << QByteArray("A");
        QTest::newRow("empty") << "FF FE FF 00" << QByteArray();
    }

    void wideStringsAreReadAsWindows1252()
    {
        QFETCH(QString, bytes);
        QFETCH(QByteArray, text);
        Load(Hex(bytes.toLatin1().constData()),
             [&](CArchive& ar)
             {
                 QCOMPARE(QByteArray::fromStdString(ar.ReadString()), text);
                 QCOMPARE(ar.GetRemaining(), 0u);
             });
    }

    void counts_data()
    {
        QTest::addColumn<quint32>("count");
        QTest::addColumn<QString>("bytes");
        QTest::newRow("0") << 0u << "00 00";
        QTest::newRow("0xFFFE") << 0xFFFEu << "FE FF";
        // FFFF is the mark for a four-byte count, so the value 0xFFFF cannot be stored as a word
        // and takes the long form itself. Unlike string lengths, counts start with a word and not
        // a byte.
        QTest::newRow("0xFFFF") << 0xFFFFu << "FF FF FF FF 00 00";
        QTest::newRow("0x12345") << 0x12345u << "FF FF 45 23 01 00";
    }

    void counts()
    {
        QFETCH(quint32, count);
        QFETCH(QString, bytes);
        const std::string stored = Store([&](CArchive& ar) { ar.WriteCount(count); });
        QCOMPARE(ToHex(stored), bytes);
        Load(stored, [&](CArchive& ar) { QCOMPARE(ar.ReadCount(), count); });
    }

    void friendTagsDescribeTheClassOnceAFile()
    {
        CFriend first(7, ""), second(9, ""), third(11, "");
        const std::string bytes = Store(
            [&](CArchive& ar)
            {
                ar.WriteObject(&first);
                ar.WriteObject(&second);
                ar.WriteObject(nullptr);
                ar.WriteObject(&third);
            });
        // FF FF announces a new class: schema 1, a name length of 7, and the name. The object
        // follows, with its id in four bytes and two zero bytes. Later friends start with 01 80,
        // which is 0x8001: the class bit and number 1, the number the class got. A null pointer is
        // 00 00 and does not disturb the class number, as the third friend shows.
        QCOMPARE(ToHex(bytes), QString("FF FF 01 00 07 00 43 46 72 69 65 6E 64 07 00 00 00 00 00 "
                                       "01 80 09 00 00 00 00 00 "
                                       "00 00 "
                                       "01 80 0B 00 00 00 00 00"));
        Load(bytes,
             [](CArchive& ar)
             {
                 // Looks at the records through the base class only. The last one is cast to
                 // CFriend further down to show that the named class was really made.
                 const auto record = [&ar] { return dynamic_cast<CVimloObject*>(ar.ReadObject()); };
                 QCOMPARE(record()->GetId(), 7u);
                 QCOMPARE(record()->GetId(), 9u);
                 QVERIFY(ar.ReadObject() == nullptr);
                 CSerializable* last = ar.ReadObject();
                 QVERIFY(dynamic_cast<CFriend*>(last) != nullptr);
                 QCOMPARE(dynamic_cast<CFriend*>(last)->GetId(), 11u);
             });
    }

    void objectTagsOfOtherFormsAreRead()
    {
        // A friend entry, a reference back to it (object number 2), a friend by
        // the 32-bit class tag, and an object of another registered class.
        const std::string bytes =
            Hex("FF FF 01 00 07 00 43 46 72 69 65 6E 64 05 00 00 00 00 00 "
                "02 00 "
                "FF 7F 01 00 00 80 06 00 00 00 00 00 "
                "FF FF 01 00 0C 00 43 56 69 6D 6C 6F 4F 62 6A 65 63 74 08 00 00 00 01 41");
        Load(bytes,
             [](CArchive& ar)
             {
                 CSerializable* first = ar.ReadObject();
                 // The same pointer, not an equal copy. The class took number 1 and the friend
                 // number 2, so the tag 02 00 leads back to it.
                 QCOMPARE(ar.ReadObject(), first);
                 // 7FFF means that a 32-bit tag follows. Here that is 0x80000001, with the class
                 // bit now at the top and class number 1.
                 QCOMPARE(dynamic_cast<CVimloObject*>(ar.ReadObject())->GetId(), 6u);
                 auto* base = dynamic_cast<CVimloObject*>(ar.ReadObject());
                 QVERIFY(base != nullptr);
                 // This record is one byte shorter than a friend's: an id and a path, with nothing
                 // after them.
                 QCOMPARE(base->GetId(), 8u);
                 QCOMPARE(base->GetPath(), std::string("A"));
                 QCOMPARE(CFriend::FromObject(*base)->GetId(), 8u);
                 QCOMPARE(ar.GetRemaining(), 0u);
             });
    }

    void damagedBytesFailWithWhatAndWhere_data()
    {
        QTest::addColumn<QString>("bytes");
        QTest::addColumn<QString>("message");
        QTest::newRow("short number")
            << "01 02 03"
            << "test.vimlo: a 4-byte number starting here runs past the end of the file at byte 0";
        // The leading number takes bytes 0 to 3, so the string starts at 4. The message gives the
        // start of the item that failed, not the place where the bytes ran out.
        QTest::newRow("string past the end")
            << "00 00 00 00 05 41 42"
            << "test.vimlo: a string of 5 bytes starting here runs past the end of the file at byte 4";
        // FF asks for a two-byte length and only one byte is there, so the message can give no
        // length.
        QTest::newRow("long string prefix cut")
            << "00 00 00 00 FF 2C"
            << "test.vimlo: a string starting here runs past the end of the file at byte 4";
        // The largest length the format can express. It has to be compared with what is left
        // before memory is taken, in a way that does not wrap around.
        QTest::newRow("huge string length") << "00 00 00 00 FF FF FF FF FF FF FF 41"
                                            << "test.vimlo: a string of 4294967295 bytes starting here runs "
                                               "past the end of the file at byte 4";
        // Four characters need eight bytes and two are left. The message counts characters, as the
        // prefix does.
        QTest::newRow("wide string past the end") << "00 00 00 00 FF FE FF 04 41 00"
                                                  << "test.vimlo: a wide string of 4 characters starting "
                                                     "here runs past the end of the file at byte 4";
    }

    void damagedBytesFailWithWhatAndWhere()
    {
        QFETCH(QString, bytes);
        QFETCH(QString, message);
        try
        {
            Load(Hex(bytes.toLatin1().constData()),
                 [](CArchive& ar)
                 {
                     // Fails by itself in the "short number" row. In the others it only moves the
                     // reader to byte 4, so that a wrong start position would show.
                     ar.ReadDword();
                     ar.ReadString();
                 });
            // Reached only if neither read threw, so input that is quietly accepted fails the
            // test.
            QFAIL("no error");
        }
        catch (const CArchiveException& error)
        {
            QCOMPARE(QString(error.what()), message);
        }
    }

    void damagedTagsFail_data()
    {
        QTest::addColumn<QString>("bytes");
        QTest::addColumn<QString>("message");
        QTest::newRow("unregistered class")
            << "FF FF 01 00 05 00 43 4A 75 6E 6B"
            << "an unknown class \"CJunk\" in the object tag starting here at byte 0";
        QTest::newRow("class name case matters")
            << "FF FF 01 00 07 00 63 46 72 69 65 6E 64"
            << "an unknown class \"cFriend\" in the object tag starting here at byte 0";
        QTest::newRow("schema 2")
            << "FF FF 02 00 07 00 43 46 72 69 65 6E 64"
            << "class \"CFriend\" with schema 2 (expected 1) in the object tag starting here at byte 0";
        // 0x40 is 64. No name follows, yet the error is "too long" and not "past the end", so the
        // length must be judged before the name is read.
        QTest::newRow("name of 64 bytes")
            << "FF FF 01 00 40 00"
            << "a class name of 64 bytes (too long) in the object tag starting here at byte 0";
        QTest::newRow("class name past the end")
            << "FF FF 01 00 07 00 43 46"
            << "a class name starting here runs past the end of the file at byte 0";
        // Nothing has been read yet, so no number is taken and even class number 1 is unknown.
        QTest::newRow("class not met")
            << "01 80"
            << "the object tag 0x8001 refers to number 1, which was not read yet, at byte 0";
        QTest::newRow("object not met")
            << "03 00"
            << "the object tag 0x0003 refers to number 3, which was not read yet, at byte 0";
        // The number 5 comes from the 32-bit tag, but the message shows 0x7FFF, the word that
        // stands at the start of the item.
        QTest::newRow("big tag not met")
            << "FF 7F 05 00 00 80"
            << "the object tag 0x7FFF refers to number 5, which was not read yet, at byte 0";
    }

    void damagedTagsFail()
    {
        QFETCH(QString, bytes);
        QFETCH(QString, message);
        try
        {
            Load(Hex(bytes.toLatin1().constData()), [](CArchive& ar) { ar.ReadObject(); });
            QFAIL("no error");
        }
        catch (const CArchiveException& error)
        {
            QCOMPARE(QString(error.what()), "test.vimlo: " + message);
        }
    }

    void tagsMustReferToTheRightKind()
    {
        // After one friend: number 1 is the class, number 2 the object.
        const std::string prefix = "FF FF 01 00 07 00 43 46 72 69 65 6E 64 05 00 00 00 00 00 ";
        // The prefix is 19 bytes long, 2 + 2 + 2 + 7 + 6, hence "at byte 19". Each tag uses a
        // number that exists but is of the other kind, so checking that the number is in range is
        // not enough.
        for (const auto& [tag, message] : std::initializer_list<std::pair<const char*, const char*>>{
                 {"01 00", "the object tag 0x0001 refers to number 1, which is not an object, at byte 19"},
                 {"02 80", "the object tag 0x8002 refers to number 2, which is not a class, at byte 19"}})
        {
            try
            {
                Load(Hex((prefix + tag).c_str()),
                     [](CArchive& ar)
                     {
                         // Reads the friend and so fills numbers 1 and 2. The second call meets
                         // the tag under test and is the one that must throw.
                         ar.ReadObject();
                         ar.ReadObject();
                     });
                QFAIL("no error");
            }
            catch (const CArchiveException& error)
            {
                QCOMPARE(QString(error.what()), QString("test.vimlo: ") + message);
            }
        }
    }
};

QTEST_GUILESS_MAIN(ArchiveTest)
#include "ArchiveTest.moc"
