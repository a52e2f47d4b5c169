#pragma once

#include "app/touchstrip/TQTouchBar.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QStringList>

class MainWindowController;
class TouchBarItem;
class TouchBarItemAssignments;
class TouchBarItemCompletion;
class TouchBarItemTaskColor;
class TouchBarCommandItem;
class TouchBarSegmentItem;

// A document window's touch strip bars and the items they share, kept in step with the selection.
// Every item exists once and whichever bar lists it shows that instance; only the inspectors button
// is made anew each time a bar asks for it. Refreshes read the manager's own window's document.
class TouchBarManager : public QObject, public TQTouchBarDelegate
{
    Q_OBJECT
public:
    explicit TouchBarManager(MainWindowController *controller, QObject *parent = nullptr);
    ~TouchBarManager() override;

    MainWindowController *windowController() const;

    // The platform's character picker, offered by bar 3; there is none here, so it yields no item.
    static const QString kCharacterPickerIdentifier;
    // The localisation key of an item's label in the customise dialog.
    static QString customizationLabelKey(const QString &identifier);

    TQTouchBar *touchBar1() const { return m_touchBar1; }
    TQTouchBar *touchBar2_1() const { return m_touchBar2_1; }
    TQTouchBar *touchBar2_2() const { return m_touchBar2_2; }
    TQTouchBar *touchBar2_3() const { return m_touchBar2_3; }
    TQTouchBar *touchBar3() const { return m_touchBar3; }
    TQTouchBar *touchBar4() const { return m_touchBar4; }
    QList<TQTouchBar *> bars() const;

    TouchBarCommandItem *touchBarItemInfo() const { return m_touchBarItemInfo; }
    TouchBarCommandItem *touchBarItemGroup() const { return m_touchBarItemGroup; }
    TouchBarCommandItem *touchBarItemMoveUp() const { return m_touchBarItemMoveUp; }
    TouchBarCommandItem *touchBarItemAddTask() const { return m_touchBarItemAddTask; }
    TouchBarCommandItem *touchBarItemReports() const { return m_touchBarItemReports; }
    TouchBarCommandItem *touchBarItemAddGroup() const { return m_touchBarItemAddGroup; }
    TouchBarSegmentItem *touchBarItemCollapse() const { return m_touchBarItemCollapse; }
    TouchBarCommandItem *touchBarItemMoveDown() const { return m_touchBarItemMoveDown; }
    TouchBarCommandItem *touchBarItemMoveLeft() const { return m_touchBarItemMoveLeft; }
    TouchBarCommandItem *touchBarItemUngroup() const { return m_touchBarItemUngroup; }
    TouchBarCommandItem *touchBarItemMoveRight() const { return m_touchBarItemMoveRight; }
    TouchBarItemAssignments *touchBarItemAssignments() const { return m_touchBarItemAssignments; }
    TouchBarItemCompletion *touchBarItemCompletion() const { return m_touchBarItemCompletion; }
    TouchBarSegmentItem *touchBarItemCollapseAll() const { return m_touchBarItemCollapseAll; }
    TouchBarCommandItem *touchBarItemSetBaseline() const { return m_touchBarItemSetBaseline; }
    TouchBarCommandItem *touchBarItemAddMilestone() const { return m_touchBarItemAddMilestone; }
    TouchBarItemTaskColor *touchBarItemTaskColor() const { return m_touchBarItemTaskColor; }

    // Each gives its bar its default and offered items and makes the manager its delegate.
    void set1();
    void set2_1();
    void set2_2();
    void set2_3();
    void set3();
    void set4();

    TouchBarItem *makeItemForIdentifier(TQTouchBar *bar, const QString &identifier) override;

    // Enables the bar's items, then sets the collapse-all segments from the groups.
    void stateTouchBar1FromTasks(const QList<qint64> &taskIDs);
    // Enable the bar's items; 0.1 s later refresh the slider and colour of the first listed task, the
    // move buttons and the collapse segments.
    void stateTouchBar2_1FromTasks(const QList<qint64> &taskIDs);
    void stateTouchBar2_2FromTasks(const QList<qint64> &taskIDs);
    void stateTouchBar2_3FromTasks(const QList<qint64> &taskIDs);
    void stateTouchBar3FromTasks(const QList<qint64> &taskIDs);
    // Enables the slider; 0.1 s later sets it from the first listed task.
    void stateTouchBar4FromTasks(const QList<qint64> &taskIDs);

    // The four move buttons from the selection.
    void moveButtonState();
    // The collapse-and-expand segments from the selected groups.
    void stateCollapseExpand();

    // The window is closing: refreshes still pending are dropped and none are scheduled any more.
    void windowWillClose();

signals:
    // A delayed refresh has run.
    void refreshed();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    enum class Refresh { Full, SliderOnly };
    void enableItems(TQTouchBar *bar);
    void setCollapseAllSegments();
    // Both collapse items from the groups, once the chart has its rows.
    void judgeCollapsesWhenChartIsThere();
    void scheduleRefresh(const QList<qint64> &taskIDs, Refresh kind);
    void refresh(const QList<qint64> &taskIDs, Refresh kind);
    TQTouchBar *makeBar(const char *identifier);
    void fill(TQTouchBar *bar, const QStringList &defaults, const QStringList &allowed);

    QPointer<MainWindowController> m_controller;
    // Parent of the pending refreshes' timers: deleting it cancels them all.
    QPointer<QObject> m_pending;
    int m_chartWaits = 0;

    TouchBarCommandItem *m_touchBarItemInfo = nullptr;
    TouchBarCommandItem *m_touchBarItemGroup = nullptr;
    TouchBarCommandItem *m_touchBarItemMoveUp = nullptr;
    TouchBarCommandItem *m_touchBarItemAddTask = nullptr;
    TouchBarCommandItem *m_touchBarItemReports = nullptr;
    TouchBarCommandItem *m_touchBarItemAddGroup = nullptr;
    TouchBarSegmentItem *m_touchBarItemCollapse = nullptr;
    TouchBarCommandItem *m_touchBarItemMoveDown = nullptr;
    TouchBarCommandItem *m_touchBarItemMoveLeft = nullptr;
    TouchBarCommandItem *m_touchBarItemUngroup = nullptr;
    TouchBarCommandItem *m_touchBarItemMoveRight = nullptr;
    TouchBarItemAssignments *m_touchBarItemAssignments = nullptr;
    TouchBarItemCompletion *m_touchBarItemCompletion = nullptr;
    TouchBarSegmentItem *m_touchBarItemCollapseAll = nullptr;
    TouchBarCommandItem *m_touchBarItemSetBaseline = nullptr;
    TouchBarCommandItem *m_touchBarItemAddMilestone = nullptr;
    TouchBarItemTaskColor *m_touchBarItemTaskColor = nullptr;

    TQTouchBar *m_touchBar1 = nullptr;
    TQTouchBar *m_touchBar2_1 = nullptr;
    TQTouchBar *m_touchBar2_2 = nullptr;
    TQTouchBar *m_touchBar2_3 = nullptr;
    TQTouchBar *m_touchBar3 = nullptr;
    TQTouchBar *m_touchBar4 = nullptr;
};
