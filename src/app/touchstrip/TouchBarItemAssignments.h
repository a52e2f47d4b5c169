#pragma once

#include "app/touchstrip/TouchBarItem.h"

#include <QList>
#include <QPointer>

class InfoPopover;
class QScrollArea;
class TQMultiSelectSegmentView;

// The strip's assignments item: a button that opens one toggle per resource of the project; the
// resources assigned to the last selected task are on, and a toggle assigns or unassigns one.
class TouchBarItemAssignments : public TouchBarItem
{
    Q_OBJECT
public:
    // The identifier of the toggle row inside the item's pop-up.
    static inline const QString kTaskAssignmentsTouchItems = QStringLiteral("TaskAssignmentsTouchItems");

    TouchBarItemAssignments(const QString &identifier, MainWindowController *controller, QObject *parent = nullptr);
    ~TouchBarItemAssignments() override;

    // Rebuilds the toggles from the project's resources.
    void loadData();
    // Turns on exactly the toggles of the resources the last selected task holds.
    void selectedAssignments();
    // Builds the toggle row for its identifier, loaded and marked; null for any other. The caller owns it.
    QWidget *touchBarMakeItemForIdentifier(const QString &identifier);
    // A toggle was touched: its resource is assigned when it is now on, unassigned when off.
    void segmentAction(int segment);

    TQMultiSelectSegmentView *segmentController() const;
    QScrollArea *scrollView() const;
    const QList<qint64> &allAssignments() const { return m_allAssignments; }
    // The pop-up holding the row, made when the button first opens it.
    InfoPopover *popover() const;
    void showPopover();

protected:
    QWidget *makeView() override;

private:
    QPointer<TQMultiSelectSegmentView> m_segmentController;
    QPointer<QScrollArea> m_scrollView;
    QList<qint64> m_allAssignments;
    QPointer<InfoPopover> m_popover;
};
