#pragma once
// A configuration folder of the test's own: while it lives, XDG_CONFIG_HOME
// points at it, so that the settings files the program writes land in its
// "vimlo" folder instead of the developer's; then the variable is as before.
// With kSystemFolders it stands in for the computer's system folders
// (XDG_CONFIG_DIRS, where a school's settings are), a list of paths.

#include <QByteArray>
#include <QString>
#include <QtGlobal>

class TestConfigFolder
{
  public:
    static constexpr const char* kUserFolder = "XDG_CONFIG_HOME";
    static constexpr const char* kSystemFolders = "XDG_CONFIG_DIRS";

    explicit TestConfigFolder(const QString& path, const char* variable = kUserFolder)
        : m_variable(variable), m_wasSet(qEnvironmentVariableIsSet(variable)), m_before(qgetenv(variable))
    {
        qputenv(m_variable, path.toLocal8Bit());
    }

    ~TestConfigFolder()
    {
        if (m_wasSet)
            qputenv(m_variable, m_before);
        else
            qunsetenv(m_variable);
    }

    TestConfigFolder(const TestConfigFolder&) = delete;
    TestConfigFolder& operator=(const TestConfigFolder&) = delete;

  private:
    const char* m_variable;
    bool m_wasSet;
    QByteArray m_before;
};
