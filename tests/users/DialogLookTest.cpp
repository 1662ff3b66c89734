// Every dialog and wizard page as it looks: no text cut off by its control,
// no control over another. With VIMLO_SHOTS set to a folder, each is also
// saved there as a PNG to look at.

#include "UserTestKit.h"
#include "model/OwnSymbols.h"
#include "platform/settings/AdultPin.h"
#include "users/AccessDlg.h"
#include "users/AdultLockDlg.h"
#include "users/ClassListDlg.h"
#include "users/HeldMailDlg.h"
#include "users/ImportOfferDlg.h"
#include "users/NewUserWizard.h"
#include "users/OwnSymbolEditDlg.h"
#include "users/OwnSymbolsDlg.h"
#include "users/PinSetupDlg.h"
#include "users/PinTries.h"
#include "users/ServerDlg.h"
#include "users/SpeechDlg.h"
#include "users/UserEditDlg.h"
#include "users/UserSetupDlg.h"

#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

namespace
{

// The widgets laid out by the dialog itself (the wizard's own frame excluded).
QList<QWidget*> Controls(QWidget* surface)
{
    QList<QWidget*> controls;
    for (QObject* child : surface->children())
    {
        auto* widget = qobject_cast<QWidget*>(child);
        if (widget != nullptr && widget->isVisibleTo(surface) && !widget->isWindow())
            controls << widget;
    }
    return controls;
}

QString Describe(const QWidget* widget)
{
    if (auto* label = qobject_cast<const QLabel*>(widget); label != nullptr && !label->text().isEmpty())
        return "\"" + label->text().left(30) + "\"";
    if (auto* button = qobject_cast<const QAbstractButton*>(widget))
        return "\"" + button->text() + "\"";
    return widget->metaObject()->className() + QString(" ") + widget->objectName();
}

// What is wrong with how the controls of `surface` are laid out.
QStringList Faults(QWidget* surface)
{
    QStringList faults;
    const QList<QWidget*> controls = Controls(surface);
    for (QWidget* control : controls)
    {
        const QRect r = control->geometry();
        const QWidget* window = surface->window();
        if (!surface->rect().contains(r) ||
            !window->rect().contains(QRect(control->mapTo(window, QPoint(0, 0)), r.size())))
            faults << Describe(control) + " sticks out of its dialog";
        if (auto* label = qobject_cast<QLabel*>(control); label != nullptr && label->pixmap().isNull())
        {
            const QFontMetrics metrics(label->font());
            const int needed = label->wordWrap() ? label->heightForWidth(r.width())
                                                 : metrics.boundingRect(label->text()).height();
            if (needed > r.height())
                faults << QString("%1 needs %2 pixels of height, has %3")
                              .arg(Describe(label))
                              .arg(needed)
                              .arg(r.height());
            if (!label->wordWrap() && metrics.horizontalAdvance(label->text()) > r.width())
                faults << Describe(label) + " is cut at the right";
        }
        if (auto* button = qobject_cast<QAbstractButton*>(control);
            button != nullptr && !button->text().isEmpty())
        {
            const int textWidth = button->fontMetrics().horizontalAdvance(button->text());
            const int room = qobject_cast<QCheckBox*>(button) != nullptr ? r.width() - 20 : r.width() - 6;
            if (textWidth > room)
                faults << Describe(button) + " is cut at the right";
        }
        for (QWidget* other : controls)
        {
            if (other != control && other < control && r.intersects(other->geometry()) &&
                (qobject_cast<QLabel*>(control) == nullptr || qobject_cast<QLabel*>(other) == nullptr))
                faults << Describe(control) + " overlaps " + Describe(other);
        }
    }
    return faults;
}

void Save(QWidget* widget, const QString& name)
{
    const QString folder = qEnvironmentVariable("VIMLO_SHOTS");
    if (!folder.isEmpty())
        QVERIFY(widget->grab().save(folder + "/" + name + ".png"));
}

} // namespace

class DialogLookTest : public QObject
{
    Q_OBJECT

  private slots:
    void dialogsShowEveryTextWhole_data()
    {
        QTest::addColumn<QString>("dialog");
        for (const char* name :
             {"user-setup", "user-editor", "server", "server-defaults", "speech", "held-mail", "pin-setup",
              "adult-lock", "access", "import-offer", "class-list", "own-symbols", "own-symbol-editor"})
            QTest::newRow(name) << name;
    }

    void dialogsShowEveryTextWhole()
    {
        QFETCH(QString, dialog);
        CInstallation install;
        install.SetDefaults("smtp.skole.test", "pop.skole.test");
        CUser* ola = install.AddUser("Ola Nordmann", true);
        install.AddUser("Kari", true);
        install.AddUser("Mamma", false);
        ola->AddFriend(install.stores.users.GetAt(2)->GetId(), {});
        ola->SetLogin("ola");
        ola->SetPassword("hemmelig");
        ola->SetEmail("ola@skole.test");
        QDir(install.Folder()).mkpath("Pictures");
        QFile::copy(VIMLO_DATA "/Symbols/hum_boy.bmp", install.FilePath("Pictures/ola.bmp"));
        QFile::copy(VIMLO_DATA "/MailProviders.txt", install.FilePath("MailProviders.txt"));
        ola->SetPath("Pictures/ola.bmp");
        install.stores.users.Save();
        std::unique_ptr<COwnSymbols> own; // outlives the editor that changes it
        std::unique_ptr<QDialog> shown;
        users::CPinTries tries;
        if (dialog == "pin-setup")
            shown =
                std::make_unique<users::CPinSetupDlg>(nullptr, platform::CAdultPin(platform::AdultPinPath()));
        else if (dialog == "adult-lock")
            shown =
                std::make_unique<users::CAdultLockDlg>(nullptr, platform::CAdultPin(platform::AdultPinPath()),
                                                       tries, "Programoppsett er bare for voksne.");
        else if (dialog == "user-setup")
            shown = std::make_unique<users::CUserSetupDlg>(nullptr, install.stores, install.access);
        else if (dialog == "user-editor")
            shown = std::make_unique<users::CUserEditDlg>(nullptr, install.stores, ola);
        else if (dialog == "speech")
            shown = std::make_unique<users::CSpeechDlg>(nullptr);
        else if (dialog == "held-mail")
        {
            for (const char* from : {"ukjent@eksempel.test", ""})
            {
                auto email = std::make_unique<CEmail>();
                email->SetId(install.stores.session.NewId());
                email->SetTo("ola@skole.test");
                email->SetFrom(from);
                email->SetTime(1704103200);
                email->SetBody(
                    "Hei Ola! Dette er en lang tekst uten symboler, som voksne skal kunne lese litt av.");
                install.stores.held.Add(std::move(email));
            }
            shown = std::make_unique<users::CHeldMailDlg>(nullptr, install.stores);
        }
        else if (dialog == "own-symbols")
            shown = std::make_unique<users::COwnSymbolsDlg>(nullptr, install.stores);
        else if (dialog == "own-symbol-editor")
        {
            own = std::make_unique<COwnSymbols>(install.Folder().toStdString());
            QImage photo(300, 200, QImage::Format_RGB32);
            photo.fill(QColor(240, 140, 20));
            shown = std::make_unique<users::COwnSymbolEditDlg>(nullptr, install.stores, *own, photo, "Norsk",
                                                               "pusur");
        }
        else if (dialog == "access")
            shown = std::make_unique<users::CAccessDlg>(nullptr, install.access);
        else if (dialog == "class-list")
            shown = std::make_unique<users::CClassListDlg>(nullptr, install.stores);
        else if (dialog == "import-offer")
            shown = std::make_unique<users::CImportOfferDlg>(nullptr, [](const QString&)
                                                             { return users::CImportOfferDlg::Outcome{}; });
        else
            shown = std::make_unique<users::CServerDlg>(nullptr, install.stores, dialog == "server-defaults",
                                                        dialog == "server" ? ola : nullptr);
        shown->show();
        QVERIFY(QTest::qWaitForWindowExposed(shown.get()));
        Save(shown.get(), dialog);
        const QStringList faults = Faults(shown.get());
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join("\n")));
    }

    void wizardPagesShowEveryTextWhole_data()
    {
        QTest::addColumn<int>("page");
        for (int page = users::CNewUserWizard::NamePage; page <= users::CNewUserWizard::ServerPage; ++page)
            QTest::addRow("page %d", page + 1) << page;
    }

    void wizardPagesShowEveryTextWhole()
    {
        QFETCH(int, page);
        CInstallation install;
        install.AddUser("Kari", true);
        install.AddUser("Mamma", false);
        QFile::copy(VIMLO_DATA "/MailProviders.txt", install.FilePath("MailProviders.txt"));
        users::CNewUserWizard wizard(nullptr, install.stores, std::make_unique<CUser>());
        wizard.show();
        QVERIFY(QTest::qWaitForWindowExposed(&wizard));
        TypeInto(wizard.findChild<QLineEdit*>("name"), "Ola");
        TypeInto(wizard.findChild<QLineEdit*>("email"), "ola@skole.test");
        for (int i = 0; i < page; ++i)
            Click(wizard.button(QWizard::NextButton));
        QCOMPARE(wizard.currentId(), page);
        Save(&wizard, QString("wizard-page-%1").arg(page + 1));
        QWizardPage* shown = wizard.currentPage();
        const QStringList faults = Faults(shown);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join("\n")));
        QVERIFY(shown->findChild<QLabel*>("bitmap184") != nullptr);
        QVERIFY(!shown->findChild<QLabel*>("bitmap184")->pixmap().isNull());
    }
};

QTEST_MAIN(DialogLookTest)
#include "DialogLookTest.moc"
