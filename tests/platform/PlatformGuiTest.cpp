// The window side of the platform layer: message boxes asked for from a worker
// thread, text crossing into Qt, and sound.

#include "platform/MessageBox.h"
#include "platform/gui/MessageBoxes.h"
#include "platform/gui/QtTexts.h"
#include "platform/gui/Sound.h"
#include "platform/gui/Text.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QImageReader>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryFile>
#include <QTimer>
#include <QtTest>
#include <atomic>
#include <thread>

namespace
{

// Answers the next message box with `button`, noting its text and icon.
struct BoxAnswerer
{
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QTimer timer;

    explicit BoxAnswerer(QMessageBox::StandardButton button)
    {
        QObject::connect(&timer, &QTimer::timeout,
                         [this, button]
                         {
                             if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()))
                             {
                                 text = box->text();
                                 icon = box->icon();
                                 timer.stop();
                                 box->button(button)->click();
                             }
                         });
        timer.start(10);
    }
};

} // namespace

class PlatformGuiTest : public QObject
{
    Q_OBJECT

  private slots:
    void yesNoFromAWorkerThread_data()
    {
        QTest::addColumn<int>("button");
        QTest::addColumn<bool>("answer");
        QTest::newRow("yes") << int(QMessageBox::Yes) << true;
        QTest::newRow("no") << int(QMessageBox::No) << false;
    }

    void yesNoFromAWorkerThread()
    {
        QFETCH(int, button);
        QFETCH(bool, answer);
        BoxAnswerer answerer(static_cast<QMessageBox::StandardButton>(button));
        std::atomic<int> result{-1};
        std::thread worker(
            [&] { result = platform::MessageBoxYesNo(QStringLiteral("Slette brukeren?")) ? 1 : 0; });
        QTRY_VERIFY_WITH_TIMEOUT(result != -1, 5000);
        worker.join();
        QCOMPARE(result == 1, answer);
        QCOMPARE(answerer.text, QStringLiteral("Slette brukeren?"));
        QCOMPARE(answerer.icon, QMessageBox::Critical);
    }

    void messagesFromCodeWithoutWindowsBecomeBoxes()
    {
        platform::InstallMessageBoxHandler();
        BoxAnswerer answerer(QMessageBox::Ok);
        std::atomic<bool> done{false};
        std::thread worker(
            [&]
            {
                platform::ShowMessage("Beklager, men klarte ikke \xE5 finne spr\xE5kfilene");
                done = true;
            });
        QTRY_VERIFY_WITH_TIMEOUT(done, 5000);
        worker.join();
        QCOMPARE(answerer.text, QString::fromUtf8("Beklager, men klarte ikke å finne språkfilene"));
        platform::SetMessageHandler(nullptr);
    }

    void windows1252TextCrossesIntoQt()
    {
        for (int byte = 1; byte < 256; ++byte)
        {
            const std::string one(1, static_cast<char>(byte));
            QCOMPARE(platform::ToCp1252(platform::FromCp1252(one)), one);
        }
        QCOMPARE(platform::FromCp1252("\x80\x96\xC5"), QString::fromUtf8("€–Å"));
        QCOMPARE(platform::ToCp1252(QString::fromUtf8("Ω")), std::string("?"));
    }

    void soundStopsBeforeItPlays()
    {
        class Recorder : public platform::CSoundPlayer
        {
          public:
            explicit Recorder(QStringList& log) : m_log(log) {}
            void Stop() override { m_log << "stop"; }
            void Play(const QString& path) override { m_log << path; }

          private:
            QStringList& m_log;
        };
        QStringList log;
        platform::SetSoundPlayer(std::make_unique<Recorder>(log));
        platform::PlaySoundFile("/x/Sounds/drop.wav");
        QCOMPARE(log, (QStringList{"stop", "/x/Sounds/drop.wav"}));
    }

    // Qt's own dialogs speak bokmål once the program's texts are installed.
    void qtDialogsInBokmal()
    {
        platform::CQtTexts texts;
        QCoreApplication::installTranslator(&texts);

        QMessageBox box(QMessageBox::Critical, "Vimlo", "Er du sikker?", QMessageBox::Yes | QMessageBox::No);
        QCOMPARE(box.button(QMessageBox::Yes)->text(), QString("&Ja"));
        QCOMPARE(box.button(QMessageBox::No)->text(), QString("&Nei"));
        QMessageBox ok(QMessageBox::Information, "Vimlo", "Lagret.", QMessageBox::Ok | QMessageBox::Cancel);
        QCOMPARE(ok.button(QMessageBox::Cancel)->text(), QString("Avbryt"));

        QFileDialog dialog(nullptr, "Select Bitmap");
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.setFileMode(QFileDialog::ExistingFile);
        QCOMPARE(dialog.findChild<QLabel*>("lookInLabel")->text(), QString("Søk i:"));
        QCOMPARE(dialog.findChild<QLabel*>("fileNameLabel")->text(), QString("Fil&navn:"));
        QCOMPARE(dialog.findChild<QLabel*>("fileTypeLabel")->text(), QString("Filtype:"));
        auto* buttons = dialog.findChild<QDialogButtonBox*>("buttonBox");
        QCOMPARE(buttons->button(QDialogButtonBox::Open)->text(), QString("&Åpne"));
        QCOMPARE(buttons->button(QDialogButtonBox::Cancel)->text(), QString("Avbryt"));

        // Why a picture cannot be read, as the picture import tells it.
        QTemporaryFile notAPicture;
        QVERIFY(notAPicture.open());
        notAPicture.write("plain text, no picture");
        notAPicture.close();
        QImageReader reader(notAPicture.fileName());
        QVERIFY(reader.read().isNull());
        QCOMPARE(reader.errorString(), QString("ukjent bildeformat"));

        // A text we carry no bokmål for stays as Qt has it.
        QCOMPARE(QCoreApplication::translate("QFileDialog", "No such text in Qt"),
                 QString("No such text in Qt"));
        QCoreApplication::removeTranslator(&texts);
    }
};

QTEST_MAIN(PlatformGuiTest)
#include "PlatformGuiTest.moc"
