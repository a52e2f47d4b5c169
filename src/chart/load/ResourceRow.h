#pragma once

#include "model/TMTimePeriod.h"

#include <QColor>
#include <QFrame>
#include <QGraphicsObject>
#include <QGraphicsSimpleTextItem>
#include <QList>
#include <QPointer>

#include <optional>

class ChartAxis;
class RSRow;
class RSRowsOrganizer;
class ResourceProtocolGSME;
class VLDocument;

class QLabel;
class QTableWidget;

// What a load bar's click shows: how much of the resource the piece uses against what it offers, the
// piece's dates, and its tasks with each task's units; a click on a task's row scrolls the chart to
// it, and "Hide Resource Load" takes the resource's row out of the load view. It holds the resource by
// identifier and closes when its row goes; it deletes itself when it closes.
class ResourceAssignmentInfoController : public QFrame
{
    Q_OBJECT
public:
    static constexpr int kRowHeight = 46;
    static constexpr int kVisibleRows = 3;

    // `row` is the resource's row in the load view; the popover closes when that row is destroyed.
    ResourceAssignmentInfoController(VLDocument *document, RSRow *row, const TMTimePeriod &period,
                                     QWidget *parent = nullptr);

    VLDocument *document() const { return m_document; }
    qint64 resourceID() const { return m_resourceID; }
    const QList<qint64> &sortedTaskIDs() const { return m_sortedTaskIDs; }

    QLabel *textFieldTitle() const { return m_textFieldTitle; }
    QLabel *textFieldDetail() const { return m_textFieldDetail; }
    QLabel *textFieldDescription() const { return m_textFieldDescription; }
    QTableWidget *tblView() const { return m_tblView; }
    QWidget *viewHideResource() const { return m_viewHideResource; }

    // The texts the popover shows, for tests and the gallery: title, description, dates, then one
    // line per task ("title: units").
    QStringList lines() const;

    QString descriptionValue() const;
    QString detailValue() const;
    // The units text of one task's assignment of the resource; empty for a resource of another kind.
    QString infoStringForResource(qint64 resourceID, qint64 taskID) const;
    void hideResourceLoad();
    void tableViewDidClickedRow(int row);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    const ResourceProtocolGSME *resource() const;

    VLDocument *m_document;
    QPointer<RSRowsOrganizer> m_rowsOrganizer;
    qint64 m_resourceID = -1;
    TMTimePeriod m_period;
    QList<qint64> m_sortedTaskIDs;
    QLabel *m_textFieldTitle = nullptr;
    QLabel *m_textFieldDetail = nullptr;
    QLabel *m_textFieldDescription = nullptr;
    QTableWidget *m_tblView = nullptr;
    QWidget *m_viewHideResource = nullptr;
    QLabel *m_textFieldHideResource = nullptr;
};

// One load bar: a piece of the resource's load on the chart's working-time axis, as high as its
// units against the resource's largest sum, in the overload colour above the resource's units.
class ResourcePeriodView : public QGraphicsObject
{
    Q_OBJECT
public:
    explicit ResourcePeriodView(RSRow *parentRow);

    RSRow *parentRow() const { return m_parentRow; }
    const std::optional<TMTimePeriod> &timePeriod() const { return m_timePeriod; }
    void setTimePeriod(std::optional<TMTimePeriod> period) { m_timePeriod = std::move(period); }
    QColor periodColor() const { return m_periodColor; }
    QRectF frame() const { return QRectF(pos(), m_size); }
    // Where the popover is shown from; none keeps the popover from showing.
    QWidget *viewController() const { return m_viewController; }
    void setViewController(QWidget *view) { m_viewController = view; }
    ResourceAssignmentInfoController *resourceAssignmentInfoController() const { return m_info; }

    // Places the bar from its piece and chooses its colour.
    void formFrameToPeriod();
    // Shows the popover at the point of the view; an open one is only dropped.
    void setPopoverFromPoint(QPoint point, QWidget *view);

    QRectF boundingRect() const override { return QRectF(QPointF(), m_size); }
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

protected:
    void mousePressEvent(QGraphicsSceneMouseEvent *event) override;

private:
    RSRow *m_parentRow;
    std::optional<TMTimePeriod> m_timePeriod;
    QColor m_periodColor;
    QSizeF m_size;
    QPointer<QWidget> m_viewController;
    QPointer<ResourceAssignmentInfoController> m_info;
};

// One 35-point row of the load view: the resource's name, kept 20 points from the visible left edge,
// above one bar per load piece.
class RSRow : public QGraphicsObject
{
    Q_OBJECT
public:
    static constexpr double kHeight = 35.0;
    static constexpr double MARGIN_FROM_SIDE = 20.0;

    explicit RSRow(RSRowsOrganizer *keeper);
    ~RSRow() override;

    RSRowsOrganizer *rowsOrganizer() const { return m_keeper; }
    qint64 resourceID() const { return m_resourceID; }
    void setResourceID(qint64 id) { m_resourceID = id; }
    ResourceProtocolGSME *resource() const;
    QGraphicsSimpleTextItem *titleResourceLabel() const { return m_label; }
    const QList<ResourcePeriodView *> &periodViewArray() const { return m_bars; }
    QRectF frame() const { return QRectF(pos(), QSizeF(m_width, kHeight)); }
    void setFrame(const QRectF &frame);

    VLDocument *document() const;
    const ChartAxis *axis() const;

    // Name, label place and one new bar per load piece.
    void elementsBuilding();
    // The bars follow the current pieces, reusing the bar items; the name stays.
    void elementsRefresh();
    // Every bar re-places itself (after a zoom).
    void frameReDrawing();
    // The name 20 points right of the visible left edge.
    void setLabelPosition();

    QRectF boundingRect() const override { return QRectF(0.0, 0.0, m_width, kHeight); }
    void paint(QPainter *, const QStyleOptionGraphicsItem *, QWidget *) override {}

private:
    void clearBars();
    ResourcePeriodView *makeBar();

    RSRowsOrganizer *m_keeper;
    qint64 m_resourceID = -1;
    double m_width = 0.0;
    QGraphicsSimpleTextItem *m_label = nullptr;
    QList<ResourcePeriodView *> m_bars;
};
