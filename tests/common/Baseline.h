#pragma once
// Compares a rendered picture with the stored one it must look like. Small
// differences (anti-aliasing of text edges) pass; a moved, missing or recoloured
// part does not. With VIMLO_UPDATE_BASELINES=1 in the environment the picture
// is stored as the new baseline instead, to be looked at and committed.

#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QString>
#include <cstdlib>

// Empty when the picture matches; otherwise what is wrong. A copy of the
// picture is left beside the test as NAME-actual.png to look at.
inline QString CompareWithBaseline(const QImage& picture, const QString& baselineFile,
                                   const QString& outputDir)
{
    const QImage actual = picture.convertToFormat(QImage::Format_RGB32);
    if (qEnvironmentVariableIntValue("VIMLO_UPDATE_BASELINES") == 1)
    {
        QDir().mkpath(QFileInfo(baselineFile).path());
        return actual.save(baselineFile) ? QString() : QStringLiteral("cannot write ") + baselineFile;
    }
    const QString actualFile = outputDir + QLatin1Char('/') + QFileInfo(baselineFile).completeBaseName() +
                               QStringLiteral("-actual.png");
    actual.save(actualFile);
    const QImage expected = QImage(baselineFile).convertToFormat(QImage::Format_RGB32);
    if (expected.isNull())
        return QStringLiteral("no baseline ") + baselineFile;
    if (expected.size() != actual.size())
        return QStringLiteral("size %1x%2, baseline %3x%4")
            .arg(actual.width())
            .arg(actual.height())
            .arg(expected.width())
            .arg(expected.height());
    // A pixel differs when a channel is off by more than a rendering wobble;
    // a few such pixels (one in 5,000) are allowed.
    constexpr int kChannelTolerance = 24;
    qsizetype differing = 0;
    for (int y = 0; y < actual.height(); ++y)
    {
        const auto* a = reinterpret_cast<const QRgb*>(actual.constScanLine(y));
        const auto* e = reinterpret_cast<const QRgb*>(expected.constScanLine(y));
        for (int x = 0; x < actual.width(); ++x)
        {
            if (std::abs(qRed(a[x]) - qRed(e[x])) > kChannelTolerance ||
                std::abs(qGreen(a[x]) - qGreen(e[x])) > kChannelTolerance ||
                std::abs(qBlue(a[x]) - qBlue(e[x])) > kChannelTolerance)
                ++differing;
        }
    }
    const qsizetype allowed = actual.width() * actual.height() / 5000;
    if (differing > allowed)
        return QStringLiteral("%1 pixels differ from %2 (see %3)")
            .arg(differing)
            .arg(baselineFile, actualFile);
    return QString();
}
