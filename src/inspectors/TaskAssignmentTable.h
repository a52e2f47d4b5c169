#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>

#include "inspectors/AssignmentSettingsPopover.h"

class QLabel;
class QToolButton;
class QVBoxLayout;
class TaskInspectorComboBox;
class TaskInspectorController;

// One assigned resource: its title and the assignment text, and a delete button (hidden for a group,
// whose assignments come from its children). A click on the row of an ordinary task opens the
// assignment popover.
class TaskAssignmentRow : public QWidget
{
    Q_OBJECT
public:
    TaskAssignmentRow(TaskInspectorController *inspector, qint64 resourceID, QWidget *parent);

    qint64 resourceID() const { return m_resourceID; }
    void configurationCell();
    QLabel *textLabel() const { return m_textLabel; }
    QLabel *detailLabel() const { return m_detailLabel; }
    QToolButton *buttonDelete() const { return m_buttonDelete; }

signals:
    void clicked(qint64 resourceID);

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    TaskInspectorController *m_inspector;
    qint64 m_resourceID;
    QLabel *m_textLabel;
    QLabel *m_detailLabel;
    QToolButton *m_buttonDelete;
};

// The assignments of the shown task, "No Resource" when there is none, and the combo box that assigns
// another resource.
class TaskAssignmentTable : public QWidget
{
    Q_OBJECT
public:
    explicit TaskAssignmentTable(TaskInspectorController *inspector, QWidget *parent = nullptr);

    void reload();
    void clear();
    const QList<qint64> &resourceIDs() const { return m_resourceIDs; }
    QList<TaskAssignmentRow *> rows() const { return m_rows; }
    QLabel *placeholderLabel() const { return m_placeholder; }
    TaskInspectorComboBox *comboBox() const { return m_comboBox; }
    // The popover of the last click, while it lives.
    ResourceSettingsViewController *resourceSettingsViewController() const { return m_popover; }

    // Assigns the resource to the shown task in one undo step; one already assigned changes nothing.
    void assignResource(qint64 resourceID);
    void removeResource(qint64 resourceID);
    // A click on a row: the popover of that assignment, for an ordinary task only.
    void didClickedRow(qint64 resourceID);

private:
    TaskInspectorController *m_inspector;
    QList<qint64> m_resourceIDs;
    QList<TaskAssignmentRow *> m_rows;
    QVBoxLayout *m_rowsLayout;
    QLabel *m_placeholder;
    TaskInspectorComboBox *m_comboBox;
    QPointer<ResourceSettingsViewController> m_popover;
};
