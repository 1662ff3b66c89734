// Renders the SVG drawings of the program's pictures into the bitmap files
// that ship with it. Hand-run tool; build and run it with render_assets.sh.
//
// Input: a job list, one picture per line, fields separated by blanks:
//   mode  width  height  background  svg-file  output-file
// mode "symbol": a symbol picture. Black is the transparent colour of symbol
//   pictures, so the drawing is laid on pure black where it is (mostly)
//   transparent, its soft edges are blended with white (the colour of the
//   message area and the symbol list), and pure black inside the drawing is
//   nudged to RGB(1, 1, 1) so that it stays visible.
// mode "opaque": the drawing on the given background colour, 24-bit.
// mode "grey": as "opaque", then turned to grey and faded towards white, for
//   the inactive step pictures.
// mode "alpha": the drawing on a transparent background (for PNG icons);
//   the background field is ignored.
// Lines starting with '#' and empty lines are ignored. The fonts given with
// --font are registered first, so text in the drawings uses our own font.
#include <QColor>
#include <QCoreApplication>
#include <QFile>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>
#include <QTextStream>
#include <cstdio>

namespace
{

QImage renderSvg(const QString& svgFile, int width, int height, const QColor& background)
{
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(background);
    QSvgRenderer renderer(svgFile);
    if (!renderer.isValid())
        return {};
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    renderer.render(&painter, QRectF(0, 0, width, height));
    painter.end();
    return image;
}

// Opaque picture whose transparent parts are pure black.
QImage toSymbol(const QImage& drawn)
{
    const QImage src = drawn.convertToFormat(QImage::Format_ARGB32);
    QImage out(src.size(), QImage::Format_RGB32);
    for (int y = 0; y < src.height(); ++y)
    {
        const QRgb* in = reinterpret_cast<const QRgb*>(src.constScanLine(y));
        QRgb* dst = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < src.width(); ++x)
        {
            const int a = qAlpha(in[x]);
            if (a < 110)
            {
                dst[x] = qRgb(0, 0, 0);
                continue;
            }
            // Blend the edge pixel with white, as it will be seen on white.
            auto over = [a](int c) { return (c * a + 255 * (255 - a)) / 255; };
            int r = over(qRed(in[x])), g = over(qGreen(in[x])), b = over(qBlue(in[x]));
            if (r == 0 && g == 0 && b == 0)
                r = g = b = 1;
            dst[x] = qRgb(r, g, b);
        }
    }
    return out;
}

// Grey picture, lightened so that it reads as "not this step".
QImage toFadedGrey(const QImage& drawn)
{
    QImage out = drawn.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < out.height(); ++y)
    {
        QRgb* line = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x)
        {
            const int grey = qGray(line[x]);
            const int faded = grey + (255 - grey) * 45 / 100;
            line[x] = qRgb(faded, faded, faded);
        }
    }
    return out;
}

bool runJob(const QStringList& f, QTextStream& err)
{
    const QString mode = f[0];
    const int width = f[1].toInt();
    const int height = f[2].toInt();
    const bool clear = mode == "symbol" || mode == "alpha";
    const QColor background = clear ? QColor(Qt::transparent) : QColor(f[3]);
    const QString svgFile = f[4];
    const QString outFile = f[5];
    if (width <= 0 || height <= 0 || !background.isValid())
    {
        err << "bad size or colour: " << f.join(' ') << "\n";
        return false;
    }
    QImage image = renderSvg(svgFile, width, height, background);
    if (image.isNull())
    {
        err << "cannot render " << svgFile << "\n";
        return false;
    }
    if (mode == "symbol")
        image = toSymbol(image);
    else if (mode == "opaque")
        image = image.convertToFormat(QImage::Format_RGB32);
    else if (mode == "alpha")
        image = image.convertToFormat(QImage::Format_ARGB32);
    else if (mode == "grey")
        image = toFadedGrey(image);
    else
    {
        err << "unknown mode " << mode << "\n";
        return false;
    }
    if (!image.save(outFile))
    {
        err << "cannot write " << outFile << "\n";
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    QTextStream err(stderr);
    QStringList args = app.arguments().mid(1);
    while (args.size() >= 2 && args[0] == "--font")
    {
        if (QFontDatabase::addApplicationFont(args[1]) < 0)
        {
            err << "cannot load font " << args[1] << "\n";
            return 2;
        }
        args = args.mid(2);
    }
    if (args.size() != 1)
    {
        err << "usage: render_assets [--font file.ttf]... jobs.txt\n";
        return 2;
    }
    QFile jobs(args[0]);
    if (!jobs.open(QIODevice::ReadOnly | QIODevice::Text))
    {
        err << "cannot open " << args[0] << "\n";
        return 2;
    }
    int failures = 0, done = 0;
    QTextStream in(&jobs);
    while (!in.atEnd())
    {
        const QString line = in.readLine().trimmed();
        if (line.isEmpty() || line.startsWith('#'))
            continue;
        const QStringList fields = line.split(' ', Qt::SkipEmptyParts);
        if (fields.size() != 6)
        {
            err << "bad job line: " << line << "\n";
            ++failures;
            continue;
        }
        if (runJob(fields, err))
            ++done;
        else
            ++failures;
    }
    err << done << " pictures written, " << failures << " failed\n";
    return failures == 0 ? 0 : 1;
}
