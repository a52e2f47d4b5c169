#pragma once

#include <QGraphicsItem>

// The dashed vertical line at the present instant, above the rows.
class CurrentTimeDashLineView : public QGraphicsItem
{
public:
    CurrentTimeDashLineView();
    QRectF frame() const { return m_frame; }
    void setFrame(const QRectF &frame);

    QRectF boundingRect() const override { return m_frame; }
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

private:
    QRectF m_frame;
};
