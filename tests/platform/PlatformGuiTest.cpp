// The window side of the platform layer: message boxes asked for from a worker
// thread, prompts answered by a script, text crossing into Qt, and sound.

#include "platform/MessageBox.h"
#include "platform/gui/Prompts.h"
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
    bool onTop = false;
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
                                 onTop = box->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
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
        std::thread worker([&]
                           { result = platform::Ask(nullptr, QStringLiteral("Slette brukeren?")) ? 1 : 0; });
        QTRY_VERIFY_WITH_TIMEOUT(result != -1, 5000);
        worker.join();
        QCOMPARE(result == 1, answer);
        QCOMPARE(answerer.text, QStringLiteral("Slette brukeren?"));
        QCOMPARE(answerer.icon, QMessageBox::Critical);
    }

    void tellFromAWorkerThread()
    {
        BoxAnswerer answerer(QMessageBox::Ok);
        std::atomic<bool> done{false};
        std::thread worker(
            [&]
            {
                platform::Tell(nullptr, QStringLiteral("Brukeren er lagret."));
                done = true;
            });
        QTRY_VERIFY_WITH_TIMEOUT(done, 5000);
        worker.join();
        QCOMPARE(answerer.text, QStringLiteral("Brukeren er lagret."));
        QCOMPARE(answerer.icon, QMessageBox::Information);
    }

    // A box with no window of ours to sit over (a second start on the same
    // data) stays above every window, another Vimlo's full-screen one too; a
    // box over our own window is an ordinary child of it.
    void boxWithoutAWindowStaysOnTop()
    {
        {
            BoxAnswerer answerer(QMessageBox::Ok);
            platform::Tell(nullptr, QStringLiteral("Vimlo er allerede i gang."));
            QVERIFY(answerer.onTop);
        }
        QWidget window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        {
            BoxAnswerer answerer(QMessageBox::Yes);
            QVERIFY(platform::Ask(&window, QStringLiteral("Slette brukeren?")));
            QVERIFY(!answerer.onTop);
        }
    }

    // A script answers every prompt, from any thread, and records what was
    // told and asked, the texts of code without windows among them. No box
    // or dialog opens.
    void scriptAnswersEveryPrompt_data()
    {
        QTest::addColumn<bool>("fromWorker");
        QTest::newRow("user-interface thread") << false;
        QTest::newRow("worker thread") << true;
    }

    void scriptAnswersEveryPrompt()
    {
        QFETCH(bool, fromWorker);
        const platform::MessageHandler before = platform::SetMessageHandler(nullptr);
        int boxes = 0;
        QTimer watch;
        connect(&watch, &QTimer::timeout,
                [&]
                {
                    if (QWidget* modal = QApplication::activeModalWidget())
                    {
                        ++boxes;
                        modal->close();
                    }
                });
        watch.start(10);
        struct Answers
        {
            bool yes = false, no = true, unanswered = true;
            QString file, noFile = QStringLiteral("unchanged");
        } answers;
        {
            platform::CPromptScript script;
            script.AnswerNextQuestion(true);
            script.AnswerNextQuestion(false);
            script.ChooseNextFile(QStringLiteral("/tmp/anna.png"));
            const auto prompts = [&]
            {
                platform::Tell(nullptr, QStringLiteral("Brukeren er lagret."));
                answers.yes = platform::Ask(nullptr, QStringLiteral("Slette Anna?"));
                answers.no = platform::Ask(nullptr, QStringLiteral("Slette Bj\u00f8rn?"));
                answers.unanswered = platform::Ask(nullptr, QStringLiteral("Slette Carl?"));
                platform::ShowMessage("Beklager, men klarte ikke \xE5 finne spr\xE5kfilene");
                answers.file = platform::ChoosePictureFile(nullptr);
                answers.noFile = platform::ChooseFile(nullptr, QStringLiteral("Velg"), QStringLiteral("(*)"));
            };
            if (fromWorker)
            {
                std::atomic<bool> done{false};
                std::thread worker(
                    [&]
                    {
                        prompts();
                        done = true;
                    });
                QTRY_VERIFY_WITH_TIMEOUT(done, 5000);
                worker.join();
            }
            else
            {
                prompts();
            }
            QCOMPARE(script.told,
                     (QStringList{QStringLiteral("Brukeren er lagret."),
                                  QString::fromUtf8("Beklager, men klarte ikke å finne språkfilene")}));
            QCOMPARE(script.asked,
                     (QStringList{QStringLiteral("Slette Anna?"), QString::fromUtf8("Slette Bjørn?"),
                                  QStringLiteral("Slette Carl?")}));
            QCOMPARE(script.fileDialogs, 2);
            QCOMPARE(script.unexpected, 2); // the third question and the second dialog
        }
        QVERIFY(answers.yes);
        QVERIFY(!answers.no);
        QVERIFY(!answers.unanswered);
        QCOMPARE(answers.file, QStringLiteral("/tmp/anna.png"));
        QVERIFY(answers.noFile.isEmpty());
        QCOMPARE(boxes, 0);
        // The script gives back the handler that was there before it.
        QStringList after;
        platform::SetMessageHandler([&after](const std::string& text)
                                    { after << QString::fromStdString(text); });
        {
            platform::CPromptScript script;
        }
        platform::ShowMessage("after");
        QCOMPARE(after, QStringList{"after"});
        platform::SetMessageHandler(before);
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
