#pragma once

#include "editing/SelectionFacts.h"

#include <QList>
#include <QObject>
#include <QPoint>

class MainWindowController;
class Project;
class QAction;
class QMenu;
class QMenuBar;
class RowOrganizer;
class VLDocument;

// The window's commands: one action per command of the application, Edit, Editor, Project, View,
// Inspectors and Window menus, shared with the toolbar and the context menu. The actions are the only
// holders of their shortcuts; the Edit commands go to the focused view (chart, outline or network
// diagram). Enabled states and check marks are read from facts computed once per change of the
// selection or the plan, so a menu opens without walking the project.
class WindowCommands : public QObject
{
    Q_OBJECT
public:
    // Ends the edit of the window's focused text field, if any, so that it lands before a command:
    // every command of the window's menus, toolbar, touch strip and keys asks this first.
    void commitFieldEdit();
    enum Command {
        // Edit
        Undo, Redo, Cut, Copy, Paste, Delete, SelectAll, DeselectAll,
        // Editor
        AddTask, AddMilestone, AddGroup, MoveUp, MoveDown, MoveLeft, MoveRight, Group, Ungroup, ConnectSS,
        ConnectSF, ConnectFS, ConnectFF, Disconnect, CollapseAll, ExpandAll, Collapse, Expand, ClearAssignments,
        // Project
        SetBaseline, DeleteBaseline, WorkHours, Calendar, Forward, Backward, Exact, Hourly, Daily,
        // View
        ShowToolbar, CustomizeToolbar, ShowTouchBar, CustomizeTouchBar, EnterFullScreen, ZoomIn, ZoomOut, Gantt, Network,
        // Inspectors
        InspectorProject, InspectorView, InspectorResource, InspectorTask,
        // Window and the application menu
        Minimize, Zoom, BringAllToFront, About, HideApplication,
        // Toolbar only
        CriticalPath, Inspectors,
        CommandCount
    };

    explicit WindowCommands(MainWindowController *controller);
    ~WindowCommands() override;

    QAction *action(Command command) const { return m_actions.at(command); }

    // Adds the application menu before the File menu and the other menus after it.
    void buildMenus(QMenuBar *bar);
    QMenu *menu(const QString &key) const;

    // Something the commands depend on changed: the facts are read again once, before the next
    // menu, shortcut or toolbar look, and the actions follow.
    void invalidate();
    // Only values changed (a re-dating pass): the outline, the selection and its kinds are as they
    // were, and only the completion the facts hold is read again.
    void invalidateValues();
    // The selection was announced: the facts are read again unless they were read for this very
    // selection and nothing changed since (a press on a bar that is selected already).
    void selectionAnnounced(const QList<qint64> &selection);
    // Brings every action's state up to date (reads the facts again only when they are stale).
    void validate();
    // The cheap states that change without any announcement (the undo lists after a drag).
    void refreshUndoState();
    const SelectionFacts &facts();
    // The facts the actions' states were taken from last, as they are.
    const SelectionFacts &appliedFacts() const { return m_facts; }
    int factComputations() const { return m_computations; }

    // What the Editor's Assigned Resource submenu shows, rebuilt before it opens.
    void rebuildAssignmentsMenu(QMenu *menu);
    // The Edit command the focused view carries out.
    void runEdit(Command command);
    // Collapses or expands the selected groups, as the Editor menu's Collapse and Expand do.
    void collapseSelections(bool collapse);

    VLDocument *document() const;
    RowOrganizer *rowOrganizer() const;

signals:
    // The actions took their states from the facts read last.
    void statesApplied();

private:
    // Other: the focus sits in the window outside the views (an inspector, the strip), where the
    // selection's commands would act on rows the person is not looking at.
    enum class View { Chart, Outline, Diagram, Other };
    View focusedView() const;
    bool editEnabled(Command command) const;
    // Cut, copy, paste, delete and selection that a focused text field does on its own text.
    bool actsOnFocusedField(Command command) const;
    void run(Command command);
    void tellOutlineEditNotes(Project *project);
    void post(const QString &name, const QVariant &object = QVariant()) const;
    void buildApplicationMenu(QMenuBar *bar);
    void buildEditMenu(QMenuBar *bar);
    void buildViewMenu(QMenuBar *bar);
    void buildProjectMenu(QMenuBar *bar);
    void buildEditorMenu(QMenuBar *bar);
    void buildInspectorsMenu(QMenuBar *bar);
    void buildWindowMenu(QMenuBar *bar);
    QMenu *addMenu(QMenuBar *bar, const char *title);
    void showInspector(int tab);
    void zoom(bool in);
    void applyStates();

    MainWindowController *m_controller;
    QList<QAction *> m_actions;
    QList<QMenu *> m_menus;
    SelectionFacts m_facts;
    QList<qint64> m_factsSelection; // the selection m_facts were read for
    bool m_collapseAllOpen = false;
    bool m_collapseAllClosed = false;
    bool m_collapseSelectionOpen = false;
    bool m_collapseSelectionClosed = false;
    bool m_dirty = true;
    bool m_valuesDirty = false;
    bool m_scheduled = false;
    int m_computations = 0;
};
