#include "screens/compose/SymbolLoad.h"

#include "model/Stores.h"
#include "platform/MessageBox.h"

#include <QEvent>

CSymbolLoad::CSymbolLoad(CStores& stores, QWidget* window) : m_stores(stores), m_pWindow(window)
{
    m_loading = std::async(std::launch::async,
                           [this, folder = m_stores.session.GetShippedFolder() + "Symbols"]
                           {
                               CSymbolPictures pictures = ReadSymbolPictures(folder);
                               QMetaObject::invokeMethod(this, &CSymbolLoad::OnPicturesRead,
                                                         Qt::QueuedConnection);
                               return pictures;
                           });
    m_stores.symbols.SetPendingLoad([this] { Finish(); });
    // The hand-over (the library's saves, the lists) waits for the main window's first paint.
    if (window != nullptr)
        window->installEventFilter(this);
}

CSymbolLoad::~CSymbolLoad()
{
    // The worker posts to this object once more before it ends.
    if (m_loading.valid())
    {
        m_loading.wait();
        m_stores.symbols.SetPendingLoad(nullptr);
    }
}

void CSymbolLoad::OnPicturesRead()
{
    m_bPicturesRead = true;
    if (m_bWindowPainted)
        Finish();
}

bool CSymbolLoad::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_pWindow && event->type() == QEvent::Paint && !m_bWindowPainted)
    {
        m_bWindowPainted = true;
        watched->removeEventFilter(this);
        // After this paint has reached the screen.
        if (m_bPicturesRead)
            QMetaObject::invokeMethod(this, &CSymbolLoad::Finish, Qt::QueuedConnection);
    }
    return QObject::eventFilter(watched, event);
}

void CSymbolLoad::Finish()
{
    if (!m_loading.valid())
        return;
    CSymbolPictures pictures = m_loading.get();
    m_stores.symbols.SetPendingLoad(nullptr);
    bool loaded = false;
    try
    {
        loaded = AddSymbolPictures(std::move(pictures), m_stores.symbols, m_images);
    }
    catch (const std::exception& error)
    {
        // The symbols are loaded; only a file (the library or the id counter) could not be written.
        platform::ShowMessage("Beklager, men en fil kunne ikke lagres:\n\n" + std::string(error.what()));
        loaded = true;
    }
    if (!loaded)
    {
        platform::ShowMessage("Beklager, men en feil oppsto med lasting av symbolene");
        return;
    }
    m_bLoaded = true;
    m_stores.session.SetCategory(0);
    emit Loaded();
}
