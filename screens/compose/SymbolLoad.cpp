#include "screens/compose/SymbolLoad.h"

#include "model/OwnSymbols.h"
#include "model/Stores.h"
#include "platform/MessageBox.h"

#include <QEvent>

CSymbolLoad::CSymbolLoad(CStores& stores, QWidget* window) : m_stores(stores), m_pWindow(window)
{
    m_stores.symbols.SetPendingLoad([this] { Finish(); });
    if (window != nullptr)
        window->installEventFilter(this);
    else
        StartWorker();
}

CSymbolLoad::~CSymbolLoad()
{
    // The worker posts to this object once more before it ends.
    if (m_loading.valid())
        m_loading.wait();
    if (!m_bHandedOver)
        m_stores.symbols.SetPendingLoad(nullptr);
}

void CSymbolLoad::StartWorker()
{
    if (m_loading.valid() || m_bHandedOver)
        return;
    m_loading =
        std::async(std::launch::async,
                   [this, folder = m_stores.session.GetShippedFolder() + "Symbols",
                    own = COwnSymbols(m_stores.session.GetFolder()).Folder()]
                   {
                       CSymbolPictures pictures = ReadSymbolPictures(folder, own);
                       QMetaObject::invokeMethod(this, &CSymbolLoad::OnPicturesRead, Qt::QueuedConnection);
                       return pictures;
                   });
}

void CSymbolLoad::OnPicturesRead()
{
    Finish();
}

bool CSymbolLoad::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_pWindow && event->type() == QEvent::Paint)
    {
        watched->removeEventFilter(this);
        // Once this paint has reached the screen: decoding thousands of
        // pictures beside the first paint would only slow it down.
        QMetaObject::invokeMethod(this, &CSymbolLoad::StartWorker, Qt::QueuedConnection);
    }
    return QObject::eventFilter(watched, event);
}

void CSymbolLoad::Finish()
{
    if (m_bHandedOver)
        return;
    StartWorker();
    CSymbolPictures pictures = m_loading.get();
    m_bHandedOver = true;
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
