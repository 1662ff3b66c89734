#pragma once
// The program's main window: the step header, Back and Next, and the seven
// screens below it, one on show at a time. The start screen is made at the
// start; each other screen when it is first needed.

#include "screens/ScreenIndex.h"
#include "widgets/Screen.h"

#include <QDialog>
#include <array>
#include <functional>
#include <memory>

struct CStores;
class CFocusRing;
class CScanner;
class CPictureButton;
class CStepHeader;
class CSplashWnd;

class CVimloDlg : public QDialog, public CScreenHost
{
    Q_OBJECT

  public:
    using enum screens::ScreenIndex;

    // Makes the screen with an index; the main window owns it. The start
    // screen is asked for first.
    using ScreenFactory = std::function<CScreen*(int index, CScreenHost& host, QWidget* parent)>;

    CVimloDlg(CStores& stores, ScreenFactory factory, QWidget* parent = nullptr);
    ~CVimloDlg() override;

    // The start of the run: find the program folder, load the stores in their
    // order, then build the start screen and close the splash (when there is one).
    // `fontsReady`, when given, is called between the two: the stores need no
    // fonts, so they are read while the run's fonts are still being prepared.
    void OnInitDialog(const QString& programFolder, CSplashWnd* splash = nullptr,
                      const std::function<void()>& fontsReady = {});

    // The Back and Next buttons.
    void OnBack();
    void OnNext();

    void EnableNext(BackButton back = BackButton::Keep) override;
    void DisableNext(BackButton back = BackButton::Keep) override;
    void Quit() override;
    platform::CAccessSettings& AccessSettings() override { return m_access; }

    // Enter, Escape and the close command never end the program.
    void accept() override {}
    void reject() override {}

    int GetCurrent() const { return m_nCurrent; }
    // The screen with an index, made now if it was not yet needed; null before
    // the start (OnInitDialog).
    CScreen* GetScreen(int index);

  signals:
    // Back or Next goes to the screen `index`: sent before the screen is
    // activated and starts its own work.
    void Entering(int index);

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    // Tab steps through the current screen's keyboard order, then Next and Back.
    bool focusNextPrevChild(bool next) override;

  private:
    void LoadStores();
    // The school's shared class list, once the languages are read; the start
    // list shows what it brought.
    void ReadTheSharedClassList();
    void CreateScreens();
    CScreen* MakeScreen(int index);
    void PlayPageTurn();
    void ShowHeader();
    void SetBack(BackButton back);
    // The keys start on the screen just entered: its first control, else Next or Back.
    void FocusScreen();
    void KeepFocus();
    // What Tab steps through; scanning leaves out the adult's buttons (set-up, quit).
    QList<QWidget*> KeyboardChain(bool adultButtons = true) const;

    CStores& m_stores;
    platform::CAccessSettings m_access;
    ScreenFactory m_factory;
    QWidget* m_pStage = nullptr;
    CPictureButton* m_pBack = nullptr;
    CPictureButton* m_pNext = nullptr;
    std::unique_ptr<CStepHeader> m_pHeader;
    CFocusRing* m_pFocusRing = nullptr;
    CScanner* m_pScanner = nullptr; // steps through KeyboardChain() when scanning is on
    std::array<CScreen*, ScreenCount> m_apScreens{};
    bool m_bScreensMade = false; // the start has made the start screen
    int m_nCurrent = 0;
    bool m_bReadingPath = false;
    bool m_bAnswering = false; // the compose screen was reached from a letter's answer button
    bool m_bQuitting = false;
};
