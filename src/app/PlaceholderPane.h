#pragma once

#include <QString>
#include <QWidget>

// An empty pane that holds the place of a view built in a later step (an inspector, the outline, the
// chart, the network diagram). It draws nothing but its background, so a window stays usable.
class PlaceholderPane : public QWidget
{
    Q_OBJECT
public:
    explicit PlaceholderPane(const QString &name, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
};

// The place of an inspector in the tab bar: it lets the panel's background show. The task
// inspector's pane keeps the task it is told to show, as the inspector will: the window controller
// switches tabs by it.
class InspectorPane : public PlaceholderPane
{
    Q_OBJECT
public:
    using PlaceholderPane::PlaceholderPane;

    // The task shown, -1 for none (also before the first).
    qint64 taskID() const { return m_taskID; }
    void setTaskID(qint64 taskID) { m_taskID = taskID; }

protected:
    void paintEvent(QPaintEvent *) override {}

private:
    qint64 m_taskID = -1;
};
