#pragma once

#include <QHeaderView>
#include <QTimer>

// The outline's column header: flat cells with a border line along the bottom and a separator at the
// right of each; a click clears the task selection, a double click fits the column to its title and
// content, a press of half a second fits it to its content only.
class GanttTableHeaderView : public QHeaderView
{
    Q_OBJECT

public:
    static constexpr int kHeight = 34;

    explicit GanttTableHeaderView(QWidget *parent = nullptr);

    QSize sizeHint() const override;

signals:
    void clicked();
    void fitRequested(int logicalIndex, bool titleFit);

protected:
    void paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    // The column under x, or -1 on a resize handle or away from the columns.
    int sectionForGesture(int x) const;

    QTimer m_longPress;
    int m_pressedSection = -1;
};
