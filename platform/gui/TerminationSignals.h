#pragma once
// The requests to end that come as signals: SIGTERM (logging out, shutting
// down), SIGHUP (the terminal or session went away) and SIGINT (Ctrl+C).
// The handler only writes the signal's number to a socket; the user-interface
// thread reads it and emits Requested, where ending the program is safe.

#include <QObject>

#include <array>
#include <csignal>

class QSocketNotifier;

namespace platform
{

class CTerminationSignals : public QObject
{
    Q_OBJECT

  public:
    // Installs the handlers; one instance at a time. The actions that were
    // there before come back when it ends.
    explicit CTerminationSignals(QObject* parent = nullptr);
    ~CTerminationSignals() override;
    CTerminationSignals(const CTerminationSignals&) = delete;
    CTerminationSignals& operator=(const CTerminationSignals&) = delete;

  signals:
    void Requested(int signalNumber);

  private:
    void OnReadable();

    int m_fds[2] = {-1, -1}; // [0] read here, [1] written by the handler
    QSocketNotifier* m_pNotifier = nullptr;
    std::array<struct sigaction, 3> m_previous{}; // SIGTERM, SIGHUP, SIGINT
};

} // namespace platform
