#include "model/StoreFile.h"

#include "model/VimloObject.h"
#include "platform/FileIo.h"

namespace
{

class FileSource : public CByteSource
{
  public:
    explicit FileSource(const std::string& path) : m_reader(path) {}
    std::uint64_t Size() const override { return m_reader.Size(); }
    std::size_t ReadSome(char* buffer, std::size_t capacity) override
    {
        return m_reader.ReadSome(buffer, capacity);
    }

  private:
    platform::FileReader m_reader;
};

class FileSink : public CByteSink
{
  public:
    explicit FileSink(const std::string& path) : m_writer(path) {}
    void Write(const char* data, std::size_t size) override { m_writer.Write(data, size); }
    void Commit() { m_writer.Commit(); }

  private:
    platform::AtomicFileWriter m_writer;
};

} // namespace

bool ReadStoreFile(const std::string& path, const std::function<void(CArchive&)>& readBody,
                   std::vector<std::string>* warnings)
{
    FileSource source(path);
    if (source.Size() == 0)
        return false;
    CArchive ar(source, platform::PathInMessage(path), &FindRuntimeClass);
    // Warnings of the records read count even when a later record is damaged.
    struct KeepWarnings
    {
        CArchive& ar;
        std::vector<std::string>* warnings;
        ~KeepWarnings()
        {
            if (warnings != nullptr)
                warnings->insert(warnings->end(), ar.GetWarnings().begin(), ar.GetWarnings().end());
        }
    } keep{ar, warnings};
    readBody(ar);
    return true;
}

bool LoadStoreFile(const std::string& path, const std::function<void(CArchive&)>& readBody, OnDamage onDamage,
                   std::vector<std::string>* warnings)
{
    if (onDamage == OnDamage::LeaveInPlace)
        return ReadStoreFile(path, readBody, warnings);
    // A save killed half-way leaves its new version beside the file; the file
    // itself is whole, so the leftover is of no use.
    platform::RemoveLeftoverTemporaryFiles(path);
    try
    {
        return ReadStoreFile(path, readBody, warnings);
    }
    catch (const CArchiveException& damage)
    {
        std::string message = damage.what();
        try
        {
            message += ". The damaged file was kept as \"" +
                       platform::PathInMessage(platform::SetAsideFile(path)) + "\".";
        }
        catch (const platform::FileError& error)
        {
            message += ". " + std::string(error.what());
        }
        throw CArchiveException(message);
    }
}

void WriteStoreFile(const std::string& path, const std::function<void(CArchive&)>& writeBody)
{
    FileSink sink(path);
    CArchive ar(sink, platform::PathInMessage(path));
    writeBody(ar);
    ar.Flush();
    sink.Commit();
}
