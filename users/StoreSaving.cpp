#include "users/StoreSaving.h"

#include "model/Stores.h"
#include "platform/gui/Prompts.h"
#include "platform/gui/Text.h"
#include "platform/settings/ParentCopyAddresses.h"
#include "platform/settings/WordsUnderPictures.h"

#include <exception>

namespace users
{

namespace
{

template <typename Save> bool SaveTelling(QWidget* parent, Save&& save)
{
    try
    {
        save();
        return true;
    }
    catch (const std::exception& error)
    {
        platform::Tell(
            parent,
            QStringLiteral("Endringene kunne ikke lagres:\n%1").arg(platform::FromCp1252(error.what())));
        return false;
    }
}

} // namespace

bool SaveUserList(CStores& stores, QWidget* parent)
{
    return SaveTelling(parent, [&] { stores.users.Save(); });
}

bool SaveConfiguration(CStores& stores, QWidget* parent)
{
    return SaveTelling(parent, [&] { stores.session.Save(); });
}

bool SaveWordsUnderPictures(CStores& stores, std::uint32_t userId, bool on, QWidget* parent)
{
    return SaveTelling(parent,
                       [&]
                       {
                           platform::SaveWordsUnderPictures(
                               platform::WordsUnderPicturesPath(stores.session.GetFolder()), userId, on);
                       });
}

bool SaveParentCopy(CStores& stores, std::uint32_t userId, const std::string& address, QWidget* parent)
{
    return SaveTelling(parent,
                       [&]
                       {
                           platform::SaveParentCopyAddress(
                               platform::ParentCopiesPath(stores.session.GetFolder()), userId, address);
                       });
}

} // namespace users
