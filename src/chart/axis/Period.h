#pragma once

#include "platform/Date.h"

#include <QFont>
#include <QGraphicsObject>
#include <QPointer>
#include <QRectF>

#include <memory>

class VLDocument;

// The caption of one period in the time-scale header: its text centred in the period's width.
class PeriodCaptionItem : public QGraphicsObject
{
    Q_OBJECT
public:
    PeriodCaptionItem();
    QString text() const { return m_text; }
    void setText(const QString &text);
    QRectF frame() const { return m_frame; }
    void setFrame(const QRectF &frame);
    QFont font() const { return m_font; }

    QRectF boundingRect() const override { return m_frame; }
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;
    // Where paint puts the text: centred in the frame, cut to its width; empty when nothing shows.
    QRectF textRect() const;

private:
    QString shownText() const;
    QString m_text;
    QRectF m_frame;
    QFont m_font;
};

// One unit of the chart's axis (a day, week, month or year holding working time): its instants, the
// working hours before it and inside it, where it lies in points, and its caption.
class Period
{
public:
    explicit Period(VLDocument *document);
    ~Period();
    Period(const Period &) = delete;
    Period &operator=(const Period &) = delete;

    // `end` is the next period's start. Computes the hours, the offset after `prePeriod`, the x, the
    // width and the caption.
    void setStart(Date start, Date end, Period *prePeriod);
    // x and width at the current pixels per working hour; the caption follows.
    void reDraw();
    // As reDraw; the caption shows only when the period starts within 512 points of the rectangle.
    void reDrawWithRect(const QRectF &rect);
    void setHidden(bool hidden);
    void setLabelWithXCoordinateOfPeriod(float x, float width);
    float getPeriodEndLineXCoordinate() const { return X + widthOfPeriodInPixels; }

    Date startDate() const { return m_startDate; }
    // The last second of the period: one second before the next period's start.
    Date endDate() const { return m_endDate; }
    // The next period's start: every instant before it, the last second's fractions included, is in here.
    Date nextStartDate() const { return m_nextStartDate; }
    double distanceFromStartOfProjectInHours() const { return m_distance; }
    void setDistanceFromStartOfProjectInHours(double hours) { m_distance = hours; }
    double widthInWorkHours() const { return m_widthInWorkHours; }
    double endInWorkHours() const { return m_distance + m_widthInWorkHours; }
    Period *prePeriod() const { return m_prePeriod; }
    void setPrePeriod(Period *period) { m_prePeriod = period; }
    VLDocument *document() const { return m_document; }
    PeriodCaptionItem *timeBoundsLabel() const { return m_caption.data(); }

    // Caption text of a time mode for a period's first and last instant.
    static QString captionText(quint64 timeMode, Date startDate, Date endDate);

    float X = 0.0f;
    float widthOfPeriodInPixels = 0.0f;

private:
    double pixelsPerHour() const;

    VLDocument *m_document = nullptr;
    Date m_startDate;
    Date m_endDate;
    Date m_nextStartDate;
    double m_distance = 0.0;
    double m_widthInWorkHours = 0.0;
    Period *m_prePeriod = nullptr;
    // Owned by the period; a header scene that goes first takes it along.
    QPointer<PeriodCaptionItem> m_caption;
};
