/*
 * Lays out one unit of the time axis: setStart measures its working hours, puts it after the
 * previous unit and hands the resulting rectangle and text to a caption item. The hours are what
 * is kept; X and widthOfPeriodInPixels are derived from them through pixelsPerHour, so a change of
 * scale needs only reDraw or reDrawWithRect. Units must be started in axis order, because each
 * takes its offset from the previous unit's end at that moment. The font and name caches are
 * unlocked function statics, so all of this has to run on one thread.
 */
#include "chart/axis/Period.h"

#include "chart/rows/ChartBands.h"
#include "chart/axis/DrawingNetForProject.h"
#include "chart/axis/WorkHoursCache.h"
#include "document/VLDocument.h"
#include "model/DataContainer.h"
#include "model/ProjectSettings.h"
#include "platform/DateLib.h"
#include "platform/ZoneOffsets.h"
#include "appearance/AppColors.h"
#include "appearance/AppFonts.h"
#include "appearance/PageTexts.h"

#include <QFontMetricsF>
#include <QLocale>
#include <QPainter>

namespace {

// The chart's geometry counts points as pixels (34-point header, 30-point rows): its text does too.
QFont chartFont(QFont font)
{
    // A font sized in pixels reports a point size of -1 and passes through unchanged. Otherwise 12
    // points become 12 pixels and 12.5 are rounded to 13.
    if (font.pointSizeF() > 0.0)
        font.setPixelSize(qRound(font.pointSizeF()));
    return font;
}

// The short day and month names of a locale, asked of it once: a system locale looks each one up
// again, and a long plan's axis names thousands of days.
struct ShortNames
{
    QLocale locale;
    QString days[7];
    QString months[12];
};

const ShortNames &shortNames(const QLocale &locale)
{
    static ShortNames names;
    static bool made = false;
    // One locale is held at a time, and another one overwrites the names in place, so a reference
    // returned earlier then shows the new names. The flag is needed because a default QLocale may
    // equal the one asked for while the names are still empty.
    if (!made || names.locale != locale) {
        names.locale = locale;
        // Qt numbers the days from Monday = 1, so days[0] is Monday; captionText relies on this
        // when it indexes with dayOfWeek() - 1.
        for (int day = 1; day <= 7; ++day)
            names.days[day - 1] = locale.dayName(day, QLocale::ShortFormat);
        for (int month = 1; month <= 12; ++month)
            names.months[month - 1] = locale.monthName(month, QLocale::ShortFormat);
        made = true;
    }
    return names;
}

// The caption's line height for the document's caption font, measured once per font: the header of a
// long plan places thousands of captions in one pass, all in the same font.
double captionLineHeight(const QFont &documentFont)
{
    static QFont *measured = nullptr;
    static double height = 0.0;
    // The key is the font as passed in, while the height is that of its pixel-sized form. Only the
    // last font is remembered.
    if (!measured || *measured != documentFont) {
        delete measured;
        measured = new QFont(documentFont);
        height = QFontMetricsF(chartFont(documentFont)).height();
    }
    return height;
}

// Every caption shares one font: the header of a long plan holds thousands.
const QFont &captionFont()
{
    // Kept to the end: a font released after the application object is gone can crash.
    static const QFont *const font = new QFont(chartFont(AppFonts::SFProTextLight12()));
    return *font;
}

} // namespace

PeriodCaptionItem::PeriodCaptionItem() : m_font(captionFont())
{
}

void PeriodCaptionItem::setText(const QString &text)
{
    if (text == m_text)
        return;
    m_text = text;
    update();
}

void PeriodCaptionItem::setFrame(const QRectF &frame)
{
    if (frame == m_frame)
        return;
    // Must run while m_frame still holds the old rectangle: boundingRect returns m_frame, and the
    // scene needs the old bounds to repaint and reindex the item.
    prepareGeometryChange();
    m_frame = frame;
    if (ChartBand *band = ChartBand::of(this))
        band->include(frame);
}

void PeriodCaptionItem::paint(QPainter *painter, const QStyleOptionGraphicsItem *, QWidget *)
{
    // textRect uses the same limit, so it reports no text where none is painted.
    if (m_frame.width() < 1.0)
        return;
    painter->setFont(m_font);
    painter->setPen(AppColors::color(QStringLiteral("TableHeaderLabelColor")).toQColor());
    PageTexts::draw(painter, scene(), m_frame, Qt::AlignCenter, shownText());
}

QString PeriodCaptionItem::shownText() const
{
    // Text that fits comes back whole, longer text ends in an ellipsis. Both paint and textRect go
    // through here, so they agree on what is visible.
    return QFontMetricsF(m_font).elidedText(m_text, Qt::ElideRight, m_frame.width());
}

QRectF PeriodCaptionItem::textRect() const
{
    if (m_frame.width() < 1.0 || m_text.isEmpty())
        return {};
    return QFontMetricsF(m_font).boundingRect(m_frame, Qt::AlignCenter, shownText());
}

Period::Period(VLDocument *document) : m_document(document), m_caption(new PeriodCaptionItem)
{
}

Period::~Period()
{
    // The pointer is null when a scene has already deleted the caption, and deleting null does
    // nothing. Otherwise the item leaves its scene as it is destroyed.
    delete m_caption.data();
}

double Period::pixelsPerHour() const
{
    // The scale is a divisor, so a larger one packs the axis tighter: a bounded scale of 72 gives
    // 10 pixels per working hour, and an 8-hour day is 80 wide.
    if (!m_document || !m_document->projectSettings())
        return 720.0 / double(ProjectSettings::kDefaultHorizontalScale);
    return 720.0 / double(DrawingNetForProject::boundedScale(m_document->projectSettings()->horizontalScale()));
}

QString Period::captionText(quint64 timeMode, Date startDate, Date endDate)
{
    const ShortNames &names = shortNames(DateLib::locale());
    const QDate first = ZoneOffsets::localDate(startDate);
    const QDate last = ZoneOffsets::localDate(endDate);
    const auto month = [&names](const QDate &date) { return names.months[date.month() - 1]; };
    switch (timeMode) {
    case kTimeModeDay:
        // For Monday, 4 March this gives "Mon Mar 4" with English names; the week from that day
        // gives "4 Mar - 10 Mar".
        return QStringLiteral("%1 %2 %3").arg(names.days[first.dayOfWeek() - 1], month(first)).arg(first.day());
    case kTimeModeWeek:
        return QStringLiteral("%1 %2 - %3 %4").arg(first.day()).arg(month(first)).arg(last.day()).arg(month(last));
    case kTimeModeMonth:
        return QStringLiteral("%1 %2").arg(month(first)).arg(first.year());
    case kTimeModeYear:
        return QString::number(first.year());
    default:
        return QStringLiteral(" ");
    }
}

void Period::setStart(Date start, Date end, Period *prePeriod)
{
    m_prePeriod = prePeriod;
    const ProjectSettings *settings = m_document ? m_document->projectSettings() : nullptr;
    const quint64 mode = settings ? settings->timeMode() : kTimeModeDay;
    m_startDate = start;
    // One second less puts the end on the period's own last day: a week up to Monday the 11th at
    // midnight ends on Sunday the 10th, which is the date the caption shows.
    m_endDate = end.addingTimeInterval(-1.0);
    m_nextStartDate = end;

    const std::shared_ptr<WorkHoursCache> cache = settings ? settings->dateHoursDictionary() : nullptr;
    const bool cached = cache && cache->covers(start, end);
    // A year counts its exact hours only if cached days start at both of its ends. A year that
    // stops exactly where the cache stops therefore takes the nominal hours, although covers()
    // holds. Testing `cached` first also keeps a null cache from being dereferenced.
    if (mode == kTimeModeYear && !(cached && cache->hasDayStartingAt(start) && cache->hasDayStartingAt(end))) {
        m_widthInWorkHours = DrawingNetForProject::nominalUnitHours(kTimeModeYear, settings);
    } else if (cached) {
        m_widthInWorkHours = cache->hoursBetween(start, end);
    } else if (settings && settings->calendar()) {
        // Days missing from the cache are measured on the calendar itself, never on a default week.
        m_widthInWorkHours = settings->calendar()->workHoursForTimePeriodWithStart(start, end);
    } else {
        // With neither cache nor calendar the period has no width, and the caption's paint then
        // draws nothing.
        m_widthInWorkHours = 0.0;
    }
    // The previous end is read once: if that period changes later, this one stays put until it is
    // started again or given a new distance. A previous period at 40 hours with 40 inside puts
    // this one at 80, which is X = 800 at 10 pixels per hour.
    m_distance = prePeriod ? prePeriod->endInWorkHours() : 0.0;
    const double p = pixelsPerHour();
    // Computed from hours in double and narrowed once, not added to the previous X, so rounding
    // doesn't pile up along the axis.
    X = float(m_distance * p);
    widthOfPeriodInPixels = float(m_widthInWorkHours * p);
    if (m_caption)
        m_caption->setText(captionText(mode, m_startDate, m_endDate));
    if (m_caption)
        m_caption->setVisible(true);
    setLabelWithXCoordinateOfPeriod(X, widthOfPeriodInPixels);
}

void Period::reDraw()
{
    // Uses the stored hours, so a distance set from outside reaches X only in a redraw, while
    // changed working times need setStart.
    const double p = pixelsPerHour();
    X = float(m_distance * p);
    widthOfPeriodInPixels = float(m_widthInWorkHours * p);
    setLabelWithXCoordinateOfPeriod(X, widthOfPeriodInPixels);
    if (m_caption)
        m_caption->setVisible(true);
}

void Period::reDrawWithRect(const QRectF &rect)
{
    const double p = pixelsPerHour();
    X = float(m_distance * p);
    widthOfPeriodInPixels = float(m_widthInWorkHours * p);
    // Only the start counts: for a rectangle from 1000 to 1800, X may lie from 488 to 2312.
    const bool near = rect.left() - 512.0 <= X && X <= rect.left() + rect.width() + 512.0;
    // A caption out of range keeps its old frame, which spares the scene a geometry change; X and
    // the width are up to date either way.
    if (near)
        setLabelWithXCoordinateOfPeriod(X, widthOfPeriodInPixels);
    setHidden(!near);
}

void Period::setHidden(bool hidden)
{
    if (m_caption)
        m_caption->setVisible(!hidden);
}

void Period::setLabelWithXCoordinateOfPeriod(float x, float width)
{
    // A document must have its data container by now, as it is used unchecked. Without a document
    // a default font at 12 points is measured.
    QFont measuring = m_document ? m_document->dataContainer()->fontForTimeBoundsLabel : QFont();
    if (!m_document)
        measuring.setPointSizeF(12.0);
    const double height = captionLineHeight(measuring);
    // Centred on y = 17, the middle of the 34-point header: a height of 16 runs from 9 to 25.
    if (m_caption)
        m_caption->setFrame(QRectF(x, 17.0 - height / 2.0, width, height));
}
