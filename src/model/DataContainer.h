#pragma once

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

class VLDocument;
class TaskProtocolMTG;

// A date formatter of fixed date and time styles; formats in the user's locale.
class DocumentDateFormatter
{
public:
    DocumentDateFormatter(QLocale::FormatType dateStyle, QLocale::FormatType timeStyle, bool showDate, bool showTime)
        : m_dateStyle(dateStyle), m_timeStyle(timeStyle), m_showDate(showDate), m_showTime(showTime)
    {
    }
    bool showsDate() const { return m_showDate; }
    bool showsTime() const { return m_showTime; }
    QLocale::FormatType dateStyle() const { return m_dateStyle; }
    QLocale::FormatType timeStyle() const { return m_timeStyle; }
    QString format() const { return m_format; }
    void setFormat(const QString &value) { m_format = value; }

private:
    QLocale::FormatType m_dateStyle;
    QLocale::FormatType m_timeStyle;
    bool m_showDate;
    bool m_showTime;
    QString m_format;
};

// Per-document store of what many views of one document share: row images and fonts, date formatters
// made on first use, the work-hours cache slot and the cut, copy and block-move buffers.
class DataContainer
{
public:
    explicit DataContainer(VLDocument *document);

    VLDocument *document() const { return m_document; }

    QColor enabledTextColor(const TaskProtocolMTG *task) const;
    QColor notEnabledTextColor(const TaskProtocolMTG *task) const;
    QFont fontForTaskInfoLables(const TaskProtocolMTG *task) const;
    QFont fontForTaskPrefixInfoLable(const TaskProtocolMTG *task) const { return fontForTaskInfoLables(task); }
    // Null while the colour theme is 2 or above.
    QImage arrowToLeftImage() const;
    QImage arrowToRightImage() const;
    void setColorTheme(int theme) { m_colorTheme = theme; }
    void setTimeOfDay(bool value) { m_timeOfDay = value; }

    DocumentDateFormatter *dateFormatterShortShortStyle();
    DocumentDateFormatter *dateFormatterMediumShortStyle();
    DocumentDateFormatter *dateFormatterShortNoStyle();
    DocumentDateFormatter *dateFormatterNoStyleShortStyle();
    DocumentDateFormatter *dateFormatter();
    DocumentDateFormatter *projecDateFormatter();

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
    QImage conglictImageForImageViewBeforeTask;
    QImage unCollapseArrowForGroupImage;
    QImage collapseArrowForGroupImage;
    QImage fiddlestickImage;
    QImage directoryControllerDefaultCellImage;
    QFont fontForGeneralTaskInfoView;
    QFont fontForTimeBoundsLable;
    QFont fontForResourceRowTitleLable;
    QFont fontForHeaderAndFooterInTableViewPopoverInRecourceView;
    QFont fontForTitleInCellForTableViewPopoverInRecourceView;
    QFont fontForDetailLableInCellForTableViewPopoverInRecourceView;

private:
    VLDocument *m_document;
    int m_colorTheme = 0;
    bool m_timeOfDay = false;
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
};
