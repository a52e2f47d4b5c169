#pragma once

#include "print/ReportPage.h"

#include <QString>

#include <functional>
#include <optional>

class VLDocument;

// Builds the three report pages of a document's project as HTML text, fresh on every call from the
// model as it stands. Nothing is kept between calls. Every text taken from the project is escaped, so
// a title holding markup reads as text; the page's own fixed markup is written as it stands.
class HTMLCreator
{
public:
    // Told as rows are written, with the rows written and the rows in all; answering false stops the
    // build, which then returns an empty text.
    using RowProgress = std::function<bool(qsizetype written, qsizetype total)>;

    static QString taskShortReports(VLDocument *document);
    static QString taskFullReports(VLDocument *document);
    static QString resourcesReports(VLDocument *document);
    // Report 0 (short tasks), 1 (full tasks) or 2 (resources), told to `progress`.
    static QString report(int index, VLDocument *document, const RowProgress &progress);
    // The same report as the page the window shows, made without writing its HTML out (the page
    // writes it when asked); nothing when `progress` stopped the build.
    static std::optional<ReportPage> reportPage(int index, VLDocument *document, const RowProgress &progress);

    // The stylesheet every page inlines after "<html>\n"; empty when the resource cannot be read.
    static QString reportsStylesheet();
    // A column width as the header cells write it: a point and at least one digit after it,
    // whatever the locale (3 gives "3.0").
    static QString widthText(double width);
};
