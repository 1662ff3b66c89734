// The adult lock: the PIN dialog with the right PIN, wrong ones and the wait
// after three (the clock fixed, so no test waits a minute), driven with real
// clicks and keys; and the set-up's PIN dialog that sets, changes and
// removes the PIN.

#include "UserTestKit.h"
#include "platform/Clock.h"
#include "platform/settings/AdultPin.h"
#include "users/AdultLockDlg.h"
#include "users/PinSetupDlg.h"
#include "users/PinTries.h"
#include "users/UserSetupDlg.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include <optional>

using platform::CAdultPin;
using users::CAdultLockDlg;
using users::CPinTries;

namespace
{

constexpr std::time_t kStart = 1'750'000'000;

QPushButton* Button(QWidget& dialog, const QString& name)
{
    return dialog.findChild<QPushButton*>(name);
}

QString Message(QWidget& dialog)
{
    return dialog.findChild<QLabel*>("message")->text();
}

QString Entered(QWidget& dialog)
{
    return dialog.findChild<QLabel*>("entered")->text();
}

// Gives `pin` as an adult would: "mouse" on the digit buttons and OK, "keys"
// on the keyboard's digits and Return, "keypad" on the number pad and Enter.
void Give(CAdultLockDlg& dialog, const QString& pin, const QString& how = "keys")
{
    for (const QChar digit : pin)
    {
        if (how == "mouse")
            Click(Button(dialog, QStringLiteral("digit") + digit));
        else
            QTest::keyClick(&dialog, Qt::Key(Qt::Key_0 + digit.digitValue()),
                            how == "keypad" ? Qt::KeypadModifier : Qt::NoModifier);
    }
    if (how == "mouse")
        Click(Button(dialog, "ok"));
    else
        QTest::keyClick(&dialog, how == "keypad" ? Qt::Key_Enter : Qt::Key_Return,
                        how == "keypad" ? Qt::KeypadModifier : Qt::NoModifier);
}

bool DigitsEnabled(CAdultLockDlg& dialog)
{
    for (int digit = 0; digit <= 9; ++digit)
        if (!Button(dialog, QStringLiteral("digit%1").arg(digit))->isEnabled())
            return false;
    return true;
}

bool DigitsDisabled(CAdultLockDlg& dialog)
{
    for (int digit = 0; digit <= 9; ++digit)
        if (Button(dialog, QStringLiteral("digit%1").arg(digit))->isEnabled())
            return false;
    return true;
}

const QString kDot = QString(QChar(0x25CF));

QString Dots(int count)
{
    return QStringList(count, kDot).join(' ');
}

} // namespace

class AdultLockTest : public QObject
{
    Q_OBJECT

    // The PIN of the installation's user (its own configuration folder).
    static CAdultPin Pin() { return CAdultPin(platform::AdultPinPath()); }

  private slots:
    // Three wrong tries, then a minute in which none counts, then three more;
    // the right PIN gives all three back. A clock set back never makes the wait longer.
    void triesAndTheWait_data()
    {
        QTest::addColumn<QStringList>(
            "steps"); // "wrong@T", "right@T", "wait@T=S" (seconds to wait), "left@T=N"
        QTest::newRow("two wrong, then right")
            << QStringList{"wrong@0", "wrong@1", "left@1=1", "right@2", "left@2=3", "wait@2=0"};
        QTest::newRow("three wrong: a minute")
            << QStringList{"wrong@0",    "wrong@1",   "wrong@2",   "wait@2=60", "left@2=0",
                           "wait@32=30", "wait@61=1", "wait@62=0", "left@62=3"};
        QTest::newRow("wrong in the wait does not count") << QStringList{
            "wrong@0", "wrong@0", "wrong@0", "wrong@10", "wrong@30", "wait@30=30", "wait@60=0"};
        QTest::newRow("after the wait, three more") << QStringList{
            "wrong@0", "wrong@0", "wrong@0", "wrong@60", "wrong@61", "left@61=1", "wrong@62", "wait@62=60"};
        QTest::newRow("clock set back an hour")
            << QStringList{"wrong@0", "wrong@0", "wrong@0", "wait@-3600=60", "wait@-3570=30", "wait@-3540=0"};
    }

    void triesAndTheWait()
    {
        QFETCH(QStringList, steps);
        CPinTries tries;
        for (const QString& step : steps)
        {
            const QString what = step.section('@', 0, 0);
            const QString rest = step.section('@', 1);
            const platform::FixedClock clock(kStart + rest.section('=', 0, 0).toLongLong());
            const int expected = rest.section('=', 1).toInt();
            if (what == "wrong")
                tries.Wrong();
            else if (what == "right")
                tries.Right();
            else if (what == "wait")
                QVERIFY2(tries.SecondsToWait() == expected,
                         qPrintable(step + ": " + QString::number(tries.SecondsToWait())));
            else
                QVERIFY2(tries.TriesLeft() == expected,
                         qPrintable(step + ": " + QString::number(tries.TriesLeft())));
        }
    }

    void theRightPinOpens_data()
    {
        QTest::addColumn<QString>("pin");
        QTest::addColumn<QString>("how");
        QTest::newRow("mouse") << "4711"
                               << "mouse";
        QTest::newRow("keyboard") << "4711"
                                  << "keys";
        QTest::newRow("number pad") << "4711"
                                    << "keypad";
        QTest::newRow("eight digits") << "90817263"
                                      << "mouse";
    }

    void theRightPinOpens()
    {
        QFETCH(QString, pin);
        QFETCH(QString, how);
        CInstallation install;
        Pin().Set(pin.toStdString());
        CPinTries tries;
        CAdultLockDlg dialog(nullptr, Pin(), tries, "Programoppsett er bare for voksne.");
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QCOMPARE(dialog.windowTitle(), QString::fromUtf8("Voksenlås"));
        QCOMPARE(dialog.findChild<QLabel*>("why")->text(), QString("Programoppsett er bare for voksne."));
        // The digits show as dots; OK waits for four.
        QVERIFY(!Button(dialog, "ok")->isEnabled());
        QTest::keyClick(&dialog, Qt::Key_1);
        QTest::keyClick(&dialog, Qt::Key_2);
        QTest::keyClick(&dialog, Qt::Key_3);
        QCOMPARE(Entered(dialog), Dots(3));
        QVERIFY(!Button(dialog, "ok")->isEnabled());
        QTest::keyClick(&dialog, Qt::Key_Return); // too short: no try
        QVERIFY(dialog.isVisible());
        QCOMPARE(tries.TriesLeft(), 3);
        for (int i = 0; i < 3; ++i)
            Click(Button(dialog, "erase"));
        QCOMPARE(Entered(dialog), QString());
        QVERIFY(!Button(dialog, "erase")->isEnabled());

        Give(dialog, pin, how);
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QVERIFY(!dialog.isVisible());
        QCOMPARE(tries.TriesLeft(), 3);
    }

    void typingIsDigitsOnlyAtMostEightNeverShown()
    {
        CInstallation install;
        Pin().Set("1234");
        CPinTries tries;
        CAdultLockDlg dialog(nullptr, Pin(), tries, "Bare en voksen kan avslutte Vimlo.");
        dialog.show();
        QTest::keyClicks(&dialog, "12a3 4-5x");
        QCOMPARE(Entered(dialog), Dots(5));
        QTest::keyClicks(&dialog, "67890");
        QCOMPARE(Entered(dialog), Dots(8));
        for (const QLabel* label : dialog.findChildren<QLabel*>())
            QVERIFY2(!label->text().contains("1234") && !label->text().contains('5'),
                     qPrintable(label->text()));
        QTest::keyClick(&dialog, Qt::Key_Backspace);
        QCOMPARE(Entered(dialog), Dots(7));
        QVERIFY(dialog.isVisible());
        QCOMPARE(tries.TriesLeft(), 3);
    }

    void aWrongPinIsToldKindlyAndTheNextTryOpens()
    {
        CInstallation install;
        Pin().Set("4711");
        CPinTries tries;
        CAdultLockDlg dialog(nullptr, Pin(), tries, "Bare en voksen kan avslutte Vimlo.");
        dialog.show();
        Give(dialog, "1174", "mouse");
        QVERIFY(dialog.isVisible());
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        QCOMPARE(Message(dialog),
                 QString::fromUtf8("Det var ikke riktig PIN-kode. Prøv igjen, du har 2 forsøk til."));
        QCOMPARE(Entered(dialog), QString()); // a fresh start
        Give(dialog, "47111");
        QCOMPARE(Message(dialog),
                 QString::fromUtf8("Det var ikke riktig PIN-kode. Prøv igjen, du har 1 forsøk til."));
        QVERIFY(DigitsEnabled(dialog));
        Give(dialog, "4711", "mouse");
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(tries.TriesLeft(), 3);
    }

    // After three wrong PINs nothing can be typed or pressed; the wait is
    // counted down, and when it is over the right PIN opens.
    void threeWrongPinsWaitAMinuteThenTheRightOneOpens()
    {
        CInstallation install;
        Pin().Set("4711");
        CPinTries tries;
        std::optional<platform::FixedClock> clock;
        clock.emplace(kStart);
        CAdultLockDlg dialog(nullptr, Pin(), tries, "Programoppsett er bare for voksne.");
        dialog.show();
        Give(dialog, "0000", "mouse");
        Give(dialog, "1111");
        Give(dialog, "2222", "keypad");
        QVERIFY(dialog.isVisible());
        QCOMPARE(Message(dialog),
                 QString::fromUtf8("Det var ikke riktig PIN-kode tre ganger. Vent litt: du kan "
                                   "prøve igjen om 60 sekunder."));
        QVERIFY(DigitsDisabled(dialog));
        QVERIFY(!Button(dialog, "ok")->isEnabled());
        QVERIFY(!Button(dialog, "erase")->isEnabled());
        QVERIFY(Button(dialog, "cancel")->isEnabled());
        // The right PIN counts for nothing in the wait.
        Give(dialog, "4711");
        QCOMPARE(Entered(dialog), QString());
        QVERIFY(dialog.isVisible());

        clock.emplace(kStart + 25);
        QTRY_VERIFY2(Message(dialog).endsWith("om 35 sekunder."), qPrintable(Message(dialog)));
        clock.emplace(kStart + 59);
        QTRY_VERIFY2(Message(dialog).endsWith("om 1 sekund."), qPrintable(Message(dialog)));
        QVERIFY(DigitsDisabled(dialog));
        clock.emplace(kStart + 60);
        QTRY_VERIFY(DigitsEnabled(dialog));
        QCOMPARE(Message(dialog), QString::fromUtf8("Nå kan du prøve igjen."));
        Give(dialog, "4711", "mouse");
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
    }

    // The PIN removed at a terminal (vimlo --reset-pin) while the dialog is
    // open: the next try opens, whatever was typed.
    void aPinRemovedMeanwhileLocksNoMore()
    {
        CInstallation install;
        Pin().Set("4711");
        CPinTries tries;
        CAdultLockDlg dialog(nullptr, Pin(), tries, "Bare en voksen kan avslutte Vimlo.");
        dialog.show();
        Give(dialog, "1234");
        QVERIFY(dialog.isVisible());
        QVERIFY(Pin().Remove());
        Give(dialog, "1234");
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
    }

    // Going back and asking again does not end the wait.
    void theWaitOutlastsTheDialog()
    {
        CInstallation install;
        Pin().Set("4711");
        CPinTries tries;
        const platform::FixedClock clock(kStart);
        {
            CAdultLockDlg dialog(nullptr, Pin(), tries, "Programoppsett er bare for voksne.");
            dialog.show();
            for (const char* wrong : {"1234", "2345", "3456"})
                Give(dialog, wrong);
            Click(Button(dialog, "cancel"));
            QCOMPARE(dialog.result(), int(QDialog::Rejected));
            QVERIFY(!dialog.isVisible());
        }
        CAdultLockDlg again(nullptr, Pin(), tries, "Bare en voksen kan avslutte Vimlo.");
        again.show();
        QVERIFY(DigitsDisabled(again));
        QVERIFY2(Message(again).endsWith("om 60 sekunder."), qPrintable(Message(again)));
    }

    void cancelAndEscapeGoBack_data()
    {
        QTest::addColumn<bool>("escape");
        QTest::newRow("Avbryt") << false;
        QTest::newRow("Escape") << true;
    }

    void cancelAndEscapeGoBack()
    {
        QFETCH(bool, escape);
        CInstallation install;
        Pin().Set("4711");
        CPinTries tries;
        CAdultLockDlg dialog(nullptr, Pin(), tries, "Bare en voksen kan avslutte Vimlo.");
        dialog.show();
        QTest::keyClicks(&dialog, "47");
        if (escape)
            QTest::keyClick(&dialog, Qt::Key_Escape);
        else
            Click(Button(dialog, "cancel"));
        QVERIFY(!dialog.isVisible());
        QCOMPARE(dialog.result(), int(QDialog::Rejected));
        QCOMPARE(tries.TriesLeft(), 3);
    }

    // Asking when no PIN is set opens nothing; with one set, the answer is
    // whether the right PIN was given.
    void askingOpensTheDialogOnlyWithAPin_data()
    {
        QTest::addColumn<QString>("set");   // empty: no PIN
        QTest::addColumn<QString>("given"); // empty: Avbryt
        QTest::addColumn<bool>("allowed");
        QTest::newRow("no PIN") << ""
                                << "" << true;
        QTest::newRow("right") << "2580"
                               << "2580" << true;
        QTest::newRow("cancelled") << "2580"
                                   << "" << false;
    }

    void askingOpensTheDialogOnlyWithAPin()
    {
        QFETCH(QString, set);
        QFETCH(QString, given);
        QFETCH(bool, allowed);
        CInstallation install;
        if (!set.isEmpty())
            Pin().Set(set.toStdString());
        int dialogs = 0;
        QTimer answer;
        connect(&answer, &QTimer::timeout,
                [&]
                {
                    auto* dialog = qobject_cast<CAdultLockDlg*>(QApplication::activeModalWidget());
                    if (dialog == nullptr)
                        return;
                    ++dialogs;
                    if (given.isEmpty())
                        Click(Button(*dialog, "cancel"));
                    else
                        Give(*dialog, given, "mouse");
                });
        answer.start(10);
        CPinTries tries;
        QCOMPARE(users::AskForAdultPin(nullptr, tries, "Programoppsett er bare for voksne."), allowed);
        QCOMPARE(dialogs, set.isEmpty() ? 0 : 1);
    }

    // Setting and changing: typed twice, digits only, kept as a hash.
    void theSetUpSetsAndChangesThePin_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("again");
        QTest::addColumn<QString>("told"); // empty: saved
        QTest::newRow("four digits") << "4711"
                                     << "4711"
                                     << "";
        QTest::newRow("eight digits") << "12345678"
                                      << "12345678"
                                      << "";
        QTest::newRow("letters are not taken") << "4a7b1c1"
                                               << "4711"
                                               << "";
        QTest::newRow("three digits") << "471"
                                      << "471"
                                      << "En PIN-kode har fra 4 til 8 sifre.";
        QTest::newRow("none") << ""
                              << ""
                              << "En PIN-kode har fra 4 til 8 sifre.";
        QTest::newRow("nine digits are cut to eight") << "123456789"
                                                      << "12345678"
                                                      << "";
        QTest::newRow("not the same")
            << "4711"
            << "4712"
            << "De to PIN-kodene er ikke like. Skriv den samme PIN-koden to ganger.";
    }

    void theSetUpSetsAndChangesThePin()
    {
        QFETCH(QString, typed);
        QFETCH(QString, again);
        QFETCH(QString, told);
        CInstallation install;
        Pin().Set("0000"); // an earlier PIN
        users::CPinSetupDlg dialog(nullptr, Pin());
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QCOMPARE(dialog.findChild<QLabel*>("pinState")->text(),
                 QString::fromUtf8("En PIN-kode er satt. Skriv en ny for å endre den."));
        auto* first = dialog.findChild<QLineEdit*>("newPin");
        auto* second = dialog.findChild<QLineEdit*>("repeatPin");
        QCOMPARE(first->echoMode(), QLineEdit::Password);
        QCOMPARE(second->echoMode(), QLineEdit::Password);
        TypeInto(first, typed);
        TypeInto(second, again);
        Click(Button(dialog, "savePin"));
        QString expected = told.isEmpty()
                               ? QString::fromUtf8("PIN-koden er lagret. Programoppsett og Avslutt "
                                                   "spør etter den fra nå av.")
                               : told;
        QCOMPARE(install.prompts.told, QStringList{expected});
        const QString digits = QString(typed).remove(QRegularExpression("[^0-9]")).left(8);
        QCOMPARE(Pin().Matches(digits.toStdString()), told.isEmpty());
        QCOMPARE(Pin().Matches("0000"), !told.isEmpty());
        // The fields are emptied after a save; a refused PIN stays to be mended.
        QCOMPARE(first->text(), told.isEmpty() ? QString() : digits);
        QVERIFY(dialog.isVisible());
        QCOMPARE(install.prompts.unexpected, 0);
    }

    void theSetUpRemovesThePinAfterAsking_data()
    {
        QTest::addColumn<bool>("yes");
        QTest::newRow("Yes") << true;
        QTest::newRow("No") << false;
    }

    void theSetUpRemovesThePinAfterAsking()
    {
        QFETCH(bool, yes);
        CInstallation install;
        users::CPinSetupDlg dialog(nullptr, Pin());
        dialog.show();
        QCOMPARE(dialog.findChild<QLabel*>("pinState")->text(), QString("Ingen PIN-kode er satt."));
        QVERIFY(!Button(dialog, "removePin")->isEnabled());
        TypeInto(dialog.findChild<QLineEdit*>("newPin"), "2580");
        TypeInto(dialog.findChild<QLineEdit*>("repeatPin"), "2580");
        Click(Button(dialog, "savePin"));
        QVERIFY(Pin().IsSet());
        QVERIFY(Button(dialog, "removePin")->isEnabled());
        install.prompts.AnswerNextQuestion(yes);
        Click(Button(dialog, "removePin"));
        QCOMPARE(install.prompts.asked,
                 QStringList{QString::fromUtf8("Vil du fjerne PIN-koden? Da kan alle åpne Programoppsett og "
                                               "avslutte Vimlo.")});
        QCOMPARE(Pin().IsSet(), !yes);
        QCOMPARE(Button(dialog, "removePin")->isEnabled(), !yes);
        QCOMPARE(dialog.findChild<QLabel*>("pinState")->text(),
                 yes ? QString("Ingen PIN-kode er satt.")
                     : QString::fromUtf8("En PIN-kode er satt. Skriv en ny for å endre den."));
        Click(Button(dialog, "close"));
        QVERIFY(!dialog.isVisible());
    }

    // The PIN is set from the user set-up, and the store files are left as they were.
    void theUserSetupOpensThePinDialog()
    {
        CInstallation install;
        install.AddUser("Anna", true);
        const QByteArray users = install.UserListBytes();
        const QByteArray configuration = install.ConfigurationBytes();
        users::CUserSetupDlg setup(nullptr, install.stores, install.access);
        setup.show();
        Click(Button(setup, "adultLock"));
        auto* pin = setup.findChild<users::CPinSetupDlg*>();
        QVERIFY(pin != nullptr);
        QTRY_VERIFY(pin->isVisible());
        TypeInto(pin->findChild<QLineEdit*>("newPin"), "13579");
        TypeInto(pin->findChild<QLineEdit*>("repeatPin"), "13579");
        Click(Button(*pin, "savePin"));
        Click(Button(*pin, "close"));
        QTRY_VERIFY(setup.findChild<users::CPinSetupDlg*>() == nullptr);
        QVERIFY(Pin().Matches("13579"));
        QCOMPARE(install.UserListBytes(), users);
        QCOMPARE(install.ConfigurationBytes(), configuration);
    }

    // The dialog as a parent meets it, saved to look at: large digits in a
    // plain keypad, the wait counted down.
    void theLockLooksPlainWithLargeDigits()
    {
        CInstallation install;
        Pin().Set("4711");
        CPinTries tries;
        const platform::FixedClock clock(kStart);
        CAdultLockDlg dialog(nullptr, Pin(), tries, "Bare en voksen kan avslutte Vimlo.");
        dialog.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dialog));
        QTest::keyClicks(&dialog, "47");
        const QString folder = qEnvironmentVariable("VIMLO_SHOTS", QCoreApplication::applicationDirPath());
        QVERIFY(dialog.grab().save(folder + "/adult-lock.png"));
        for (int digit = 0; digit <= 9; ++digit)
        {
            QPushButton* button = Button(dialog, QStringLiteral("digit%1").arg(digit));
            QVERIFY(button->height() >= 60 && button->width() >= 80);
            QVERIFY(button->fontMetrics().height() >= 30);
        }
        for (const char* wrong : {"1234", "2345", "3456"})
            Give(dialog, wrong);
        QVERIFY(dialog.grab().save(folder + "/adult-lock-wait.png"));
    }
};

QTEST_MAIN(AdultLockTest)
#include "AdultLockTest.moc"
