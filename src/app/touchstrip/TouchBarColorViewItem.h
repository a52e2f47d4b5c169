#pragma once

#include "ui/controls/FlippedView.h"

#include <QColor>

#include <functional>

// One swatch of the strip's colour row: a rounded patch of its colour, ringed while marked. A press
// calls the action at once; nothing waits for the release.
class TouchBarColorViewItem : public FlippedView
{
    Q_OBJECT
public:
    using ActionSelected = std::function<void(TouchBarColorViewItem *)>;

    explicit TouchBarColorViewItem(QWidget *parent = nullptr);

    bool selected() const { return m_selected; }
    void setSelected(bool selected);
    qsizetype index() const { return m_index; }
    void setIndex(qsizetype index) { m_index = index; }
    QColor color() const { return m_color; }
    void setColor(const QColor &color);
    void setActionSelected(ActionSelected action) { m_actionSelected = std::move(action); }

    QSize sizeHint() const override { return QSize(65, 38); }

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    bool m_selected = false;
    qsizetype m_index = 0;
    QColor m_color;
    ActionSelected m_actionSelected;
};
