#pragma once
// Screen 3: the child writes. The eight categories on the left, the symbols of
// the chosen category along the top, the message canvas below them. Next turns
// the canvas into the symbol line for the send screen, in the friend's
// language; without that language's file the message stays here.

#include "screens/compose/MessageCanvas.h"
#include "screens/compose/SymbolListCtrl.h"
#include "screens/compose/SymbolLoader.h"
#include "widgets/Screen.h"

struct CStores;

class CComposeScreen : public CScreen, public CSymbolDropTarget, public CCanvasOwner
{
    Q_OBJECT

  public:
    // Loads the symbol pictures of the program folder's "Symbols" while it is built.
    CComposeScreen(CStores& stores, CScreenHost& host, QWidget* parent);

    void OnActivate(bool forward) override;
    int OnNext(bool forward) override;

    QRect CanvasGlobalRect() const override;
    void OnDragOver(QPoint globalPos) override;
    void OnDropSymbol(int item, QPoint globalPos) override;
    QRect SymbolListGlobalRect() const override;
    void OnCanvasEmptied() override;
    // Says the symbol's word in the writer's language.
    void SayWordOf(CSymbolSlot slot) override;

    // Shows the symbols of a category (a click on its icon).
    void ChooseCategory(int category);

    const CSymbolImages& GetImages() const { return m_images; }
    QListWidget* GetCategoryList() const { return m_pCategories; }
    CSymbolListCtrl* GetSymbolList() const { return m_pSymbols; }
    CMessageCanvas* GetCanvas() const { return m_pCanvas; }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    void LoadSymbols();

    CStores& m_stores;
    CSymbolImages m_images;
    QListWidget* m_pCategories;
    CSymbolListCtrl* m_pSymbols;
    CMessageCanvas* m_pCanvas;
};
