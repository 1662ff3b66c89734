// CPictureButton with the program's own button pictures, driven by real mouse events
// through the window (so the press grabs the mouse as it would on a screen).
// Test resources 9001 (a shaped mask), 9002 (an all-white mask) and 9003 (a red
// picture) come from data/ (written by make-fixtures.py).

#include "platform/gui/ResourceBitmap.h"
#include "widgets/PictureButton.h"

#include "common/Baseline.h"
#include <QHelpEvent>
#include <QToolTip>

#include <QtTest>

using Look = CPictureButton::Look;

namespace
{

constexpr int kNext = 260, kNextHover = 258, kNextDisabled = 259;
constexpr int kBack = 261, kBackDisabled = 262;
constexpr int kSetup = 256, kSetupHover = 257;
constexpr int kMaskShape = 9001, kMaskWhite = 9002, kRed = 9003;

const QPoint kButtonAt(20, 30);
const QColor kParentColour(0x40, 0x40, 0x40);

QImage Resource(int id)
{
    return platform::LoadResourceBitmap(id).convertToFormat(QImage::Format_RGB32);
}

QImage Shot(QWidget* widget, const QRect& rect = QRect(QPoint(0, 0), QSize(-1, -1)))
{
    return widget->grab(rect).toImage().convertToFormat(QImage::Format_RGB32);
}

// The mask pattern in letters: '#' inside the region, '.' outside.
QStringList Membership(const QRegion& region, QSize size)
{
    QStringList rows;
    for (int y = 0; y < size.height(); ++y)
    {
        QString row;
        for (int x = 0; x < size.width(); ++x)
            row += region.contains(QPoint(x, y)) ? QLatin1Char('#') : QLatin1Char('.');
        rows << row;
    }
    return rows;
}

QImage MaskFromPattern(const QStringList& rows)
{
    QImage mask(static_cast<int>(rows.first().size()), static_cast<int>(rows.size()), QImage::Format_RGB32);
    for (int y = 0; y < mask.height(); ++y)
        for (int x = 0; x < mask.width(); ++x)
        {
            const QChar c = rows[y][x];
            mask.setPixel(x, y,
                          c == 'w'   ? qRgb(255, 255, 255)
                          : c == 'g' ? qRgb(128, 128, 128)
                          : c == 'n' ? qRgb(254, 255, 255) // nearly white counts as inside
                                     : qRgb(0, 0, 0));
        }
    return mask;
}

// Counts double clicks that reach the button, so that the double-click test knows
// one was really delivered.
class DoubleClickCounter : public QObject
{
  public:
    int count = 0;
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::MouseButtonDblClick)
            ++count;
        return false;
    }
};

} // namespace

class TestPictureButton : public QObject
{
    Q_OBJECT

  private:
    QWidget* m_pWindow = nullptr;
    CPictureButton* m_pButton = nullptr;
    QSignalSpy* m_pClicks = nullptr;

    QWindow* Window() const { return m_pWindow->windowHandle(); }
    QPoint On(QPoint inButton = QPoint(60, 30)) const { return m_pButton->mapTo(m_pWindow, inButton); }
    QPoint Off() const { return QPoint(5, 5); }

    // Runs a mouse script: "m" moves, "p" presses, "r" releases; "+" on the button, "-" off it.
    void Play(const QString& script)
    {
        const QStringList steps = script.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        for (int i = 0; i < steps.size(); ++i)
        {
            const QString& step = steps[i];
            // A new place for every step, so that each move really moves.
            const QPoint at = step.at(1) == QLatin1Char('+') ? On(QPoint(60 + i, 30)) : Off() + QPoint(i, 0);
            switch (step.at(0).toLatin1())
            {
            case 'm':
                QTest::mouseMove(Window(), at);
                break;
            case 'p':
                QTest::mousePress(Window(), Qt::LeftButton, {}, at);
                break;
            case 'r':
                QTest::mouseRelease(Window(), Qt::LeftButton, {}, at);
                break;
            default:
                QFAIL(qPrintable(QStringLiteral("bad step ") + step));
            }
        }
    }

  private slots:
    void initTestCase()
    {
        // Without the embedded pictures every test below would compare empty images.
        QVERIFY2(!platform::LoadResourceBitmap(kNext).isNull(), "the program's pictures are not linked in");
        QVERIFY2(!platform::LoadResourceBitmap(kMaskShape).isNull(), "the test pictures are not linked in");
    }

    void init()
    {
        m_pWindow = new QWidget;
        m_pWindow->resize(400, 300);
        m_pWindow->setAutoFillBackground(true);
        QPalette colours = m_pWindow->palette();
        colours.setColor(QPalette::Window, kParentColour);
        m_pWindow->setPalette(colours);
        m_pButton = new CPictureButton(m_pWindow);
        m_pButton->setGeometry(QRect(kButtonAt, QSize(130, 65)));
        m_pClicks = new QSignalSpy(m_pButton, &QAbstractButton::clicked);
        m_pWindow->show();
        QVERIFY(QTest::qWaitForWindowExposed(m_pWindow));
        // Start with the pointer away from the button.
        QTest::mouseMove(Window(), Off());
    }

    void cleanup()
    {
        delete m_pClicks;
        delete m_pWindow;
        m_pWindow = nullptr;
        m_pButton = nullptr;
    }

    // Next: hover and pressed pictures, pressed only while held on the button.
    void nextFollowsThePointer_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<int>("look");
        QTest::addColumn<int>("clicks");

        QTest::newRow("untouched") << "" << int(Look::Normal) << 0;
        QTest::newRow("pointer enters") << "m+" << int(Look::Hover) << 0;
        QTest::newRow("pointer leaves") << "m+ m-" << int(Look::Normal) << 0;
        QTest::newRow("held on the button") << "m+ p+" << int(Look::Pressed) << 0;
        QTest::newRow("held, moved off") << "m+ p+ m-" << int(Look::Normal) << 0;
        QTest::newRow("held, moved off and back") << "m+ p+ m- m+" << int(Look::Pressed) << 0;
        QTest::newRow("released off the button") << "m+ p+ m- r-" << int(Look::Normal) << 0;
        QTest::newRow("moved back on, released") << "m+ p+ m- m+ r+" << int(Look::Normal) << 1;
        QTest::newRow("click") << "m+ p+ r+" << int(Look::Normal) << 1;
        QTest::newRow("click, then the pointer moves") << "m+ p+ r+ m+" << int(Look::Hover) << 1;
        QTest::newRow("released off, pointer comes back") << "m+ p+ m- r- m+" << int(Look::Hover) << 0;
    }

    void nextFollowsThePointer()
    {
        QFETCH(QString, script);
        QFETCH(int, look);
        QFETCH(int, clicks);
        m_pButton->SetImages(kNext, kNextHover, kNextHover, kNextDisabled, 0, 0);

        Play(script);

        QCOMPARE(int(m_pButton->CurrentLook()), look);
        QCOMPARE(m_pClicks->count(), clicks);
        const int shown = look == int(Look::Hover) || look == int(Look::Pressed) ? kNextHover : kNext;
        QCOMPARE(Shot(m_pButton), Resource(shown));
    }

    void doubleClickGivesTwoClicks()
    {
        m_pButton->SetImages(kNext, kNextHover, kNextHover, kNextDisabled, 0, 0);
        DoubleClickCounter doubles;
        m_pButton->installEventFilter(&doubles);
        QTest::mouseMove(Window(), On());
        QTest::mouseDClick(Window(), Qt::LeftButton, {}, On());
        QCOMPARE(doubles.count, 1);
        QCOMPARE(m_pClicks->count(), 2);
        QVERIFY(!m_pButton->isDown());
    }

    // Back has no pressed and no hover picture.
    void backHeldIsAPlainRectangle()
    {
        m_pButton->SetImages(kBack, 0, 0, kBackDisabled, 0, 0);
        QTest::mouseMove(Window(), On());
        QCOMPARE(m_pButton->CurrentLook(), Look::Normal);
        QCOMPARE(Shot(m_pButton), Resource(kBack));

        QTest::mousePress(Window(), Qt::LeftButton, {}, On());
        QCOMPARE(m_pButton->CurrentLook(), Look::Plain);
        QImage plain(m_pButton->size(), QImage::Format_RGB32);
        plain.fill(m_pButton->palette().color(QPalette::Button));
        QCOMPARE(Shot(m_pButton), plain);

        QTest::mouseRelease(Window(), Qt::LeftButton, {}, On());
        QCOMPARE(m_pClicks->count(), 1);
        QCOMPARE(Shot(m_pButton), Resource(kBack));
    }

    void disabledLook_data()
    {
        QTest::addColumn<int>("normal");
        QTest::addColumn<int>("disabled");
        QTest::addColumn<int>("shown"); // 0: a plain rectangle

        QTest::newRow("Next: its own disabled picture") << kNext << kNextDisabled << kNextDisabled;
        QTest::newRow("Back: its own disabled picture") << kBack << kBackDisabled << kBackDisabled;
        QTest::newRow("set-up: none, so the normal one") << kSetup << 0 << kSetup;
        QTest::newRow("missing disabled picture") << kSetup << 9999 << 0;
        QTest::newRow("no pictures at all") << 0 << 0 << 0;
    }

    void disabledLook()
    {
        QFETCH(int, normal);
        QFETCH(int, disabled);
        QFETCH(int, shown);
        m_pButton->SetImages(normal, kSetupHover, kSetupHover, disabled, 0, 0);
        m_pButton->resize(Resource(kSetup).size());
        QTest::mouseMove(Window(), On());
        m_pButton->setEnabled(false);

        QImage expected;
        if (shown)
        {
            expected = Resource(shown);
        }
        else
        {
            expected = QImage(m_pButton->size(), QImage::Format_RGB32);
            expected.fill(m_pButton->palette().color(QPalette::Button));
        }
        const QImage shot = Shot(m_pButton);
        QCOMPARE(shot.copy(QRect(QPoint(0, 0), expected.size().boundedTo(shot.size()))),
                 expected.copy(QRect(QPoint(0, 0), shot.size().boundedTo(expected.size()))));

        // A disabled button cannot be clicked, and it is not left hovering.
        QTest::mouseClick(Window(), Qt::LeftButton, {}, On());
        QCOMPARE(m_pClicks->count(), 0);
        m_pButton->setEnabled(true);
        QVERIFY(!m_pButton->IsHover());
    }

    void drawModes_data()
    {
        QTest::addColumn<int>("asked");
        QTest::addColumn<int>("mode");
        QTest::newRow("negative") << -3 << 0;
        QTest::newRow("top-left") << 0 << 0;
        QTest::newRow("stretch") << 1 << 1;
        QTest::newRow("tile") << 2 << 2;
        QTest::newRow("above 2") << 7 << 2;
    }

    void drawModes()
    {
        QFETCH(int, asked);
        QFETCH(int, mode);
        m_pButton->SetImages(kNext, 0, 0, 0, 0, asked, false, -4);
        QCOMPARE(m_pButton->DrawModeSetting(), mode);
        QCOMPARE(m_pButton->FocusMargin(), 0);

        // Twice the picture's size shows what each mode does with the room it is given.
        const QImage picture = Resource(kNext);
        m_pButton->resize(picture.size() * 2);
        const QImage window = Shot(m_pWindow, m_pButton->geometry());
        const QPoint corner(picture.width() + 10, picture.height() + 10);
        switch (mode)
        {
        case 0: // unscaled; the rest keeps the window's background
            QCOMPARE(window.copy(picture.rect()), picture);
            QCOMPARE(QColor(window.pixel(corner)), kParentColour);
            break;
        case 1:
            QCOMPARE(window, picture.scaled(window.size()));
            break;
        case 2:
            QCOMPARE(window.copy(QRect(QPoint(picture.width(), picture.height()), picture.size())), picture);
            QCOMPARE(window.copy(QRect(QPoint(0, picture.height()), picture.size())), picture);
            break;
        }
    }

    // Which mask pixels lie inside the button.
    void regionFromMask_data()
    {
        QTest::addColumn<QStringList>("mask");
        QTest::addColumn<QStringList>("inside");

        QTest::newRow("runs of one row") << QStringList{"wkkwkw"} << QStringList{".##.#."};
        QTest::newRow("last column not white stays inside")
            << QStringList{"wwwk", "kkkk", "wkwk"} << QStringList{"...#", "####", ".#.#"};
        QTest::newRow("run at the right edge ends with its row")
            << QStringList{"wwkk", "wwww", "kwww"} << QStringList{"..##", "....", "#..."};
        QTest::newRow("grey and nearly white count as inside") << QStringList{"wgnw"} << QStringList{".##."};
        QTest::newRow("all black") << QStringList{"kk", "kk"} << QStringList{"##", "##"};
        QTest::newRow("all white") << QStringList{"www", "www"} << QStringList{"...", "..."};
    }

    void regionFromMask()
    {
        QFETCH(QStringList, mask);
        QFETCH(QStringList, inside);
        const QImage image = MaskFromPattern(mask);
        const QRegion region = CPictureButton::RegionFromMask(image, qRgb(255, 255, 255));
        QCOMPARE(Membership(region, image.size()), inside);
        QCOMPARE(region.isEmpty(), !inside.join(QString()).contains(QLatin1Char('#')));
        // Nothing outside the mask.
        QVERIFY(image.rect().contains(region.boundingRect()) || region.isEmpty());
    }

    void maskShapesTheButton_data()
    {
        QTest::addColumn<int>("mode");
        QTest::newRow("top-left, resized to the mask") << 0;
        QTest::newRow("stretched, keeps its size") << 1;
    }

    // Mask 9001: a black block (x 5..19, y 5..24) with a grey right half (x 20..34),
    // row 0 black from x 30 to the right edge, white elsewhere; the picture is red.
    void maskShapesTheButton()
    {
        QFETCH(int, mode);
        m_pButton->SetImages(kRed, 0, 0, 0, kMaskShape, mode);
        const QImage mask = Resource(kMaskShape);
        QVERIFY(m_pButton->HasMaskRegion());
        QCOMPARE(m_pButton->MaskRegion(), CPictureButton::RegionFromMask(mask, qRgb(255, 255, 255)));
        QCOMPARE(m_pButton->mask(), m_pButton->MaskRegion());
        QCOMPARE(m_pButton->pos(), kButtonAt);
        QCOMPARE(m_pButton->size(), mode == 0 ? mask.size() : QSize(130, 65));
        if (mode != 0)
            m_pButton->resize(mask.size()); // draw both the same way below

        // Black mask: the picture; grey: bits of both, (background & mask) | (picture & ~mask);
        // white: the window behind.
        const QImage window = Shot(m_pWindow, m_pButton->geometry());
        QCOMPARE(QColor(window.pixel(10, 10)), QColor(255, 0, 0));
        QCOMPARE(QColor(window.pixel(25, 10)), QColor(0x7F, 0x00, 0x00));
        QCOMPARE(QColor(window.pixel(35, 0)), QColor(255, 0, 0));
        QCOMPARE(QColor(window.pixel(2, 2)), kParentColour);
        QCOMPARE(QColor(window.pixel(38, 1)), kParentColour);

        // Only the shape takes clicks.
        QTest::mouseClick(Window(), Qt::LeftButton, {}, m_pButton->mapTo(m_pWindow, QPoint(2, 2)));
        QCOMPARE(m_pClicks->count(), 0);
        QTest::mouseClick(Window(), Qt::LeftButton, {}, m_pButton->mapTo(m_pWindow, QPoint(10, 10)));
        QCOMPARE(m_pClicks->count(), 1);
    }

    void allWhiteMaskHidesTheButton()
    {
        m_pButton->SetImages(kRed, 0, 0, 0, kMaskWhite, 0);
        QVERIFY(m_pButton->HasMaskRegion());
        QVERIFY(m_pButton->MaskRegion().isEmpty());
        QCOMPARE(m_pButton->size(), QSize(40, 30));
        const QImage window = Shot(m_pWindow, m_pButton->geometry());
        QImage background(window.size(), QImage::Format_RGB32);
        background.fill(kParentColour);
        QCOMPARE(window, background);
        QTest::mouseClick(Window(), Qt::LeftButton, {}, m_pButton->mapTo(m_pWindow, QPoint(10, 10)));
        QCOMPARE(m_pClicks->count(), 0);
    }

    void setImagesAgainReplacesEverything()
    {
        m_pButton->SetImages(kNext, kNextHover, kNextHover, kNextDisabled, kMaskShape, 1);
        QVERIFY(m_pButton->HasMaskRegion());
        m_pButton->SetImages(kSetup);

        QCOMPARE(m_pButton->Image(Look::Normal), Resource(kSetup));
        QVERIFY(m_pButton->Image(Look::Pressed).isNull());
        QVERIFY(m_pButton->Image(Look::Hover).isNull());
        QCOMPARE(m_pButton->Image(Look::Disabled), Resource(kSetup));
        QVERIFY(m_pButton->MaskImage().isNull());
        QVERIFY(!m_pButton->HasMaskRegion());
        QVERIFY(m_pButton->mask().isEmpty());

        QTest::mouseMove(Window(), On());
        QCOMPARE(m_pButton->CurrentLook(), Look::Normal);
        QTest::mousePress(Window(), Qt::LeftButton, {}, On());
        QCOMPARE(m_pButton->CurrentLook(), Look::Plain);
        QTest::mouseRelease(Window(), Qt::LeftButton, {}, On());
        QCOMPARE(m_pClicks->count(), 1);
    }

    void setTooltipAgainChangesTheText()
    {
        m_pButton->SetImages(kNext, kNextHover, kNextHover, kNextDisabled, 0, 0);
        m_pButton->SetTooltip(QStringLiteral("Neste side"));
        m_pButton->SetTooltip(QStringLiteral("Forrige side"));
        QCOMPARE(m_pButton->toolTip(), QStringLiteral("Forrige side"));

        const QPoint at(60, 30);
        QHelpEvent help(QEvent::ToolTip, at, m_pButton->mapToGlobal(at));
        QApplication::sendEvent(m_pButton, &help);
        QTRY_VERIFY(QToolTip::isVisible());
        QCOMPARE(QToolTip::text(), QStringLiteral("Forrige side"));
        QToolTip::hideText();
    }

    void focusLostWhileHeldLetsGo()
    {
        m_pButton->SetImages(kNext, kNextHover, kNextHover, kNextDisabled, 0, 0);
        auto* other = new QWidget(m_pWindow);
        other->setFocusPolicy(Qt::StrongFocus);
        other->setGeometry(300, 200, 20, 20);
        other->show();
        QTest::mousePress(Window(), Qt::LeftButton, {}, On());
        QVERIFY(m_pButton->IsPressed());
        other->setFocus();
        QVERIFY(!m_pButton->IsPressed());
        QCOMPARE(m_pButton->CurrentLook(), Look::Normal);
        QTest::mouseRelease(Window(), Qt::LeftButton, {}, On());
        QCOMPARE(m_pClicks->count(), 0);
    }

    // The start screen's and the main window's buttons look as stored, Next and Back also disabled.
    void buttonsLookAsStored()
    {
        QWidget sheet;
        sheet.resize(500, 260);
        sheet.setAutoFillBackground(true);
        QPalette colours = sheet.palette();
        colours.setColor(QPalette::Window, QColor(73, 121, 180));
        sheet.setPalette(colours);
        const struct
        {
            int normal, pressed, disabled;
            QPoint at;
            bool enabled;
        } buttons[] = {
            {kBack, 0, kBackDisabled, {10, 10}, true},
            {kNext, kNextHover, kNextDisabled, {160, 10}, true},
            {kNext, kNextHover, kNextDisabled, {310, 10}, false},
            {kSetup, kSetupHover, 0, {10, 100}, true},
            {264, 263, 0, {230, 100}, true},
            // Disabled, the arrows are still there, greyed out.
            {kBack, 0, kBackDisabled, {10, 180}, false},
        };
        for (const auto& b : buttons)
        {
            auto* button = new CPictureButton(&sheet);
            button->SetImages(b.normal, b.pressed, b.pressed, b.disabled, 0, 0);
            button->setGeometry(QRect(b.at, Resource(b.normal).size()));
            button->setEnabled(b.enabled);
        }
        sheet.show();
        QVERIFY(QTest::qWaitForWindowExposed(&sheet));
        const QString problem = CompareWithBaseline(
            sheet.grab().toImage(), QStringLiteral(VIMLO_TEST_DATA "/baseline/picturebuttons.png"),
            QCoreApplication::applicationDirPath());
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
    }
};

QTEST_MAIN(TestPictureButton)
#include "tst_picturebutton.moc"
