#pragma once

#include "table/TableCellEditor.h"

class TFDatePicker;

// The start-date and end-date columns: a date picker whose every accepted date is placed by the model
// at once, one undo step each. The planning direction decides which of the two can be set; a group's
// dates follow its children.
class DateGantTableCell : public TableCellEditor
{
public:
    enum class Edge { Start, End };
    explicit DateGantTableCell(Edge edge) : m_edge(edge) {}

    QWidget *createEditor(QWidget *parent, VLDocument *document, qint64 taskID) const override;
    void setEditorData(QWidget *editor, VLDocument *document, qint64 taskID) const override;
    // Every date was applied when it was proposed; the end of the edit has nothing left to do.
    Commit commit(QWidget *editor, VLDocument *document, qint64 taskID) const override;

    // Whether the row's date of this edge can be set under the project's planning direction.
    bool editable(VLDocument *document, qint64 taskID) const;

private:
    Edge m_edge;
};
