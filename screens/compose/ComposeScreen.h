#pragma once
// Screen 3: the child writes. The eight categories on the left, the symbols of
// the chosen category along the top, the message canvas below them. Next turns
// the canvas into the symbol line for the send screen, in the friend's
// language; without that language's file the message stays here.

#include "screens/compose/MessageCanvas.h"
#include "screens/compose/SymbolListCtrl.h"
#include "screens/compose/SymbolLoader.h"
#include "widgets/Screen.h"

#include <future>

struct CStores;

class CComposeScreen : public CScreen, public CSymbolDropTarget, public CCanvasOwner
{
    Q_OBJECT

  public:
    // Starts loading the symbol pictures of the program folder's "Symbols" on
    // a worker thread; the load is finished on the window thread when the
    // worker is done, or sooner when the screen or the library is needed.
    CComposeScreen(CStores& stores, CScreenHost& host, QWidget* parent);
    ~CComposeScreen() override;

    // Waits for the worker, if it still decodes, and puts the symbols in the
    // library and their pictures in the lists. Does nothing once done.
    void FinishLoading();
    bool IsLoading() const { return m_loading.valid(); }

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

    const CSymbolImages& GetImages()
    {
        FinishLoading();
        return m_images;
    }
    QListWidget* GetCategoryList() const { return m_pCategories; }
    CSymbolListCtrl* GetSymbolList() const { return m_pSymbols; }
    CMessageCanvas* GetCanvas() const { return m_pCanvas; }

  protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void ShowLoadedSymbols(CSymbolPictures pictures);
    // The worker is done; the pictures are handed over once the window has been painted.
    void OnPicturesRead();

    CStores& m_stores;
    CSymbolImages m_images;
    QListWidget* m_pCategories;
    CSymbolListCtrl* m_pSymbols;
    CMessageCanvas* m_pCanvas;
    std::future<CSymbolPictures> m_loading; // valid until the load is finished
    bool m_bPicturesRead = false;
    bool m_bWindowPainted = false;
};
