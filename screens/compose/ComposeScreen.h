#pragma once
// Screen 3: the child writes. The eight categories on the left, the symbols of
// the chosen category along the top, the message canvas below them. Next turns
// the canvas into the symbol line for the send screen, in the friend's
// language; without that language's file the message stays here.

#include "screens/compose/MessageCanvas.h"
#include "screens/compose/SymbolListCtrl.h"
#include "screens/compose/SymbolLoad.h"
#include "screens/compose/TapPlacing.h"
#include "widgets/Screen.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

class CChoiceButton;
struct CStores;

class CComposeScreen : public CScreen
{
    Q_OBJECT

  public:
    // Shows the symbols of `load`, the run's load of the symbol pictures,
    // started before this screen was made; the lists fill when it is handed over.
    CComposeScreen(CStores& stores, CScreenHost& host, QWidget* parent, std::shared_ptr<CSymbolLoad> load);
    // Starts a load of its own of the program folder's "Symbols".
    CComposeScreen(CStores& stores, CScreenHost& host, QWidget* parent);
    ~CComposeScreen() override;

    // Waits for the worker, if it still decodes, and puts the symbols in the
    // library and their pictures in the lists. Does nothing once done.
    void FinishLoading() { m_pLoad->Finish(); }
    bool IsLoading() const { return m_pLoad->IsLoading(); }

    void OnActivate(bool forward) override;
    int OnNext(bool forward) override;
    // The core words and the page arrows come before the symbols, so that the
    // scan reaches any page of them on its way there.
    QList<QWidget*> KeyboardOrder() const override;
    // The word of a symbol of the list or of a place that holds one.
    bool SayItem(QWidget* group, int item) override;

    // Shows the symbols of a category (a click on its icon).
    void ChooseCategory(int category);
    // Shows the core words in the symbol row (a press of their button).
    void ShowCoreWords();

  protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    // A symbol of the list dropped on the canvas.
    void OnDropSymbol(CSymbolSlot symbol, QPoint globalPos);
    // A tap on the list: takes away the symbol chosen on the canvas, or else
    // puts the tapped one on the first empty place.
    void OnTapSymbol(int item);
    void OnPickSymbol(int item);
    // The load has been handed over: the categories and the first one's symbols in the lists.
    void ShowLoadedSymbols();
    // The arrows show when the row has more than one page.
    void OnPageShown();
    // The little marks under the row, one for each page, the one shown in white.
    void PaintPageMarks(QPainter& painter) const;
    // Says the symbol's word; false when the writer or the symbol is unknown.
    bool SayWord(CSymbolSlot slot);
    // The symbol's word in the writer's language; none when unknown.
    std::optional<std::string> WriterWord(CSymbolSlot slot) const;
    // The word shown under a placed symbol's picture; empty when the writer
    // has the words off, or the language has no word for it.
    QString WordUnderPicture(CSymbolSlot slot) const;

    CStores& m_stores;
    std::shared_ptr<CSymbolLoad> m_pLoad; // shared with the main window's screen maker
    QListWidget* m_pCategories;
    CSymbolListCtrl* m_pSymbols;
    CChoiceButton* m_pPreviousPage;
    CChoiceButton* m_pNextPage;
    CChoiceButton* m_pCoreWords;
    CMessageCanvas* m_pCanvas;
    std::vector<CSymbolSlot> m_coreWords; // as the list names them, those the library has
    CTapPlacing m_taps;                   // one for the list and the canvas: a shaking hand may hit either
    bool m_bWordsUnderPictures = false;   // the writer's choice, read when the screen is entered
};
