/*
 * Chooses a default paper from the locale, turns stored settings into usable values, and exchanges
 * paper and orientation with Qt's page layout. The paper is kept upright and turned by
 * paperSize(), so the orientation must be set before margins are judged against it.
 */
#include "print/PrintInfo.h"

#include "model/PrintSettings.h"

#include <QLocale>
#include <QPageSize>

#include <algorithm>
#include <cmath>
#include <iterator>

QSizeF PrintInfo::paperSize() const
{
    // A4, 595 by 842 upright, becomes 842 by 595 for orientation 1; other values count as
    // portrait.
    return orientation == 1 ? portraitPaperSize.transposed() : portraitPaperSize;
}

QSizeF PrintInfo::defaultPaperSize()
{
    return QPageSize(defaultPaperId(QLocale())).size(QPageSize::Point);
}

QPageSize::PageSizeId PrintInfo::defaultPaperId(const QLocale &locale)
{
    // The territories whose offices use Letter; the measurement system alone would miss Canada or
    // Mexico, which measure in metres.
    static constexpr QLocale::Territory kLetter[] = {
        QLocale::UnitedStates, QLocale::Canada,     QLocale::Mexico,    QLocale::Belize,     QLocale::Chile,
        QLocale::Colombia,     QLocale::CostaRica,  QLocale::ElSalvador, QLocale::Guatemala, QLocale::Nicaragua,
        QLocale::Panama,       QLocale::Philippines, QLocale::PuertoRico, QLocale::Venezuela};
    // A locale that names no territory is not judged by its measurement system; it is not in the
    // list either, so it gets A4.
    if (locale.measurementSystem() == QLocale::ImperialUSSystem && locale.territory() != QLocale::AnyTerritory)
        return QPageSize::Letter;
    return std::find(std::begin(kLetter), std::end(kLetter), locale.territory()) != std::end(kLetter)
        ? QPageSize::Letter
        : QPageSize::A4;
}

PrintInfo &PrintInfo::shared()
{
    // Built on first use and handed out by reference, so a change made through it is seen by its
    // other users.
    static PrintInfo info;
    return info;
}

double PrintInfo::clampedScale(double scale)
{
    // NaN is caught first, because clamping compares and would let it through. Zero becomes 0.01,
    // which keeps later divisions by the scale possible.
    if (std::isnan(scale))
        return 1.0;
    return std::clamp(scale, kMinimumScale, kMaximumScale);
}

bool PrintInfo::marginsLeaveRoom(double first, double second, double paperExtent)
{
    // On a height of 842, margins of 54 and 54 leave 734 and pass; 410 and 410 leave 22, below the
    // minimum of 36, and fail.
    return std::isfinite(first) && std::isfinite(second) && first >= 0.0 && second >= 0.0
        && paperExtent - first - second >= kMinimumPrintableExtent;
}

void PrintInfo::takeSettings(const PrintSettings &settings)
{
    scalingFactor = clampedScale(settings.nsScalingFactor());
    // This has to precede paperSize(): top and bottom margins of 300 each fit upright A4 but not
    // its landscape height of 595.
    orientation = settings.nsOrientation() == 1 ? 1 : 0;
    const QSizeF paper = paperSize();
    if (marginsLeaveRoom(settings.nsTopMargin(), settings.nsBottomMargin(), paper.height())) {
        topMargin = settings.nsTopMargin();
        bottomMargin = settings.nsBottomMargin();
    } else {
        topMargin = bottomMargin = 54.0;
    }
    if (marginsLeaveRoom(settings.nsLeftMargin(), settings.nsRightMargin(), paper.width())) {
        leftMargin = settings.nsLeftMargin();
        rightMargin = settings.nsRightMargin();
    } else {
        leftMargin = rightMargin = 36.0;
    }
}

QPageLayout PrintInfo::pageLayout() const
{
    // The paper goes in upright with the orientation beside it, so the turn is applied once.
    return QPageLayout(QPageSize(portraitPaperSize, QPageSize::Point, QString(), QPageSize::FuzzyOrientationMatch),
                       orientation == 1 ? QPageLayout::Landscape : QPageLayout::Portrait,
                       QMarginsF(), QPageLayout::Point);
}

void PrintInfo::takePaperAndOrientation(const QPageLayout &layout)
{
    const QSizeF size = layout.pageSize().size(QPageSize::Point);
    // A layout without a usable size leaves the present paper in place, while its orientation is
    // still taken. A size of 842 by 595 is stored as 595 by 842.
    if (size.width() > 0.0 && size.height() > 0.0)
        portraitPaperSize = size.width() <= size.height() ? size : size.transposed();
    orientation = layout.orientation() == QPageLayout::Landscape ? 1 : 0;
}

bool PrintInfo::marginsFitPaper() const
{
    const QSizeF paper = paperSize();
    return marginsLeaveRoom(topMargin, bottomMargin, paper.height())
        && marginsLeaveRoom(leftMargin, rightMargin, paper.width());
}
