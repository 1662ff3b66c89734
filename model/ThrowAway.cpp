#include "model/ThrowAway.h"

#include "model/Stores.h"

#include <exception>
#include <utility>

namespace
{

std::function<void()>& BetweenSaves()
{
    static std::function<void()> hook;
    return hook;
}

void BetweenTheSaves()
{
    if (BetweenSaves())
        BetweenSaves()();
}

} // namespace

void SetBetweenBinSaves(std::function<void()> hook)
{
    BetweenSaves() = std::move(hook);
}

std::vector<std::string> ThrowAway(CStores& stores, std::uint32_t id)
{
    std::vector<std::string> errors;
    std::unique_ptr<CEmail> email = stores.mailbox.Take(id);
    if (email == nullptr)
        return errors;
    if (stores.session.GetCurrentEmail() == email.get())
        stores.session.SetCurrentEmail(nullptr);
    CEmail* binned = stores.bin.Add(std::move(email));
    // The bin first: until the mailbox is saved without the letter, a restart
    // finds it in both and keeps it in the mailbox.
    try
    {
        stores.bin.Save();
    }
    catch (const std::exception& error)
    {
        stores.mailbox.PutBack(stores.bin.Take(binned->GetId()));
        errors.push_back(kNotThrownAway + std::string(error.what()));
        return errors;
    }
    BetweenTheSaves();
    try
    {
        stores.mailbox.Save();
    }
    catch (const std::exception& error)
    {
        // The mailbox file still has it, so the bin lets go of it again.
        stores.mailbox.PutBack(stores.bin.Take(binned->GetId()));
        try
        {
            stores.bin.Save();
        }
        catch (const std::exception&)
        {
            // Found in both at the next start: the mailbox keeps it.
        }
        errors.push_back(kNotThrownAway + std::string(error.what()));
    }
    return errors;
}

std::vector<std::string> RestoreFromBin(CStores& stores, std::uint32_t id)
{
    std::vector<std::string> errors;
    const int index = stores.bin.IndexOf(id);
    if (index < 0)
        return errors;
    // The mailbox first: until the bin is saved without the letter, a restart
    // finds it in both and lets the bin go of it.
    CEmail* restored = stores.mailbox.PutBack(stores.bin.Take(id));
    try
    {
        stores.mailbox.Save();
    }
    catch (const std::exception& error)
    {
        stores.bin.PutBack(stores.mailbox.Take(restored->GetId()), index);
        errors.push_back(kNotRestored + std::string(error.what()));
        return errors;
    }
    BetweenTheSaves();
    try
    {
        stores.bin.Save();
    }
    catch (const std::exception&)
    {
        // The mailbox has it: the next start lets the bin go of it all the same.
    }
    return errors;
}

std::vector<std::string> EmptyBin(CStores& stores)
{
    std::vector<std::string> errors;
    std::vector<std::unique_ptr<CEmail>> emptied = stores.bin.TakeAll();
    try
    {
        stores.bin.Save();
    }
    catch (const std::exception& error)
    {
        for (std::unique_ptr<CEmail>& email : emptied)
            stores.bin.Add(std::move(email));
        errors.push_back(kBinNotEmptied + std::string(error.what()));
    }
    return errors;
}
