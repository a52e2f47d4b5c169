#pragma once

#include <QList>
#include <QObject>
#include <QVariant>

#include <functional>

class Project;
class RowOrganizer;
class VLDocument;
struct Notification;

// Where a paste goes: before (0), after (1), inside (2) the target task, or at the end (3, target -1).
// Posted as the "Object" of "MoveCopyInPosition", as a map with "position" and "ID".
struct PositionObject
{
    quint64 position = 0;
    qint64 ID = 0;

    QVariant toVariant() const;
    // Positions outside 0..3 answer none.
    static bool fromVariant(const QVariant &value, PositionObject *result);
};

// Carries out the editing requests of one document while its Gantt chart is shown: add, delete,
// group, ungroup, connect, disconnect, assignments, undo, redo and paste at a position. The toolbar,
// menus, table and chart post the requests; this class changes the model through the organizer and
// the project, takes the undo step, and announces the result to the views.
//
// The chart pane owns one, made with its document and row keeper, and calls `addNotifications` when
// the chart is shown and `removeNotifications` when it is hidden.
class ChartEditingCommands : public QObject
{
    Q_OBJECT
public:
    ChartEditingCommands(VLDocument *document, RowOrganizer *rows, QObject *parent = nullptr);
    ~ChartEditingCommands() override;

    VLDocument *document() const { return m_document; }
    RowOrganizer *rowOrganizer() const { return m_rows; }
    void setRowOrganizer(RowOrganizer *rows) { m_rows = rows; }

    // What the pane serves; each may stay unset.
    struct Hooks
    {
        // The chart canvas takes the keyboard focus.
        std::function<void()> focusChart;
        // The window controller follows the selection (toolbar, touch strip, inspectors).
        std::function<void(const QList<qint64> &)> selectionRowsWasChanged;
    };
    Hooks &hooks() { return m_hooks; }

    void addNotifications();
    void removeNotifications();

    // The handlers; each ignores a request of another document or of none.
    void addTask(const Notification &notification);
    void deleteTask(const Notification &notification);
    void connectTasks(const Notification &notification);
    void disconnectTasks(const Notification &notification);
    void selectAssignments(const Notification &notification);
    void deleteAssignments(const Notification &notification);
    void clearAssignments(const Notification &notification);
    void groupTasks(const Notification &notification);
    void ungroupTasks(const Notification &notification);
    void undo(const Notification &notification);
    void redo(const Notification &notification);
    void selectionRowsWasChanged(const Notification &notification);
    // Paste at a position (ChartPaste.cpp).
    void copyOrMove(const Notification &notification);

    // The milliseconds between a paste and the selection of its last task.
    static constexpr int kReselectDelay = 300;

private:
    Project *project() const;
    void post(const QString &name, const QVariant &object = {}) const;
    void focusChart() const;
    void refreshTreeAndTable() const;
    // The pasted tasks at their place; the ids of the pasted tasks.
    QList<qint64> pasteCopies(const PositionObject &where);
    QList<qint64> pasteMoved(const PositionObject &where);
    void reselectPasted(qint64 taskID);

    VLDocument *m_document;
    RowOrganizer *m_rows;
    Hooks m_hooks;
    bool m_observing = false;
};
