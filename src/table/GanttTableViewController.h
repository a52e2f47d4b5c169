#pragma once

#include "document/VLDocument.h"
#include "table/OutlineViewHideableOutline.h"

#include <QObject>
#include <QPointer>

class GanttTableModel;
struct Notification;

// The Gantt table: the task outline beside the chart, one row per shown task of the editing
// organizer's tree, level with the chart's rows. It reloads on the model's announcements, mirrors the
// shared selection and starts the title edit of a new task. Made from its document, it gives its view
// to whoever places it in a window.
class GanttTableViewController : public QObject, public GanttTableInterface, public ExtendedOutlineViewDelegate
{
    Q_OBJECT

public:
    explicit GanttTableViewController(VLDocument *document = nullptr, QObject *parent = nullptr);
    ~GanttTableViewController() override;

    QWidget *view() const;
    OutlineViewHideableOutline *ganttOutlineView() const { return m_outline; }
    GanttTableModel *model() const { return m_model; }
    VLDocument *document() const { return m_document; }
    // Binds the table to a document and registers it there.
    void setDocument(VLDocument *document);
    GanttViewInterface *ganttView() const { return m_ganttView; }
    void setGanttView(GanttViewInterface *value) { m_ganttView = value; }

    // False while the table pane is collapsed or the network diagram is shown: the outline has no rows.
    bool accessReload() const;
    void setAccessReload(bool value);

    // Where the rows are scrolled to, in pixels from the first row's top; the chart's row area keeps
    // the same top so that each table row stays level with its chart row.
    int contentTop() const;

    void reloadData() override;
    void reloadOutline() { reloadData(); }
    void removeTask(qint64 taskID) override;
    void selectItems() override;

    void didMouseClickedRow(const QModelIndex &index) override;
    void didExpandItem(const QModelIndex &index) override;
    void didCollapseItem(const QModelIndex &index) override;

signals:
    void contentTopChanged(int top);

private:
    void setupOutlineView();
    void addNotifications();
    void removeNotifications();
    // Observes the document's present settings.
    void observeSettings();
    void applyRowHeight();
    void fitDateColumns();
    void reloadDataBecomeFirstResponder(const Notification &notification);
    void selectTaskWithoutChart(const Notification &notification);
    void groupExpansionChanged(const QModelIndex &index, bool expanded);

    VLDocument *m_document = nullptr;
    GanttViewInterface *m_ganttView = nullptr;
    GanttTableModel *m_model = nullptr;
    QPointer<OutlineViewHideableOutline> m_outline;
    // An undo or redo under way kept the outline's tree: its closing announcement repaints the rows
    // instead of reading the whole outline again.
    bool m_undoKeptOutline = false;
};
