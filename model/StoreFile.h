#pragma once
// How every store opens, reads, writes and closes its file.

#include "model/Archive.h"

#include <functional>
#include <string>
#include <vector>

// What a load does with a damaged file: the program sets it aside so that no
// save can write over it; support tools leave it where it is.
enum class OnDamage
{
    SetAside,
    LeaveInPlace
};

// Reads `path` with `readBody`. A missing file is created empty; an empty file
// is not read and gives false. Damage raises CArchiveException and leaves the
// file where it is. Warnings of the records read are appended to `warnings`.
bool ReadStoreFile(const std::string& path, const std::function<void(CArchive&)>& readBody,
                   std::vector<std::string>* warnings = nullptr);

// As ReadStoreFile, but a damaged file is first set aside (renamed) so that no
// later save can write over the records it still holds; the error says where it went.
bool LoadStoreFile(const std::string& path, const std::function<void(CArchive&)>& readBody, OnDamage onDamage,
                   std::vector<std::string>* warnings = nullptr);

// Writes the whole file anew with `writeBody`; the old file stays as it was
// until the new one is completely on disk.
void WriteStoreFile(const std::string& path, const std::function<void(CArchive&)>& writeBody);

// Reads the record count and then each record into `records`; on damage the
// records read completely stay and the one being read is dropped.
template <typename Record, typename Collection> void ReadRecords(CArchive& ar, Collection& records)
{
    const std::uint32_t count = ar.ReadDword();
    // Every record takes at least 4 bytes: reserve no more than the file can hold.
    records.reserve(records.size() + std::min<std::uint64_t>(count, ar.GetRemaining() / 4));
    for (std::uint32_t i = 0; i < count; ++i)
    {
        auto record = std::make_unique<Record>();
        record->Serialize(ar);
        records.push_back(std::move(record));
    }
}

template <typename Collection> void WriteRecords(CArchive& ar, const Collection& records)
{
    ar.WriteDword(static_cast<std::uint32_t>(records.size()));
    for (const auto& record : records)
        record->Serialize(ar);
}
