#include "print/PrintInfo.h"

#include "model/PrintSettings.h"

#include <QLocale>
#include <QPageSize>

#include <cmath>

QSizeF PrintInfo::paperSize() const
{
    return orientation == 1 ? portraitPaperSize.transposed() : portraitPaperSize;
}

QSizeF PrintInfo::defaultPaperSize()
{
    const QPageSize::PageSizeId id =
        QLocale().measurementSystem() == QLocale::ImperialUSSystem ? QPageSize::Letter : QPageSize::A4;
    return QPageSize(id).size(QPageSize::Point);
}

PrintInfo &PrintInfo::shared()
{
    static PrintInfo info;
    return info;
}

double PrintInfo::clampedScale(double scale)
{
    if (std::isnan(scale))
        return 1.0;
    return std::clamp(scale, kMinimumScale, kMaximumScale);
}

bool PrintInfo::marginsLeaveRoom(double first, double second, double paperExtent)
{
    return std::isfinite(first) && std::isfinite(second) && first >= 0.0 && second >= 0.0
        && paperExtent - first - second >= kMinimumPrintableExtent;
}

void PrintInfo::takeSettings(const PrintSettings &settings)
{
    scalingFactor = clampedScale(settings.nsScalingFactor());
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
    return QPageLayout(QPageSize(portraitPaperSize, QPageSize::Point, QString(), QPageSize::FuzzyOrientationMatch),
                       orientation == 1 ? QPageLayout::Landscape : QPageLayout::Portrait,
                       QMarginsF(), QPageLayout::Point);
}

void PrintInfo::takePaperAndOrientation(const QPageLayout &layout)
{
    const QSizeF size = layout.pageSize().size(QPageSize::Point);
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
