#include "mail/ParentCopyAddress.h"

#include "model/MailAddress.h"
#include "model/Stores.h"
#include "platform/settings/ParentCopyAddresses.h"

std::string ParentCopyAddressOf(const CStores& stores, const CUser& child)
{
    const std::string parent =
        platform::ParentCopyAddress(platform::ParentCopiesPath(stores.session.GetFolder()), child.GetId());
    if (!IsUsableAddress(parent) || SameAddress(parent, child.GetEmail()))
        return {};
    return parent;
}

std::string BlindCopyOf(const CStores& stores, const CUser* sender, const std::string& to)
{
    if (sender == nullptr)
        return {};
    const std::string parent = ParentCopyAddressOf(stores, *sender);
    return SameAddress(parent, to) ? std::string() : parent;
}
