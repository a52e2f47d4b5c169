#pragma once

#include "model/PrintSettings.h"
#include "print/PrintInfo.h"

#include <QDateTime>
#include <QFont>
#include <QRectF>
#include <QString>

#include <array>
#include <optional>

class QPainter;
class VLDocument;

enum class PrintHeaderType : qint8 { header = 0, footer = 1 };

// What the texts of one page's header and footer are made of: the printed document (a copy), the
// document on screen it was made from, the page being drawn and the job's page count.
struct PrintPageContext
{
    VLDocument *document = nullptr;
    VLDocument *mainDocument = nullptr;
    qint64 pageNumber = 1;
    qint64 pageCount = 1;
    // The moment of printing; empty takes the clock's.
    std::optional<QDateTime> printTime;
};

// One zone of a laid-out header or footer: its text, alignment and box in sheet coordinates (view
// units, origin at the sheet's top left, y downwards); `drawn` is false for an empty zone and for one
// whose text is taller than the band.
struct PrintHeaderZone
{
    QString text;
    Qt::Alignment alignment = Qt::AlignLeft;
    QRectF box;
    bool drawn = false;
};

// The page geometry every printout shares, and the page header and footer. Sizes are in points; page
// contents are in view units, points divided by the scale.
class PrintOrganizer
{
public:
    // --- page geometry ---
    static QSizeF printListSize(const PrintInfo &info);
    static double scalePrint(const PrintInfo &info) { return info.scalingFactor; }
    static double printWidth(const PrintInfo &info) { return printWidth(info, scalePrint(info)); }
    static double printHeight(const PrintInfo &info) { return printHeight(info, scalePrint(info)); }
    static double printWidth(const PrintInfo &info, double scale);
    static double printHeight(const PrintInfo &info, double scale);
    // Pages needed for an extent: whole pages, one more for any remainder, at least one; a page
    // extent of zero or less, or an extent that is no finite number, gives one page.
    static qint64 pagesPerExtent(double extent, double pageExtent);
    static qint64 columnsFromRect(const PrintInfo &info, const QRectF &rect, double scale);
    static qint64 rowsFromRect(const PrintInfo &info, const QRectF &rect, double scale);

    // --- header and footer texts ---
    static QString titleAttributeStringWithDocument(const VLDocument *document);
    static QString printTimeAttributeString(const PrintPageContext &context);
    static QString pageNumberAttributeString(const PrintPageContext &context);
    static QString pageCountAttributeString(const PrintPageContext &context);
    // The main document's file; empty without one.
    static QString pathFileAttributeStringWithDocument(const PrintPageContext &context);
    // The modification time of the main document's file; the print time when it cannot be read.
    static QString lastEditTimeAttributeStringWithDocument(const PrintPageContext &context);
    // The text of a zone: its first item's tag, empty for anything else.
    static QString attributeFromArray(const PrintPageContext &context, const QList<PrintHeaderItem> &zone);

    // The font of header and footer texts: 12 points on paper at the scale.
    static QFont headerFont(double scale);
    // The three zones (left, centre, right) of the header or footer of the page.
    static std::array<PrintHeaderZone, 3> layoutHeader(const PrintInfo &info, const PrintPageContext &context,
                                                       PrintHeaderType type, double indent, double heightIndent);
    // Draws them; the painter's unit is the view unit (points divided by the scale), origin at the
    // sheet's top left.
    static void drawHeader(QPainter *painter, const PrintInfo &info, const PrintPageContext &context,
                           PrintHeaderType type, double indent, double heightIndent);
};
