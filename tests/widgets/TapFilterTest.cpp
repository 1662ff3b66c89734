// The filter against a shaking hand's repeated taps, at a fixed clock.

#include "widgets/TapFilter.h"

#include <QtTest>

class TapFilterTest : public QObject
{
    Q_OBJECT

  private slots:
    // The filter lets a tap through when the set time has passed since the
    // last tap it took; taps it lets go by do not start the time again.
    void tapFilterCountsFromTheLastTapTaken()
    {
        platform::FakeSteadyClock clock;
        CTapFilter filter;
        QVERIFY(filter.Take(400));
        clock.Advance(399);
        QVERIFY(!filter.Take(400));
        clock.Advance(1);
        QVERIFY(filter.Take(400));
        for (int i = 0; i < 3; ++i)
        {
            clock.Advance(300);
            QCOMPARE(filter.Take(400), i == 1);
        }
        QVERIFY(filter.Take(0));
        QVERIFY(filter.Take(0));
    }
};

QTEST_GUILESS_MAIN(TapFilterTest)
#include "TapFilterTest.moc"
