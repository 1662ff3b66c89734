#pragma once
// A configuration folder of the test's own: while it lives, XDG_CONFIG_HOME
// points at it, so that the settings files the program writes land in its
// "vimlo" folder instead of the developer's; then the variable is as before.

#include <QByteArray>
#include <QString>
#include <QtGlobal>

class TestConfigFolder
{
  public:
    explicit TestConfigFolder(const QString& path)
        : m_wasSet(qEnvironmentVariableIsSet(kVariable)), m_before(qgetenv(kVariable))
    {
        qputenv(kVariable, path.toLocal8Bit());
    }

    ~TestConfigFolder()
    {
        if (m_wasSet)
            qputenv(kVariable, m_before);
        else
            qunsetenv(kVariable);
    }

    TestConfigFolder(const TestConfigFolder&) = delete;
    TestConfigFolder& operator=(const TestConfigFolder&) = delete;

  private:
    static constexpr const char* kVariable = "XDG_CONFIG_HOME";

    bool m_wasSet;
    QByteArray m_before;
};
