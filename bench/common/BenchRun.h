#pragma once
// What every benchmark's main does before it measures: a folder of its own
// under the temporary folder, so that two runs at once do not share files, a
// configuration and data folder inside it, so that nothing the machine's user
// has set (held mail, plain-mail lists, speech) is read, and the arguments
// for Google Benchmark with the benchmark's defaults where the command line
// gives none.

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace bench
{

// A new folder "<temporary folder>/<prefix>-XXXXXX", removed with everything
// in it when this ends.
class OwnFolder
{
  public:
    explicit OwnFolder(const std::string& prefix)
    {
        std::string name = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
        if (::mkdtemp(name.data()) == nullptr)
            throw std::runtime_error("cannot make a folder like " + name);
        m_path = name;
        // The program's own settings come from here, never from the user's.
        const std::filesystem::path config = m_path / "config", data = m_path / "data";
        std::filesystem::create_directories(config);
        std::filesystem::create_directories(data);
        ::setenv("XDG_CONFIG_HOME", config.c_str(), 1);
        ::setenv("XDG_DATA_HOME", data.c_str(), 1);
    }
    ~OwnFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(m_path, ignored);
    }
    OwnFolder(const OwnFolder&) = delete;
    OwnFolder& operator=(const OwnFolder&) = delete;

    const std::filesystem::path& Path() const { return m_path; }

  private:
    std::filesystem::path m_path;
};

// The command line with each of `defaults` ("--benchmark_name=value") put
// in front unless the command line sets that flag itself.
class BenchmarkArguments
{
  public:
    BenchmarkArguments(int argc, char** argv, const std::vector<std::string>& defaults) : m_defaults(defaults)
    {
        m_args.push_back(argv[0]);
        for (std::string& flag : m_defaults)
        {
            const std::string_view name = std::string_view(flag).substr(0, flag.find('='));
            bool given = false;
            for (int i = 1; i < argc; ++i)
            {
                const std::string_view arg = argv[i];
                given = given || (arg.substr(0, name.size()) == name &&
                                  (arg.size() == name.size() || arg[name.size()] == '='));
            }
            if (!given)
                m_args.push_back(flag.data());
        }
        for (int i = 1; i < argc; ++i)
            m_args.push_back(argv[i]);
        m_count = static_cast<int>(m_args.size());
    }
    int* Count() { return &m_count; }
    char** Values() { return m_args.data(); }

  private:
    std::vector<std::string> m_defaults;
    std::vector<char*> m_args;
    int m_count = 0;
};

} // namespace bench
