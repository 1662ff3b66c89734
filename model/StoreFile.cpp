#include "model/StoreFile.h"

#include "platform/FileIo.h"

namespace {

class FileSource : public CByteSource
{
public:
    explicit FileSource(const std::string& path) : m_reader(path) {}
    std::uint64_t Size() const override { return m_reader.Size(); }
    std::size_t ReadSome(char* buffer, std::size_t capacity) override { return m_reader.ReadSome(buffer, capacity); }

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
    CArchive ar(source, path);
    try {
        readBody(ar);
    } catch (...) {
        if (warnings != nullptr)
            warnings->insert(warnings->end(), ar.GetWarnings().begin(), ar.GetWarnings().end());
        throw;
    }
    if (warnings != nullptr)
        warnings->insert(warnings->end(), ar.GetWarnings().begin(), ar.GetWarnings().end());
    return true;
}

bool LoadStoreFile(const std::string& path, const std::function<void(CArchive&)>& readBody,
                   std::vector<std::string>* warnings)
{
    try {
        return ReadStoreFile(path, readBody, warnings);
    } catch (const CArchiveException& damage) {
        std::string message = damage.what();
        try {
            message += ". The damaged file was kept as \"" + platform::SetAsideFile(path) + "\".";
        } catch (const platform::FileError& error) {
            message += ". " + std::string(error.what());
        }
        throw CArchiveException(message);
    }
}

void WriteStoreFile(const std::string& path, const std::function<void(CArchive&)>& writeBody)
{
    FileSink sink(path);
    CArchive ar(sink, path);
    writeBody(ar);
    ar.Flush();
    sink.Commit();
}
