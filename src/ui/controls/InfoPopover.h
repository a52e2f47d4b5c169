#pragma once

#include <QColor>
#include <QFrame>
#include <QPointer>

class PopoverV;

// A popover: a pop-up frame that closes when the user clicks elsewhere, shown beside a rectangle of a
// view, with an optional coloured background view inserted below its content the first time it shows.
class InfoPopover : public QFrame
{
    Q_OBJECT
public:
    enum class Edge { MinY, MaxY };

    explicit InfoPopover(QWidget *parent = nullptr);
    ~InfoPopover() override;

    // The content fills the popover; the popover takes ownership.
    void setContentWidget(QWidget *content);
    QWidget *contentWidget() const { return m_content; }
    void setContentSize(const QSize &size);

    // Created on first use; the popover listens for its own will-show notice from then on.
    PopoverV *backgroundView();
    bool hasBackgroundView() const { return m_background != nullptr; }
    void setBackgroundColor(const QColor &color);
    // Invalid when never set.
    QColor backgroundColor() const;

    // Shows the popover below (MaxY, flipped) or above (MinY) the rectangle of the view.
    void showRelativeToRect(const QRect &rect, QWidget *view, Edge preferredEdge = Edge::MaxY);

    // Inserts the background view into the frame once.
    void popoverWillOpen();

signals:
    void popoverWillClose();

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    QPointer<QWidget> m_content;
    PopoverV *m_background = nullptr;
    bool m_backgroundInserted = false;
};

// The name of the notice a popover posts before it shows (object: the popover's address).
inline constexpr const char *kPopoverWillShowNotification = "PopoverWillShow";
