#pragma once

#include "model/ProjectHost.h"
#include <QColor>
#include <QFont>
#include <QHash>
#include <QImage>
#include <QList>
#include <QLocale>
#include <QMutex>
#include <QSet>
#include <QString>
#include <QVariant>

#include <memory>

#include "platform/Date.h"

class ProjectHost;
class VLDocument;
class TaskProtocolMTG;

// A date formatter of fixed date and time styles; formats in the calendar's locale and time zone.
class DocumentDateFormatter
{
public:
    // The platform's styles: none, short, medium (a time with its seconds, "09:30:00").
    enum class Style { None, Short, Medium };

    DocumentDateFormatter(Style dateStyle, Style timeStyle) : m_dateStyle(dateStyle), m_timeStyle(timeStyle) {}
    Style dateStyle() const { return m_dateStyle; }
    Style timeStyle() const { return m_timeStyle; }
    bool showsDate() const { return m_dateStyle != Style::None; }
    bool showsTime() const { return m_timeStyle != Style::None; }
    // A fixed pattern set by a caller (QDateTime's format letters) takes the place of the styles.
    QString format() const { return m_format; }
    void setFormat(const QString &value) { m_format = value; }

    // The pattern the styles or the fixed format give; empty for neither.
    QString pattern() const;
    QString stringFromDate(Date date) const;

private:
    Style m_dateStyle;
    Style m_timeStyle;
    QString m_format;
    // The styles' pattern for the locale it was made in: views format thousands of dates at once.
    mutable QString m_patternLocale;
    mutable QString m_stylePattern;
};

// Per-document store of what many views of one document share: row images and fonts, date formatters
// made on first use, the work-hours cache slot and the cut, copy and block-move buffers.
class DataContainer
{
public:
    explicit DataContainer(ProjectHost *document);

    // The document, handed on to what reports to it; the plan itself asks its host.
    VLDocument *document() const { return m_hostDocument; }
    ProjectHost *host() const { return m_document; }

    QColor enabledTextColor(const TaskProtocolMTG *task) const;
    QColor notEnabledTextColor(const TaskProtocolMTG *task) const;
    QFont fontForTaskInfoLabels(const TaskProtocolMTG *task) const;
    QFont fontForTaskPrefixInfoLabel(const TaskProtocolMTG *task) const { return fontForTaskInfoLabels(task); }
    // Null while the settings' colour theme is 2 or above.
    QImage arrowToLeftImage() const;
    QImage arrowToRightImage() const;

    DocumentDateFormatter *dateFormatterShortShortStyle();
    DocumentDateFormatter *dateFormatterMediumShortStyle();
    DocumentDateFormatter *dateFormatterShortNoStyle();
    DocumentDateFormatter *dateFormatterNoStyleShortStyle();
    DocumentDateFormatter *dateFormatter();
    // Dates with times of day when the settings show them, dates alone otherwise.
    DocumentDateFormatter *projectDateFormatter();

    QHash<QString, QVariant> dateHoursDictionary() const;
    void setDateHoursDictionary(const QHash<QString, QVariant> &value);
    QSet<qint64> tasksIDsForMove() const;
    void setTasksIDsForMove(const QSet<qint64> &value);
    QList<QList<qint64>> blocksMoveTaskIDs() const;
    void setBlocksMoveTaskIDs(const QList<QList<qint64>> &value);
    QList<qint64> tasksIDsForCopy() const { return m_tasksIDsForCopy; }
    // Stores the list and puts the titles, in outline order, on the clipboard as plain text.
    void setTasksIDsForCopy(const QList<qint64> &value);
    // The clipboard text the copy buffer writes; empty when nothing is written.
    QString copyTextForTaskIDs(const QList<qint64> &value) const;

    QImage noteImageForImageViewBeforeTask;
    QImage conflictImageForImageViewBeforeTask;
    QImage unCollapseArrowForGroupImage;
    QImage collapseArrowForGroupImage;
    QImage fiddlestickImage;
    QImage directoryControllerDefaultCellImage;
    // The group mark to draw in the appearance in force: the picture above on light rows, the same
    // shape in a light grey on dark ones, where the dark triangle would all but vanish.
    const QImage &groupArrowImage(bool collapsed) const;
    QFont fontForGeneralTaskInfoView;
    QFont fontForTimeBoundsLabel;
    QFont fontForResourceRowTitleLabel;
    QFont fontForHeaderAndFooterInTableViewPopoverInResourceView;
    QFont fontForTitleInCellForTableViewPopoverInResourceView;
    QFont fontForDetailLabelInCellForTableViewPopoverInResourceView;

private:
    quint64 colorTheme() const;
    bool timeOfDay() const;

    ProjectHost *m_document;
    VLDocument *m_hostDocument = nullptr;
    std::unique_ptr<DocumentDateFormatter> m_shortShort;
    std::unique_ptr<DocumentDateFormatter> m_mediumShort;
    std::unique_ptr<DocumentDateFormatter> m_shortNo;
    std::unique_ptr<DocumentDateFormatter> m_noShort;
    std::unique_ptr<DocumentDateFormatter> m_plain;
    mutable QMutex m_lock;
    QHash<QString, QVariant> m_dateHoursDictionary;
    QSet<qint64> m_tasksIDsForMove;
    QList<QList<qint64>> m_blocksMoveTaskIDs;
    QList<qint64> m_tasksIDsForCopy;
    struct LightMark
    {
        qint64 sourceKey = 0;
        QImage image;
    };
    // Expanded, collapsed; made again when the picture they come from is replaced.
    mutable LightMark m_lightGroupMarks[2];
};
