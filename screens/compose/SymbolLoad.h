#pragma once
// The run's load of the symbol pictures. The pictures are decoded on a worker
// thread that starts once the main window has first been painted, so that it
// does not slow the first screen down, and are handed to the symbol library
// and the image lists on the window thread: by the event loop when the worker
// is done, or sooner when the library or the compose screen needs them (which
// starts the worker first if the window has not been painted yet). The
// compose screen may be made before or after the hand-over; it shows the
// images this load holds.

#include "screens/compose/SymbolLoader.h"

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <future>

struct CStores;

class CSymbolLoad : public QObject
{
    Q_OBJECT

  public:
    // Decodes the pictures of the program folder's "Symbols", and the
    // family's own symbols of the data folder before them, from the first
    // paint of `window` on; without a window, at once.
    CSymbolLoad(CStores& stores, QWidget* window);
    // Waits for the worker, if it still decodes; a load not yet handed over
    // leaves the library as it was.
    ~CSymbolLoad() override;
    CSymbolLoad(const CSymbolLoad&) = delete;
    CSymbolLoad& operator=(const CSymbolLoad&) = delete;

    // Waits for the worker (starting it if need be) and puts the symbols in
    // the library and their pictures in the image lists. Does nothing once done.
    void Finish();
    // The hand-over is still to come.
    bool IsLoading() const { return !m_bHandedOver; }
    // The hand-over is done and found symbols.
    bool IsLoaded() const { return m_bLoaded; }
    CSymbolImages& GetImages() { return m_images; }

  signals:
    // The hand-over is done and the image lists hold the symbols.
    void Loaded();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void StartWorker();
    // The worker is done: the pictures are handed over.
    void OnPicturesRead();

    CStores& m_stores;
    QPointer<QWidget> m_pWindow;
    CSymbolImages m_images;
    std::future<CSymbolPictures> m_loading; // valid until the load is finished
    bool m_bHandedOver = false;
    bool m_bLoaded = false;
};
