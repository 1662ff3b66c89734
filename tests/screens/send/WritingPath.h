#pragma once
// The writing path in the real main window, as the send tests walk it: Anna
// picks herself, chooses to write, picks her friend Bjørn, drags symbols onto
// the canvas with the pointer and presses Next, which brings the send screen.
// Records what the user would see and hear: message texts, sounds, and every
// change of Back and Next with what the send screen was doing at that moment.

#include "app/ScreenFactory.h"
#include "app/VimloDlg.h"
#include "model/Stores.h"
#include "platform/MessageBox.h"
#include "platform/gui/Fonts.h"
#include "platform/gui/Sound.h"
#include "screens/compose/ComposeScreen.h"
#include "screens/compose/RecipientScreen.h"
#include "screens/send/SendScreen.h"
#include "screens/start/StartScreen.h"
#include "screens/start/TaskScreen.h"
#include "widgets/PictureButton.h"
#include "widgets/PictureListBox.h"

#include "common/ProgramWindow.h"
#include "common/RecordingSound.h"
#include "common/WindowPointer.h"
#include <QPainter>
#include <QTemporaryDir>

#include <QtTest>

#include <memory>

// One change of a navigation button.
struct ButtonChange
{
    QString button; // "back" or "next"
    bool enabled;
    int screen;    // the current screen then
    bool sending;  // the send thread had not reported its outcome
    int envelopeX; // where the envelope's left edge was
};

class ButtonWatcher : public QObject
{
  public:
    ButtonWatcher(CVimloDlg& dialog, CSendScreen& screen) : m_dialog(dialog), m_screen(screen)
    {
        dialog.findChild<CPictureButton*>("back")->installEventFilter(this);
        dialog.findChild<CPictureButton*>("next")->installEventFilter(this);
    }
    QList<ButtonChange> changes;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::EnabledChange)
        {
            auto* button = static_cast<QWidget*>(watched);
            changes << ButtonChange{button->objectName(), button->isEnabled(), m_dialog.GetCurrent(),
                                    m_screen.IsSending(), m_screen.GetEnvelopeX()};
        }
        return false;
    }

  private:
    CVimloDlg& m_dialog;
    CSendScreen& m_screen;
};

// The symbols: three of category 0, each a square of its own colour on black.
inline const QStringList kSymbolFiles = {"hum_a.bmp", "hum_bo.bmp", "hum_c.bmp"};
// The words of Bjørn's language; one with letters of Windows-1252 above 127.
inline const QByteArray kLanguage = "Norsk\nhum_a anna\nhum_bo bjarne\nhum_c bl\xe5"
                                    "b\xe6r\n";

inline const QByteArray kFailureText =
    "Beklager, klarte ikke \xe5 sende eposten. Sjekk om du er koblet opp til Internett";

class WritingPath
{
  public:
    WritingPath() = default;

    // Lays out the program folder once: symbols, language, pictures.
    bool MakeFolder()
    {
        if (!m_dir.isValid())
            return false;
        qputenv("XDG_CONFIG_HOME", m_dir.filePath("config").toLocal8Bit());
        platform::InstallKidsFont(VIMLO_DATA "/Fonts");
        m_sound = InstallRecordingSound();
        platform::SetMessageHandler([this](const std::string& text)
                                    { Message(QByteArray::fromStdString(text)); });

        QDir(m_dir.path()).mkpath("Symbols");
        QDir(m_dir.path()).mkpath("Languages");
        if (!WriteSymbolPictures(m_dir.filePath("Symbols"), kSymbolFiles, 80))
            return false;
        QFile language(m_dir.filePath("Languages/norsk.language"));
        if (!language.open(QIODevice::WriteOnly) || language.write(kLanguage) != kLanguage.size())
            return false;
        // Anna's picture: orange with a white band; Bjørn has none (unknown.bmp, grey).
        QImage anna(120, 150, QImage::Format_RGB32);
        anna.fill(QColor(240, 150, 40));
        QPainter(&anna).fillRect(0, 60, 120, 30, Qt::white);
        QImage unknown(100, 100, QImage::Format_RGB32);
        unknown.fill(QColor(128, 128, 128));
        return anna.save(m_dir.filePath("anna.bmp")) && unknown.save(m_dir.filePath("unknown.bmp"));
    }

    // Fresh store files with Anna and Bjørn, and a main window on the start
    // screen. Bjørn's profile names his language: the line is written in it.
    bool Open(const QString& domain, const std::string& bjornLanguage = "Norsk")
    {
        if (!QDir::setCurrent(m_dir.path()))
            return false;
        for (const QString& name : QDir(m_dir.path()).entryList({"*.vimlo", "*.vimlo.*"}, QDir::Files))
            QFile::remove(m_dir.filePath(name));
        {
            CStores stores;
            stores.users.SetFileName(m_dir.filePath("userlist.vimlo").toStdString());
            auto add = [&](const char* name, const char* login, const std::string& path,
                           const std::string& language = "Norsk")
            {
                auto user = std::make_unique<CUser>();
                user->SetName(name);
                user->SetEmail(login + ("@" + domain.toStdString()));
                user->SetLanguage(language);
                user->SetLocal(true, 0);
                user->SetLogin(login);
                user->SetPath(path);
                return stores.users.Add(std::move(user));
            };
            CUser* anna = add("Anna", "anna", "anna.bmp"); // in the program folder: stored relative
            CUser* bjorn = add("Bj\xf8rn", "bjorn", "", bjornLanguage);
            anna->AddFriend(bjorn->GetId(), "");
            bjorn->AddFriend(anna->GetId(), "");
            m_anna = anna->GetId();
            stores.users.Save();
        }
        m_stores = std::make_unique<CStores>();
        m_dialog = MakeMainWindow(*m_stores, m_dir.path() + "/");
        if (!ShowMainWindow(*m_dialog))
            return false;
        m_watcher = std::make_unique<ButtonWatcher>(*m_dialog, *Send());
        m_sound->events.clear();
        messages.clear();
        sendingAtMessage.clear();
        passesAtMessage.clear();
        return true;
    }

    void Close()
    {
        m_watcher.reset();
        m_dialog.reset();
        m_stores.reset();
    }

    CUser* Anna() const { return m_stores->users.FindById(m_anna); }
    CStores& Stores() const { return *m_stores; }
    // The texts of the adult's list of messages, oldest first.
    QList<QByteArray> AdultTexts() const
    {
        QList<QByteArray> texts;
        for (int i = 0; i < m_stores->adultMessages.GetCount(); ++i)
            texts << QByteArray::fromStdString(m_stores->adultMessages.GetAt(i).text);
        return texts;
    }
    CVimloDlg& Dialog() const { return *m_dialog; }
    CSendScreen* Send() const { return static_cast<CSendScreen*>(m_dialog->GetScreen(screens::Send)); }
    QStringList& Sounds() const { return m_sound->events; }
    QList<ButtonChange>& Changes() const { return m_watcher->changes; }
    QString Folder() const { return m_dir.path(); }

    // Walks from the start screen to the send screen with the given symbols
    // (list item, canvas place), dragged with the pointer.
    bool WriteAndSend(const QList<QPair<int, int>>& symbols)
    {
        ClickRow(static_cast<CStartScreen*>(m_dialog->GetScreen(screens::Start))
                     ->findChild<CPictureListBox*>("users"),
                 0);
        Click(m_dialog->findChild<CPictureButton*>("next"));
        ClickRow(static_cast<CTaskScreen*>(m_dialog->GetScreen(screens::Task))
                     ->findChild<CPictureListBox*>("tasks"),
                 0);
        Click(m_dialog->findChild<CPictureButton*>("next"));
        auto* recipients = static_cast<CRecipientScreen*>(m_dialog->GetScreen(screens::Recipient));
        ClickRow(recipients->findChild<CPictureListBox*>("friends"), 0);
        Click(m_dialog->findChild<CPictureButton*>("next"));
        if (m_dialog->GetCurrent() != screens::Compose)
            return false;
        for (const auto& [item, slot] : symbols)
            Drag(ListItem(item), Slot(slot));
        Sounds().clear();
        Changes().clear();
        Click(m_dialog->findChild<CPictureButton*>("next"));
        return m_dialog->GetCurrent() == screens::Send;
    }

    // "0:0/1 1:0/0": the filled places of the canvas, each with its category and image.
    QString PlacedSymbols() const { return ::PlacedSymbols(*Compose()); }

    void Click(QAbstractButton* button) { ClickButton(button); }

    // What the user was told, in order; with whether the thread was still at
    // work and how many passes the envelope had made when each came.
    QList<QByteArray> messages;
    QList<bool> sendingAtMessage;
    QList<int> passesAtMessage;
    // When set, messages are also shown in real message boxes.
    std::function<void(const QByteArray&)> showBox;

  private:
    void Message(const QByteArray& text)
    {
        messages << text;
        sendingAtMessage << (m_dialog && Send()->IsSending());
        passesAtMessage << (m_dialog ? Send()->GetPasses() : -1);
        if (showBox)
            showBox(text);
    }

    CComposeScreen* Compose() const
    {
        return static_cast<CComposeScreen*>(m_dialog->GetScreen(screens::Compose));
    }
    QPoint ListItem(int item) const { return SymbolListItemPoint(m_dialog.get(), *Compose(), item); }
    QPoint Slot(int slot) const { return CanvasPlacePoint(m_dialog.get(), *Compose(), slot); }
    void ClickRow(CPictureListBox* list, int row) { ClickPictureRow(list, row); }
    void Drag(QPoint from, QPoint to) { DragWithPointer(m_dialog->windowHandle(), from, to); }

    QTemporaryDir m_dir;
    RecordingSound* m_sound = nullptr;
    std::unique_ptr<CStores> m_stores;
    std::unique_ptr<CVimloDlg> m_dialog;
    std::unique_ptr<ButtonWatcher> m_watcher;
    std::uint32_t m_anna = 0;
};

// The rules every send must keep, whatever its outcome: no button comes on
// while the thread is at work; Next comes on once, after the thread has
// reported its outcome, for a `delivered` letter at the end of a pass (the
// envelope arrives), for one that failed at once; Back never.
inline bool NavigationKeptOff(const QList<ButtonChange>& changes, QString& why, bool delivered)
{
    int nextOn = 0;
    int backOn = 0;
    for (const ButtonChange& change : changes)
    {
        if (change.screen != screens::Send || !change.enabled)
            continue;
        if (change.sending)
        {
            why = change.button + " came on while the thread was still at work";
            return false;
        }
        if (delivered && change.envelopeX <= CSendScreen::kEnvelopeLastX)
        {
            why =
                QString("%1 came on in the middle of a pass, at %2").arg(change.button).arg(change.envelopeX);
            return false;
        }
        ++(change.button == "back" ? backOn : nextOn);
    }
    if (nextOn != 1)
    {
        why = QString("Next came on %1 times").arg(nextOn);
        return false;
    }
    // Not after a failure either: the letter waits in the outbox, and sending
    // it again would send it twice.
    if (backOn != 0)
    {
        why = QString("Back came on %1 times").arg(backOn);
        return false;
    }
    return true;
}
