#pragma once

#include <QLocale>
#include <QPageLayout>
#include <QPageSize>
#include <QSizeF>

class PrintSettings;

// The page set-up every printout and export lays its pages out by: the paper in points (1/72 inch),
// the four margins in points, the scale (1.0 prints at 100 %) and the orientation (0 portrait,
// 1 landscape). One shared copy remembers the paper chosen last; a print view keeps its own.
struct PrintInfo
{
    static constexpr double kMinimumScale = 0.01;
    static constexpr double kMaximumScale = 10.0;
    // Margins never leave less than this much paper to print on, in either direction.
    static constexpr double kMinimumPrintableExtent = 36.0;

    // The sheet upright, in points.
    QSizeF portraitPaperSize = defaultPaperSize();
    qint64 orientation = 0;
    double topMargin = 54.0;
    double bottomMargin = 54.0;
    double leftMargin = 36.0;
    double rightMargin = 36.0;
    double scalingFactor = 1.0;

    // The paper as it lies: width and height swapped in landscape.
    QSizeF paperSize() const;
    // The paper of the user's locale: US Letter where its territory uses it, A4 everywhere else. Every
    // printout, preview and export, the reports' too, starts on it.
    static QSizeF defaultPaperSize();
    static QPageSize::PageSizeId defaultPaperId(const QLocale &locale);
    static PrintInfo &shared();

    // A stored scale as it can be used: within 0.01 .. 10; not a number gives 1.0.
    static double clampedScale(double scale);
    // True when margins of that sum leave at least the minimum printable extent of `paperExtent`.
    static bool marginsLeaveRoom(double first, double second, double paperExtent);

    // Takes the scale, orientation and margins of stored settings, each made usable: a scale is
    // clamped; a margin that is not a number or negative, or a pair that leaves no room to print,
    // gives the default margins of that direction.
    void takeSettings(const PrintSettings &settings);

    // The page layout for Qt's printer, without margins: pages lay their margins out themselves. And
    // the paper and orientation back from the printer.
    QPageLayout pageLayout() const;
    void takePaperAndOrientation(const QPageLayout &layout);
    // True when the four margins leave room to print on the paper as it lies now.
    bool marginsFitPaper() const;
};
