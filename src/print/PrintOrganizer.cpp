/*
 * Works out how much room a page offers, how many pages an area needs, and which text stands where
 * in a header or footer. Stored zone items become texts, the texts are measured and given boxes by
 * layoutHeader(), and drawHeader() lays each text out again inside its box on the real painter.
 * Margins and paper are in points; dividing them by the scale gives the view units in which boxes
 * and page contents are expressed. The methods are static and take the page set-up as an argument
 * where they need it, and page-dependent texts come from the context, so it must carry the right
 * page number for each call.
 */
#include "print/PrintOrganizer.h"

#include "document/VLDocument.h"
#include "model/Project.h"
#include "model/ProjectSettings.h"
#include "platform/Date.h"
#include "platform/DateLib.h"
#include "appearance/AppFonts.h"

#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QTextLayout>

#include <cmath>
#include <limits>

namespace {

// Every page is drawn at 72 dots per inch (one unit a point), so text is measured on such a device.
QPaintDevice *measuringDevice()
{
    static QImage device = [] {
        // The image is never painted on; it exists for its resolution. 2835 dots per metre times
        // 0.0254 is about 72 dots per inch.
        QImage image(1, 1, QImage::Format_ARGB32_Premultiplied);
        image.setDotsPerMeterX(2835);
        image.setDotsPerMeterY(2835);
        return image;
    }();
    return &device;
}

// Lines of `text` wrapped within `width`; the layout keeps its lines.
struct WrappedText
{
    double width = 0.0;
    double height = 0.0;
};

WrappedText wrap(QTextLayout &layout, double width)
{
    WrappedText size;
    // beginLayout() drops the lines of an earlier pass, so one layout can be measured several
    // times with different widths.
    layout.beginLayout();
    double y = 0.0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // The width must be set before the height is read, since it decides what the line holds.
        // Each line then starts at the sum of the heights above it.
        line.setLineWidth(width);
        line.setPosition(QPointF(0.0, y));
        y += line.height();
        size.width = std::max(size.width, line.naturalTextWidth());
    }
    layout.endLayout();
    size.height = y;
    return size;
}

void prepare(QTextLayout &layout, const QString &text, const QFont &font, Qt::Alignment alignment)
{
    // The font stays the one the layout was made with, resolved for its device.
    Q_UNUSED(font);
    layout.setText(text);
    QTextOption option(alignment);
    // A word longer than the line is broken inside, so a long file path wraps instead of running
    // out of its zone.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
}

QString formattedTime(const QDateTime &moment)
{
    return DateLib::locale().toString(moment.toTimeZone(DateLib::timeZone()), QLocale::ShortFormat);
}

QDateTime printMoment(const PrintPageContext &context)
{
    // Without a fixed moment the clock is read at each call, so a job that wants one time on its
    // pages has to set printTime.
    return context.printTime ? *context.printTime : Date::now().toQDateTime();
}

} // namespace

// ---- page geometry ----

QSizeF PrintOrganizer::printListSize(const PrintInfo &info)
{
    const QSizeF paper = info.paperSize();
    // Upright A4, 595 by 842, with the default margins leaves 523 by 734. Nothing is clamped here;
    // margins that do not fit give a negative size, which pagesPerExtent() turns into one page.
    return {paper.width() - info.leftMargin - info.rightMargin, paper.height() - info.topMargin - info.bottomMargin};
}

double PrintOrganizer::printWidth(const PrintInfo &info, double scale)
{
    // A smaller scale fits more onto the sheet: 523 points at scale 0.5 hold 1046 view units. The
    // scale must not be zero.
    return printListSize(info).width() / scale;
}

double PrintOrganizer::printHeight(const PrintInfo &info, double scale)
{
    return printListSize(info).height() / scale;
}

qint64 PrintOrganizer::pagesPerExtent(double extent, double pageExtent)
{
    if (!std::isfinite(extent) || !std::isfinite(pageExtent) || pageExtent <= 0.0 || extent <= 0.0)
        return 1;
    const double whole = std::trunc(extent / pageExtent);
    // Far beyond any printable count: the count stays a finite whole number.
    constexpr double kMostPages = 1.0e9;
    // Written as a negated comparison so that an infinite quotient ends here too; converting such
    // a value to an integer would be undefined.
    if (!(whole < kMostPages))
        return qint64(kMostPages);
    const qint64 pages = qint64(whole);
    const float remainder = std::fmod(float(extent), float(pageExtent));
    // An extent of 1500 on pages of 734 gives 2 whole pages with 32 left over, so 3.
    return std::max<qint64>(1, remainder != 0.0f ? pages + 1 : pages);
}

qint64 PrintOrganizer::columnsFromRect(const PrintInfo &info, const QRectF &rect, double scale)
{
    // The rectangle is in view units, and so is the page width. A width of 1200 on A4 with default
    // margins needs 3 columns at scale 1 and 2 at scale 0.5.
    return pagesPerExtent(rect.width(), printWidth(info, scale));
}

qint64 PrintOrganizer::rowsFromRect(const PrintInfo &info, const QRectF &rect, double scale)
{
    return pagesPerExtent(rect.height(), printHeight(info, scale));
}

// ---- texts ----

QString PrintOrganizer::titleAttributeStringWithDocument(const VLDocument *document)
{
    const Project *project = document ? document->project() : nullptr;
    // Without a document or project the text is empty, and the zone then counts as not shown.
    return project ? project->title() : QString();
}

QString PrintOrganizer::printTimeAttributeString(const PrintPageContext &context)
{
    return formattedTime(printMoment(context));
}

QString PrintOrganizer::pageNumberAttributeString(const PrintPageContext &context)
{
    return QString::number(context.pageNumber);
}

QString PrintOrganizer::pageCountAttributeString(const PrintPageContext &context)
{
    return QString::number(context.pageCount);
}

QString PrintOrganizer::pathFileAttributeStringWithDocument(const PrintPageContext &context)
{
    return context.mainDocument ? context.mainDocument->fileURL() : QString();
}

QString PrintOrganizer::lastEditTimeAttributeStringWithDocument(const PrintPageContext &context)
{
    const QString path = pathFileAttributeStringWithDocument(context);
    if (!path.isEmpty()) {
        const QFileInfo file(path);
        if (file.exists()) {
            const QDateTime modified = file.lastModified();
            if (modified.isValid())
                return formattedTime(modified);
        }
    }
    return printTimeAttributeString(context);
}

QString PrintOrganizer::attributeFromArray(const PrintPageContext &context, const QList<PrintHeaderItem> &zone)
{
    if (zone.isEmpty())
        return {};
    const PrintHeaderItem &item = zone.first();
    if (item.value(QStringLiteral("type")).toString() != QLatin1String("tags"))
        return {};
    const QString identifier = item.value(QStringLiteral("contents")).toString();
    if (identifier == PrintSettingsHeader::kPrintTimeIdentifier)
        return printTimeAttributeString(context);
    if (identifier == PrintSettingsHeader::kProjectTitleIdentifier)
        return titleAttributeStringWithDocument(context.document);
    if (identifier == PrintSettingsHeader::kPageNumberIdentifier)
        return pageNumberAttributeString(context);
    if (identifier == PrintSettingsHeader::kLastEditTimeIdentifier)
        return lastEditTimeAttributeStringWithDocument(context);
    if (identifier == PrintSettingsHeader::kPathFileIdentifier)
        return pathFileAttributeStringWithDocument(context);
    if (identifier == PrintSettingsHeader::kPageCountIdentifier)
        return pageCountAttributeString(context);
    // An unknown tag gives no text, so a new identifier needs its own branch above.
    return {};
}

// ---- header and footer ----

QFont PrintOrganizer::headerFont(double scale)
{
    QFont font = AppFonts::font(AppFonts::Face::SFProTextRegular, 12.0);
    // On the 72-dot pages a point is one unit.
    font.setPointSizeF(12.0 / scale);
    // At scale 0.5 the font is 24 units high, which lands on paper as 12 points.
    return font;
}

std::array<PrintHeaderZone, 3> PrintOrganizer::layoutHeader(const PrintInfo &info, const PrintPageContext &context,
                                                            PrintHeaderType type, double indent, double heightIndent)
{
    // Texts are measured on one line and wrapped in the zone's width; the indent plays no part here.
    Q_UNUSED(indent);
    // Zones start with `drawn` false, so the early returns below hand back a header that draws
    // nothing.
    std::array<PrintHeaderZone, 3> zones;
    const PrintSettings *settings = nullptr;
    if (context.document && context.document->projectSettings())
        settings = context.document->projectSettings()->printSettings().get();
    const std::shared_ptr<PrintSettingsHeader> &band =
        settings ? (type == PrintHeaderType::header ? settings->header() : settings->footer())
                 : std::shared_ptr<PrintSettingsHeader>();
    if (!band)
        return zones;
    const QList<PrintHeaderItem> *lists[3] = {&band->lefts(), &band->centers(), &band->rights()};
    const Qt::Alignment alignments[3] = {Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignRight};
    int shown = 0;
    for (int i = 0; i < 3; ++i) {
        zones[size_t(i)].text = attributeFromArray(context, *lists[i]);
        zones[size_t(i)].alignment = alignments[i];
        // Only zones with text are counted, and the printable width is shared among those.
        shown += zones[size_t(i)].text.isEmpty() ? 0 : 1;
    }
    if (shown == 0)
        return zones;

    const double s = info.scalingFactor;
    const QSizeF paper = info.paperSize();
    const double margin = type == PrintHeaderType::header ? info.topMargin : info.bottomMargin;
    const double bandHeight = margin / s;
    const double printable = printListSize(info).width() / s;
    // With 523 units at scale 1 and an indent of 10, three texts get 523 / 3 - 29, about 145 each,
    // and a single text gets 514.
    const double zoneWidth = printable / shown - (shown * heightIndent - 1.0) / s;
    const QFont font = headerFont(s);

    double natural[3] = {0.0, 0.0, 0.0};
    double width[3] = {0.0, 0.0, 0.0};
    double height[3] = {0.0, 0.0, 0.0};
    double spare = 0.0;
    for (int i = 0; i < 3; ++i) {
        if (zones[size_t(i)].text.isEmpty())
            continue;
        QTextLayout layout(QString(), font, measuringDevice());
        prepare(layout, zones[size_t(i)].text, font, alignments[i]);
        // The first pass has practically unlimited width and gives the length of the unwrapped
        // text; the second gives the size within the zone's share.
        natural[i] = wrap(layout, std::numeric_limits<float>::max()).width;
        const WrappedText wrapped = wrap(layout, zoneWidth);
        width[i] = wrapped.width;
        height[i] = wrapped.height;
        if (natural[i] < zoneWidth)
            spare += zoneWidth - natural[i];
    }
    // The left zone borrows what the others leave first, then the right one; the centre never does.
    for (int i : {0, 2}) {
        if (!zones[size_t(i)].text.isEmpty() && natural[i] > zoneWidth && spare > 0.0) {
            // Suppose the share is 145, the left text is 200 long but wrapped to 140, and 100 is
            // spare. It borrows 60 to reach its full length, and 40 remain for the right text.
            const double lent = std::min(spare, natural[i] - width[i]);
            width[i] += lent;
            spare -= lent;
        }
    }
    auto top = [&](double zoneHeight) {
        // A header hangs from the top edge, while a footer stands on the bottom one and grows
        // upwards. At scale 1 on a height of 842, with an indent of 10, a footer 15 high starts at
        // 817.
        return type == PrintHeaderType::header ? heightIndent / s : (paper.height() - heightIndent) / s - zoneHeight;
    };
    const double left = info.leftMargin / s;
    const double rightX = (paper.width() - info.rightMargin) / s - width[2];
    zones[0].box = QRectF(left, top(height[0]), width[0], height[0]);
    zones[2].box = QRectF(rightX, top(height[2]), width[2], height[2]);
    const double centreX = left + width[0] + heightIndent / s;
    // The centre takes what lies between its neighbours, less a gap on each side. With the left
    // text ending at 136, the right one starting at 459 and gaps of 10, it runs from 146 to 449.
    // The width can reach zero or less when the sides fill the line; drawHeader() skips such a
    // box.
    zones[1].box = QRectF(centreX, top(height[1]), rightX - (left + width[0]) - 2.0 * heightIndent / s, height[1]);
    for (int i = 0; i < 3; ++i)
        zones[size_t(i)].drawn = !zones[size_t(i)].text.isEmpty() && height[i] <= bandHeight;
    return zones;
}

void PrintOrganizer::drawHeader(QPainter *painter, const PrintInfo &info, const PrintPageContext &context,
                                PrintHeaderType type, double indent, double heightIndent)
{
    if (!painter)
        return;
    const QFont font = headerFont(info.scalingFactor);
    for (const PrintHeaderZone &zone : layoutHeader(info, context, type, indent, heightIndent)) {
        if (!zone.drawn || zone.box.width() <= 0.0)
            continue;
        QTextLayout layout(QString(), font, painter->device());
        prepare(layout, zone.text, font, zone.alignment);
        // Alignment works within the line width, so the text has to be wrapped at the box's width
        // for centred and right-aligned text to land properly.
        wrap(layout, zone.box.width());
        painter->save();
        painter->setPen(Qt::black);
        // The one-unit slack spares glyph edges that reach slightly past the box. The clip narrows
        // the painter's present one, so the restore below is needed or the next zone would be cut
        // by this zone's box.
        painter->setClipRect(zone.box.adjusted(-1.0, -1.0, 1.0, 1.0), Qt::IntersectClip);
        layout.draw(painter, zone.box.topLeft());
        painter->restore();
    }
}
