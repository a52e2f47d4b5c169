/*
 * Supplies the views of one document with shared images, fonts, label colours and date formatters,
 * and holds the buffers for moving and copying tasks. Images and fonts are loaded in the
 * constructor; formatters and the light group marks are made when first asked for and then kept.
 * Settings are read through the host on each call, with defaults when there is no host or no
 * settings. The work-hours dictionary and the move buffers are copied in and out under one mutex,
 * while filling the copy buffer also writes task titles to the clipboard.
 */
#include "model/DataContainer.h"

#include "model/ProjectHost.h"
#include "model/Project.h"
#include "model/ProjectSettings.h"
#include "platform/DateLib.h"

#include "appearance/AppColors.h"
#include "appearance/AppFonts.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QPainter>
#include <QRegularExpression>

// The resource file lives in the core's static library: nothing else refers to it, so it is
// registered by name before the first image is loaded.
static void registerImages()
{
    // The static initialiser runs once, however many images are loaded. Q_INIT_RESOURCE must not
    // be used inside a namespace, which is why this function stands outside the one below.
    static const bool registered = [] {
        Q_INIT_RESOURCE(images);
        return true;
    }();
    (void)registered;
}

namespace {
// A name that cannot be loaded gives a null image and no error, so users of these images have to
// expect null.
QImage namedImage(const QString &name)
{
    registerImages();
    return QImage(QStringLiteral(":/images/%1").arg(name));
}

QString timePattern(DocumentDateFormatter::Style style, const QLocale &locale)
{
    if (style == DocumentDateFormatter::Style::Short)
        return locale.timeFormat(QLocale::ShortFormat);
    // Medium: hours, minutes and seconds, without the zone the long format adds.
    static const QRegularExpression zone(QStringLiteral("\\s*\\bt+\\b\\s*"));
    // Cuts the zone letters out with the blanks around them: "h:mm:ss AP t" becomes "h:mm:ss AP".
    // The single blank put in keeps neighbours apart when the zone stands in the middle, and
    // trimming removes it at either end.
    return locale.timeFormat(QLocale::LongFormat).replace(zone, QStringLiteral(" ")).trimmed();
}

} // namespace

// A fixed format wins over the styles. Otherwise the pattern is built once per locale name and
// kept; the styles have no setters, so a change of locale is all that can outdate it.
QString DocumentDateFormatter::pattern() const
{
    if (!m_format.isEmpty())
        return m_format;
    const QLocale locale = DateLib::locale();
    const QString localeName = locale.name();
    if (!m_patternLocale.isEmpty() && m_patternLocale == localeName)
        return m_stylePattern;
    QStringList parts;
    // Dates come in the short form only: the documents ask for no other.
    if (m_dateStyle != Style::None)
        parts << locale.dateFormat(QLocale::ShortFormat);
    // Date and time are joined by one blank, and a style of None adds no part, so no stray blank
    // is left over.
    if (m_timeStyle != Style::None)
        parts << timePattern(m_timeStyle, locale);
    m_patternLocale = localeName;
    m_stylePattern = parts.join(QLatin1Char(' '));
    return m_stylePattern;
}

QString DocumentDateFormatter::stringFromDate(Date date) const
{
    const QString text = pattern();
    // Neither a style nor a fixed format is set, so there is nothing to write.
    if (text.isEmpty())
        return QString();
    // The moment is moved to the calendar's time zone first, so the day and hour shown are those
    // of that zone and not of the machine.
    return DateLib::locale().toString(date.toQDateTime().toTimeZone(DateLib::timeZone()), text);
}

DataContainer::DataContainer(ProjectHost *document) : m_document(document), m_hostDocument(documentOf(document))
{
    conflictImageForImageViewBeforeTask = namedImage(QStringLiteral("stop.jpeg"));
    noteImageForImageViewBeforeTask = namedImage(QStringLiteral("icon_diagram_note"));
    // Drawn at twice the detail of the mark it makes before a bar: shown at its full pixel size it
    // was taller than a row and filled the chart's first column.
    noteImageForImageViewBeforeTask.setDevicePixelRatio(2.0);
    unCollapseArrowForGroupImage = namedImage(QStringLiteral("Group_unfolded"));
    collapseArrowForGroupImage = namedImage(QStringLiteral("Group_folded"));
    fiddlestickImage = namedImage(QStringLiteral("icon_diagram_progress"));
    directoryControllerDefaultCellImage = namedImage(QStringLiteral("image_item_empty"));
    // One font fills six separate fields, so a single field can be given another font without
    // touching the rest.
    const QFont light = AppFonts::SFProTextLight13();
    fontForGeneralTaskInfoView = light;
    fontForTimeBoundsLabel = light;
    fontForResourceRowTitleLabel = light;
    fontForHeaderAndFooterInTableViewPopoverInResourceView = light;
    fontForTitleInCellForTableViewPopoverInResourceView = light;
    fontForDetailLabelInCellForTableViewPopoverInResourceView = light;
}

// The reference points into this object: it must not outlive the container, and the image behind
// it can change when the mark is made again. A null picture is returned as it is, since there is
// nothing to recolour.
const QImage &DataContainer::groupArrowImage(bool collapsed) const
{
    const QImage &picture = collapsed ? collapseArrowForGroupImage : unCollapseArrowForGroupImage;
    if (picture.isNull() || !AppColors::isDarkAppearance())
        return picture;
    LightMark &mark = m_lightGroupMarks[collapsed ? 1 : 0];
    // The cache key changes when the picture is replaced or altered, so the light copy is renewed
    // then and reused otherwise.
    if (mark.image.isNull() || mark.sourceKey != picture.cacheKey()) {
        // The picture's shape in the grey of secondary text on dark rows: over 6:1 against them.
        QImage light = picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        QPainter painter(&light);
        // SourceIn keeps the transparency already in the image and takes only the colour from the
        // fill: clear pixels stay clear and solid ones turn grey. This is why the copy needs a
        // format with an alpha channel.
        painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        // The painter counts in device-independent units, so the rectangle does as well: at a
        // pixel ratio of 2, an image 32 pixels wide is filled over 16 units.
        painter.fillRect(QRectF(QPointF(), light.deviceIndependentSize()), QColor(200, 200, 200));
        painter.end();
        mark.image = light;
        mark.sourceKey = picture.cacheKey();
    }
    return mark.image;
}

// Named palette colours of enabled and disabled row labels.
QColor DataContainer::enabledTextColor(const TaskProtocolMTG *task) const
{
    return (task && task->isGroup() ? AppColors::GroupLabelFontColor() : AppColors::TaskLabelFontColor()).toQColor();
}

// A null task gets the colour of an ordinary task, as in enabledTextColor.
QColor DataContainer::notEnabledTextColor(const TaskProtocolMTG *task) const
{
    return (task && task->isGroup() ? AppColors::GroupLabelNotEnabledFontColor() : AppColors::TaskLabelNotEnabledFontColor()).toQColor();
}

QFont DataContainer::fontForTaskInfoLabels(const TaskProtocolMTG *task) const
{
    return task && task->isGroup() ? AppFonts::SFProTextRegular14() : AppFonts::SFProTextLight13();
}

// The fallback of 1 lies below the limit of 2 used by the arrow images, so they are shown when
// there are no settings.
quint64 DataContainer::colorTheme() const
{
    const ProjectSettings *settings = m_document ? m_document->projectSettings() : nullptr;
    return settings ? settings->colorTheme() : 1;
}

bool DataContainer::timeOfDay() const
{
    const ProjectSettings *settings = m_document ? m_document->projectSettings() : nullptr;
    return settings ? settings->timeOfDay() : true;
}

// The theme is checked and the image loaded on each call, so a change of theme shows the next time
// a view asks.
QImage DataContainer::arrowToLeftImage() const
{
    return colorTheme() < 2 ? namedImage(QStringLiteral("icon_diagram_previous")) : QImage();
}

QImage DataContainer::arrowToRightImage() const
{
    return colorTheme() < 2 ? namedImage(QStringLiteral("icon_diagram_next")) : QImage();
}

// The container owns the formatter and hands the same one to every caller, so a fixed format set
// on it shows wherever it is used. The other getters work the same way.
DocumentDateFormatter *DataContainer::dateFormatterShortShortStyle()
{
    if (!m_shortShort)
        m_shortShort = std::make_unique<DocumentDateFormatter>(DocumentDateFormatter::Style::Short, DocumentDateFormatter::Style::Short);
    return m_shortShort.get();
}

// The constructor takes the date style first, while this name gives the time style first: a short
// date with a time that has seconds.
DocumentDateFormatter *DataContainer::dateFormatterMediumShortStyle()
{
    if (!m_mediumShort)
        m_mediumShort = std::make_unique<DocumentDateFormatter>(DocumentDateFormatter::Style::Short, DocumentDateFormatter::Style::Medium);
    return m_mediumShort.get();
}

// A time without a date.
DocumentDateFormatter *DataContainer::dateFormatterShortNoStyle()
{
    if (!m_shortNo)
        m_shortNo = std::make_unique<DocumentDateFormatter>(DocumentDateFormatter::Style::None, DocumentDateFormatter::Style::Short);
    return m_shortNo.get();
}

// A date without a time.
DocumentDateFormatter *DataContainer::dateFormatterNoStyleShortStyle()
{
    if (!m_noShort)
        m_noShort = std::make_unique<DocumentDateFormatter>(DocumentDateFormatter::Style::Short, DocumentDateFormatter::Style::None);
    return m_noShort.get();
}

// With both styles None the pattern is empty, and so is the text, until a caller sets a format.
DocumentDateFormatter *DataContainer::dateFormatter()
{
    if (!m_plain)
        m_plain = std::make_unique<DocumentDateFormatter>(DocumentDateFormatter::Style::None, DocumentDateFormatter::Style::None);
    return m_plain.get();
}

// The setting is read on each call, so a pointer kept from before a change of the setting still
// writes the old style.
DocumentDateFormatter *DataContainer::projectDateFormatter()
{
    return timeOfDay() ? dateFormatterMediumShortStyle() : dateFormatterNoStyleShortStyle();
}

// The value is copied while the lock is held, so the caller's copy is not affected by a later set.
// The move buffers below follow the same rule.
QHash<QString, QVariant> DataContainer::dateHoursDictionary() const
{
    QMutexLocker locker(&m_lock);
    return m_dateHoursDictionary;
}

void DataContainer::setDateHoursDictionary(const QHash<QString, QVariant> &value)
{
    QMutexLocker locker(&m_lock);
    m_dateHoursDictionary = value;
}

QSet<qint64> DataContainer::tasksIDsForMove() const
{
    QMutexLocker locker(&m_lock);
    return m_tasksIDsForMove;
}

void DataContainer::setTasksIDsForMove(const QSet<qint64> &value)
{
    QMutexLocker locker(&m_lock);
    m_tasksIDsForMove = value;
}

QList<QList<qint64>> DataContainer::blocksMoveTaskIDs() const
{
    QMutexLocker locker(&m_lock);
    return m_blocksMoveTaskIDs;
}

void DataContainer::setBlocksMoveTaskIDs(const QList<QList<qint64>> &value)
{
    QMutexLocker locker(&m_lock);
    m_blocksMoveTaskIDs = value;
}

QString DataContainer::copyTextForTaskIDs(const QList<qint64> &value) const
{
    const Project *project = m_document ? m_document->project() : nullptr;
    if (!project)
        return QString();
    // Repeated IDs are dropped before sorting, so a task selected twice gives one line: 5, 3, 5
    // becomes 5, 3 and is then put in outline order.
    QList<qint64> unique;
    QSet<qint64> seen;
    for (qint64 id : value) {
        if (!seen.contains(id)) {
            seen.insert(id);
            unique.append(id);
        }
    }
    const QList<qint64> ordered = project->taskIDsSortedByPosition(unique);
    QString text;
    for (int i = 0; i < ordered.size(); ++i) {
        if (const TaskProtocolMTG *task = project->taskFromID(ordered[i]))
            text += task->title();
        // The line break depends on the place in the list and not on whether a task was found;
        // none follows the last entry.
        if (i + 1 < ordered.size())
            text += QLatin1Char('\n');
    }
    return text;
}

void DataContainer::setTasksIDsForCopy(const QList<qint64> &value)
{
    m_tasksIDsForCopy = value;
    const QString text = copyTextForTaskIDs(value);
    // The list is stored even when there is no text to write, and the clipboard then keeps what it
    // held.
    if (text.isEmpty())
        return;
    if (QClipboard *clipboard = QGuiApplication::clipboard()) {
        clipboard->clear();
        clipboard->setText(text);
    }
}
