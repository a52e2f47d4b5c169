#pragma once

#include <functional>

#include "table/OutlineEditCommands.h"

#include <QMenu>
#include <QPointer>
#include <QTimer>
#include <QTreeView>

class GanttTableDelegate;
class QLabel;
class GanttTableHeaderView;
class GanttTableModel;
class VLDocument;

// What the outline tells its controller beyond the platform's delegate.
class ExtendedOutlineViewDelegate
{
public:
    virtual ~ExtendedOutlineViewDelegate() = default;
    virtual void didMouseClickedRow(const QModelIndex &index) { (void)index; }
    virtual void didExpandItem(const QModelIndex &index) { (void)index; }
    virtual void didCollapseItem(const QModelIndex &index) { (void)index; }
};

// The task outline: a tree over the organizer's tasks whose columns the person shows, hides, moves
// and fits, remembered under "VLNSOtlineViewState". Its selection always mirrors the organizer's;
// clicks, keys and the Edit commands become the requests the chart carries out.
class OutlineViewHideableOutline : public QTreeView
{
    Q_OBJECT

public:
    static inline const QString kStateKey = QStringLiteral("VLNSOtlineViewState");

    explicit OutlineViewHideableOutline(QWidget *parent = nullptr);
    ~OutlineViewHideableOutline() override;

    // The outline's own document: every command acts on it.
    VLDocument *document() const { return m_document; }
    void setDocument(VLDocument *document);
    GanttTableModel *tableModel() const { return m_model; }
    void setTableModel(GanttTableModel *model);
    GanttTableDelegate *tableDelegate() const { return m_delegate; }
    GanttTableHeaderView *tableHeader() const { return m_header; }
    void setExtendedDelegate(ExtendedOutlineViewDelegate *value) { m_extendedDelegate = value; }
    const OutlineEditCommands &commands() const { return m_commands; }

    // --- columns ---
    // Builds the column menu and applies the stored column state when there is one.
    void createHideableColumnContextualMenu();
    void hideColumnWithIdentifiers(const QStringList &identifiers);
    bool isColumnShown(const QString &identifier) const;
    void setColumnShown(const QString &identifier, bool shown);
    // Identifiers of the shown columns from left to right.
    QStringList shownColumnIdentifiers() const;
    QMenu *columnMenu() { return &m_columnMenu; }
    void saveTableColumns() const;
    void sizeToFitColumn(int logicalIndex, bool isTitleFit);
    void sizeToFitColumn(const QString &identifier, bool isTitleFit);
    void sizeToFitAllColumn();
    // The width the column's texts (and its title, with `isTitleFit`) need in the rows shown.
    int contentWidth(int logicalIndex, bool isTitleFit) const;
    // A first start: the title column is sized to its titles once the outline has rows and a width.
    void fitTitleColumnOnFirstLayout();
    // That first fit measures every row. Held, it waits for fitPendingColumnsInPieces instead of
    // measuring all at once when the outline first shows (a window built under a progress).
    void holdPendingFit(bool held);
    // The pending first fit, measured a piece of rows at a time: `piece` is told the rows measured so
    // far of those to measure, and stops the fit when it answers false (the fit stays pending). True
    // once the fit is done, or when none waits for a width.
    bool fitPendingColumnsInPieces(const std::function<bool(qint64 done, qint64 total)> &piece);
    // Every managed column back in the outline, for printing.
    void printView();

    // --- rows ---
    void setRowHeight(int height);
    int rowHeight() const;
    // The platform's reload, then groups open except those the person collapsed, then the selection.
    void reloadData();
    void reloadExpandedStates();
    // The rows of the listed summary tasks open or close as their tasks' collapsed state says.
    void followCollapsedState(const QList<qint64> &taskIDs);
    // Selects the rows of the organizer's selected tasks, whatever was asked before.
    void applyOrganizerSelection();
    // Redisplays the existing rows from `first` to before `end`.
    void redrawGrid(int first, int end);
    bool mouseDragged() const { return m_mouseDragged; }
    // A cell's editor is open.
    bool isEditing() const { return state() == EditingState; }

    // --- keyboard ---
    // Why the last entry was refused, under its cell until the person goes on (a click, a key, a
    // scroll or the next edit); null while none is shown.
    QLabel *refusalLabel() const { return m_refusalShown ? m_refusal : nullptr; }
    void showRefusal(const QString &message);
    void hideRefusal();
    using QTreeView::edit;

    // The nearest shown task above or below, or the identifier given when there is none.
    qint64 moveUpTaskID(qint64 taskID) const;
    qint64 moveDownTaskID(qint64 taskID) const;
    void moveUpRow();
    void moveDownRow();
    // Where Up and Down start from: the last clicked task, else the last selected one.
    qint64 lastTappedTaskID() const;

    // A run of rows whose values changed is repainted where it shows (see the definition).
    void dataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight,
                     const QList<int> &roles = QList<int>()) override;

signals:
    // A right click asked for the context menu at this global position (its row is the selection).
    void contextMenuRequested(const QPoint &globalPosition);
    void commitRefused(const QString &message);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void drawRow(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void drawBranches(QPainter *painter, const QRect &rect, const QModelIndex &index) const override;
    void mousePressEvent(QMouseEvent *event) override;
    bool edit(const QModelIndex &index, EditTrigger trigger, QEvent *event) override;
    void scrollContentsBy(int dx, int dy) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void startDrag(Qt::DropActions supportedActions) override;
    void dropEvent(QDropEvent *event) override;
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex &index, const QEvent *event) const override;
    // The current row's mark spans the row: these repaint the whole row, not the one cell.
    void currentChanged(const QModelIndex &current, const QModelIndex &previous) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint) override;

private:
    class ColumnMeasure;

    void updateRowOf(const QModelIndex &index);
    void fitTitleColumnIfPending();
    bool fitIsDue() const;
    // Selects the neighbour of the last tapped row that `neighbour` names, and shows it.
    void moveSelectionTo(const std::function<qint64(qint64)> &neighbour);
    void applyColumnState(const QVariant &state);
    void menuItemPressed(QAction *action);
    void selectTasks(const QList<qint64> &ids) const;
    void tapTask(qint64 taskID, Qt::KeyboardModifiers modifiers);
    // The index shown for a task: itself, or its nearest ancestor while it sits in a collapsed group.
    QModelIndex shownIndex(qint64 taskID) const;

    VLDocument *m_document = nullptr;
    QLabel *m_refusal = nullptr;
    QTimer m_refusalTimer;
    bool m_refusalShown = false;
    bool m_titleFitPending = false;
    bool m_fitHeld = false;
    GanttTableModel *m_model = nullptr;
    GanttTableDelegate *m_delegate = nullptr;
    GanttTableHeaderView *m_header = nullptr;
    ExtendedOutlineViewDelegate *m_extendedDelegate = nullptr;
    OutlineEditCommands m_commands;
    QMenu m_columnMenu;
    bool m_mouseDragged = false;
    bool m_restoringColumns = false;
    bool m_reloading = false;
    qint64 m_lastTappedTaskID = -1;
    qint64 m_pressedTaskID = -1;
    bool m_pressKeptSelection = false;
};
