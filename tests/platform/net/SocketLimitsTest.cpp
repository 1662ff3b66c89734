// The TCP socket's two time limits and its stop token, against a loopback
// peer that trickles a byte now and then or says nothing: a stop ends a
// blocked receive or TLS handshake at once; a trickle that keeps every step
// alive still ends at the operation limit; silence ends at the step limit;
// a stopped token refuses a new connection.

#include "platform/net/StopToken.h"
#include "platform/net/TcpSocket.h"

#include "common/NetErrorColumn.h"
#include "common/TricklePeer.h"

#include <QElapsedTimer>
#include <QtTest>

#include <future>

using namespace std::chrono_literals;

class SocketLimitsTest : public QObject
{
    Q_OBJECT

  private slots:
    void blockedStepEnds_data()
    {
        QTest::addColumn<QByteArray>("trickled"); // empty: the peer says nothing
        QTest::addColumn<int>("stepMs");
        QTest::addColumn<int>("operationMs");
        QTest::addColumn<int>("stopAfterMs");            // -1: nobody stops it
        QTest::addColumn<bool>("tls");                   // waits in the TLS handshake instead
        QTest::addColumn<int>("boundMs");                // where the wait ended at the latest
        QTest::addColumn<platform::NetError>("failure"); // the kind the socket then tells

        // Limits far beyond the bound: only the stop can end these.
        QTest::newRow("stop wakes a trickled receive")
            << QByteArray("+OK") << 60000 << 600000 << 300 << false << 5000 << platform::NetError::Stopped;
        QTest::newRow("stop wakes a silent receive")
            << QByteArray() << 60000 << 600000 << 300 << false << 5000 << platform::NetError::Stopped;
        QTest::newRow("stop wakes a TLS handshake")
            << QByteArray() << 60000 << 600000 << 300 << true << 5000 << platform::NetError::Stopped;
        // A byte every 500 ms keeps each step alive for ever; the operation
        // limit ends it all the same.
        QTest::newRow("operation limit ends a trickle")
            << QByteArray("+OK") << 10000 << 2000 << -1 << false << 8000 << platform::NetError::TimedOut;
        QTest::newRow("operation limit ends a TLS handshake")
            << QByteArray() << 10000 << 1500 << -1 << true << 8000 << platform::NetError::SilentPeer;
        QTest::newRow("step limit ends silence")
            << QByteArray() << 1000 << 600000 << -1 << false << 8000 << platform::NetError::SilentPeer;
    }

    void blockedStepEnds()
    {
        QFETCH(QByteArray, trickled);
        QFETCH(int, stepMs);
        QFETCH(int, operationMs);
        QFETCH(int, stopAfterMs);
        QFETCH(bool, tls);
        QFETCH(int, boundMs);
        QFETCH(platform::NetError, failure);

        TricklePeer peer({}, trickled.toStdString(), 500ms);
        platform::TcpSocket socket(platform::SocketLimits{std::chrono::milliseconds(stepMs),
                                                          std::chrono::milliseconds(operationMs)});
        const platform::StopToken stop = platform::StopToken::Create();
        socket.SetStopToken(stop);
        QVERIFY(socket.Connect("127.0.0.1", peer.Port()));

        QElapsedTimer clock;
        clock.start();
        auto waited = std::async(std::launch::async,
                                 [&]
                                 {
                                     if (tls)
                                     {
                                         const bool secured = socket.StartTls("localhost");
                                         return secured ? -2 : 0;
                                     }
                                     // Receives until the socket gives up; counts the bytes.
                                     int bytes = 0;
                                     char c;
                                     while (socket.Receive(&c, 1) == 1)
                                         ++bytes;
                                     return bytes;
                                 });
        if (stopAfterMs >= 0)
        {
            QTest::qWait(stopAfterMs);
            QVERIFY(waited.wait_for(0s) == std::future_status::timeout); // still blocked before the stop
            stop.RequestStop();
        }
        QVERIFY2(waited.wait_for(std::chrono::milliseconds(boundMs)) == std::future_status::ready,
                 "the blocked step did not end within the bound");
        const int result = waited.get();
        QVERIFY(result >= 0);
        if (stopAfterMs < 0 && !trickled.isEmpty())
            QVERIFY(result >= 2); // the bytes came, and each kept the step alive
        QVERIFY(clock.elapsed() < boundMs);
        QCOMPARE(socket.LastFailure(), failure);
    }

    void stoppedTokenRefusesEveryStep()
    {
        TricklePeer peer({{"", "+OK ready\r\n"}}, {}, 500ms);
        platform::TcpSocket socket(5s);
        const platform::StopToken stop = platform::StopToken::Create();
        socket.SetStopToken(stop);
        QVERIFY(socket.Connect("127.0.0.1", peer.Port()));
        char buffer[16];
        QVERIFY(socket.Receive(buffer, sizeof buffer) > 0);
        stop.RequestStop();
        QVERIFY(stop.StopRequested());
        QVERIFY(!socket.SendAll("QUIT\r\n"));
        QCOMPARE(socket.Receive(buffer, sizeof buffer), -1L);
        QVERIFY(!socket.Connect("127.0.0.1", peer.Port()));
        // A token nobody can stop never stops.
        const platform::StopToken never;
        never.RequestStop();
        QVERIFY(!never.StopRequested());
        QCOMPARE(never.WakeDescriptor(), -1);
    }
};

QTEST_GUILESS_MAIN(SocketLimitsTest)
#include "SocketLimitsTest.moc"
