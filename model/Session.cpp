/*
 * Hands out record ids from one counter and keeps it, with the two mail server names, in the
 * configuration file. TakeIds moves the counter in memory alone, and NewId and ReserveIds add the
 * save. KeepIdsAbove lifts the counter past ids already in use and never lowers it.
 */
#include "model/Session.h"

#include "model/Archive.h"
#include "model/StoreFile.h"
#include "platform/FileIo.h"

std::uint32_t CSession::NewId()
{
    return ReserveIds(1);
}

std::uint32_t CSession::ReserveIds(std::uint32_t count)
{
    const std::uint32_t first = TakeIds(count);
    Save();
    return first;
}

// The range check subtracts because m_dwNextId + count could itself wrap.
std::uint32_t CSession::TakeIds(std::uint32_t count)
{
    // Id 0 means "not added"; the counter must never wrap round to it.
    if (count == 0 || count > 0xFFFFFFFFu - m_dwNextId)
        throw CArchiveException(platform::PathInMessage(m_strFileName) + ": no more ids can be handed out");
    // The counter holds the last id given, so at 4 a count of 3 returns 5 and leaves 7.
    const std::uint32_t first = m_dwNextId + 1;
    m_dwNextId += count;
    return first;
}

void CSession::KeepIdsAbove(std::uint32_t largestIdInUse)
{
    if (m_dwNextId >= largestIdInUse)
        return;
    m_dwNextId = largestIdInUse;
    Save();
}

void CSession::SetFolder(std::string folder)
{
    if (!folder.empty() && folder.back() != '/')
        folder += '/';
    m_strFolder = std::move(folder);
}

void CSession::SetShippedFolder(std::string folder)
{
    if (!folder.empty() && folder.back() != '/')
        folder += '/';
    m_strShippedFolder = std::move(folder);
}

void CSession::Load(OnDamage onDamage)
{
    const bool read = LoadStoreFile(
        m_strFileName,
        [this](CArchive& ar)
        {
            m_dwNextId = ar.ReadDword();
            m_strSmtpServer = ar.ReadString();
            m_strPop3Server = ar.ReadString();
        },
        onDamage);
    // A new or empty file starts the counter at 1, so the first id handed out is 2.
    if (!read)
        m_dwNextId = 1;
}

void CSession::Save() const
{
    WriteStoreFile(m_strFileName,
                   [this](CArchive& ar)
                   {
                       // Must keep the order of the reads in Load.
                       ar.WriteDword(m_dwNextId);
                       ar.WriteString(m_strSmtpServer);
                       ar.WriteString(m_strPop3Server);
                   });
}
