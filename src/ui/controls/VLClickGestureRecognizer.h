#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>

// Recognises clicks on a view: a press and a release of one of the given buttons inside it (two for a
// double click), then runs the action with the release point in the view's coordinates.
class VLClickGestureRecognizer : public QObject
{
    Q_OBJECT
public:
    using Action = std::function<void(const QPointF &location)>;

    VLClickGestureRecognizer(QWidget *view, Action action, Qt::MouseButtons buttonMask = Qt::LeftButton,
                             int numberOfClicksRequired = 1);

    QWidget *view() const { return m_view; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QPointer<QWidget> m_view;
    Action m_action;
    Qt::MouseButtons m_buttonMask;
    int m_clicks;
    bool m_pressedInside = false;
    bool m_secondPress = false;
};
