#pragma once

#include <QColor>
#include <QLineEdit>
#include <QScrollArea>
#include <QWidget>

// The base of most custom views: origin at the top left (as every QWidget), focusable, and an optional
// background colour that replaces what lies beneath rather than blending over it.
class FlippedView : public QWidget
{
    Q_OBJECT
public:
    explicit FlippedView(QWidget *parent = nullptr);

    // An invalid colour means no background. Setting does not repaint: callers do.
    void setVColor(const QColor &color) { m_vColor = color; }
    QColor vColor() const { return m_vColor; }

protected:
    // Subclasses that want the background call this before drawing their own content.
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_vColor;
};

// A popover's background: mouse events pass to the views behind, and it never takes focus.
class PopoverV : public FlippedView
{
    Q_OBJECT
public:
    explicit PopoverV(QWidget *parent = nullptr);
};

// A text field that never receives the mouse.
class CalendarTextField : public QLineEdit
{
    Q_OBJECT
public:
    explicit CalendarTextField(QWidget *parent = nullptr);
};

// A scroll view that hands wheel events on, so an enclosing scroll view scrolls instead.
class ScrollViewPassive : public QScrollArea
{
    Q_OBJECT
public:
    explicit ScrollViewPassive(QWidget *parent = nullptr);

protected:
    void wheelEvent(QWheelEvent *event) override;
};
