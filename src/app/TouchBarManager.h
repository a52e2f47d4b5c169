#pragma once

#include <QList>
#include <QObject>
#include <QPointer>

class MainWindowController;
class TouchBarItemAssigments;
class TouchBarItemComplition;
class TouchBarItemTaskColor;

// A document window's touch strip bars and the items they share, kept in step with the selection.
class TouchBarManager : public QObject
{
    Q_OBJECT
public:
    explicit TouchBarManager(MainWindowController *controller, QObject *parent = nullptr);
    ~TouchBarManager() override;

    MainWindowController *windowController() const;

    TouchBarItemTaskColor *touchBarItemTaskColor() const { return m_touchBarItemTaskColor; }
    TouchBarItemAssigments *touchBarItemAssigments() const { return m_touchBarItemAssigments; }
    TouchBarItemComplition *touchBarItemComplition() const { return m_touchBarItemComplition; }

    // 0.1 s later refreshes the slider and colour of the first listed task, the move buttons and the
    // collapse segments.
    void stateTouchBar3FromTasks(const QList<qint64> &taskIDs);

private:
    QPointer<MainWindowController> m_controller;
    TouchBarItemTaskColor *m_touchBarItemTaskColor = nullptr;
    TouchBarItemAssigments *m_touchBarItemAssigments = nullptr;
    TouchBarItemComplition *m_touchBarItemComplition = nullptr;
};
