#pragma once
// What every list of e-mails the program keeps does alike (the mailbox, the
// mail that waits for an adult, the bin, the outbox, the sent letters): find
// a record by its id, take it out, put it back where it stood, the largest
// id in use, a letter of the program's own added, and a list's file read.

#include "model/Email.h"
#include "model/StoreFile.h"
#include "platform/FileIo.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

using EmailRecords = std::vector<std::unique_ptr<CEmail>>;

// The place of the record with that id, or -1.
inline int IndexOfId(const EmailRecords& records, std::uint32_t id)
{
    const auto found =
        std::find_if(records.begin(), records.end(),
                     [id](const std::unique_ptr<CEmail>& email) { return email->GetId() == id; });
    return found == records.end() ? -1 : static_cast<int>(found - records.begin());
}

// The record with that id, or null.
inline CEmail* FindId(const EmailRecords& records, std::uint32_t id)
{
    const int index = IndexOfId(records, id);
    return index < 0 ? nullptr : records[static_cast<std::size_t>(index)].get();
}

// Takes the record with that id out of the list; null when there is none.
inline std::unique_ptr<CEmail> TakeId(EmailRecords& records, std::uint32_t id)
{
    const int index = IndexOfId(records, id);
    if (index < 0)
        return nullptr;
    std::unique_ptr<CEmail> taken = std::move(records[static_cast<std::size_t>(index)]);
    records.erase(records.begin() + index);
    return taken;
}

// Puts a record at `index` (kept within the list), where it stood before it was taken.
inline void InsertAt(EmailRecords& records, std::unique_ptr<CEmail> email, int index)
{
    const auto at = std::clamp(index, 0, static_cast<int>(records.size()));
    records.insert(records.begin() + at, std::move(email));
}

// Drops every record `filed` says is kept elsewhere; true when any went.
template <typename Filed> bool DropFiledRecords(EmailRecords& records, Filed&& filed)
{
    const auto first =
        std::remove_if(records.begin(), records.end(),
                       [&filed](const std::unique_ptr<CEmail>& email) { return filed(*email); });
    const bool any = first != records.end();
    records.erase(first, records.end());
    return any;
}

inline std::uint32_t LargestId(const EmailRecords& records)
{
    std::uint32_t largest = 0;
    for (const auto& email : records)
        largest = std::max(largest, email->GetId());
    return largest;
}

// Appends a letter the program keeps of its own (one waiting to be sent, one
// sent) with the list's next id, `uniqueText` (the text of its Message-ID)
// in its path, the addresses, the time and the symbol line.
inline CEmail* AppendLetter(EmailRecords& records, const std::string& from, const std::string& to,
                            const std::string& line, std::uint32_t time, const std::string& uniqueText)
{
    auto letter = std::make_unique<CEmail>();
    letter->SetId(LargestId(records) + 1);
    letter->SetPath(uniqueText);
    letter->SetFrom(from);
    letter->SetTo(to);
    letter->SetBody(line);
    letter->SetTime(time);
    records.push_back(std::move(letter));
    return records.back().get();
}

// Appends the records of a list's file. A missing file holds none and is not
// made (an empty list is the usual case); on damage the records read before
// it stay and the file is handled as `onDamage` says.
inline void LoadRecordsFile(const std::string& path, EmailRecords& records, OnDamage onDamage)
{
    if (!platform::IsPlainFile(path))
        return;
    LoadStoreFile(
        path, [&records](CArchive& ar) { ReadRecords<CEmail>(ar, records); }, onDamage);
}
