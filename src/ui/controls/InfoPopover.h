#pragma once

#include <QFrame>
#include <QPointer>

// A popover: a pop-up frame that closes when the user clicks elsewhere, shown beside a rectangle of a
// view.
class InfoPopover : public QFrame
{
    Q_OBJECT
public:
    enum class Edge { MinY, MaxY };

    explicit InfoPopover(QWidget *parent = nullptr);

    // The content fills the popover; the popover takes ownership.
    void setContentWidget(QWidget *content);
    QWidget *contentWidget() const { return m_content; }
    void setContentSize(const QSize &size);

    // Shows the popover below (MaxY, flipped) or above (MinY) the rectangle of the view.
    void showRelativeToRect(const QRect &rect, QWidget *view, Edge preferredEdge = Edge::MaxY);

signals:
    void popoverWillClose();

protected:
    void hideEvent(QHideEvent *event) override;

private:
    QPointer<QWidget> m_content;
};
