#pragma once

#include <QGraphicsItem>
#include <QList>
#include <QPainterPath>

class ArrowOrganizer;
class ConnectionOrganizer;
class Relation;
class VLDocument;

// Carries the chart's connectors: on screen as the path items of its keeper (children of its layer
// item); in print and export output it draws every connector itself from the routes they keep.
class ArrowView : public QGraphicsItem
{
public:
    explicit ArrowView(VLDocument *document = nullptr);
    VLDocument *document() const { return m_document; }
    void setDocument(VLDocument *document) { m_document = document; }
    void setKeeper(ConnectionOrganizer *keeper) { m_keeper = keeper; }
    // The item the connectors' paths hang from.
    QGraphicsItem *layer() const { return m_layer; }
    // The item a connector with these bounds hangs from under `view`: a band of the layer when
    // `view` is a layer, else `view` itself.
    static QGraphicsItem *holderFor(QGraphicsItem *view, const QRectF &bounds);
    void setFrame(const QRectF &frame);
    // Print output: the view draws the connectors, the on-screen paths are hidden meanwhile.
    void setMakingPDF(bool value);
    bool makingPDF() const { return m_makingPDF; }
    // The relations the print drawing draws, in the keeper's order.
    QList<qint64> pdfRelationIDs() const;
    // Print output: routes the connectors still waiting that reach into `area` (chart coordinates),
    // before the scene is drawn there; a null area routes all.
    void routeForPrint(const QRectF &area);

    QRectF boundingRect() const override { return m_frame; }
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

private:
    // The print paths of these relations' connectors, for those drawn.
    void addPdfArrows(const QList<qint64> &ids);
    bool printed(const Relation *relation, const ArrowOrganizer *arrow) const;

    VLDocument *m_document = nullptr;
    ConnectionOrganizer *m_keeper = nullptr;
    QGraphicsItem *m_layer = nullptr;
    QRectF m_frame;
    bool m_makingPDF = false;
    // Print output paints page by page: the connectors' paths and bounds are made once per output,
    // those still waiting for their route when a page first shows them.
    struct PdfArrow
    {
        QPainterPath path;
        QRectF bounds;
        QColor color;
        double width = 0.5;
    };
    QList<PdfArrow> m_pdfArrows;
    bool m_pdfArrowsMade = false;
};
