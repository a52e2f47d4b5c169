#pragma once

#include "platform/Date.h"
#include "table/TableCellEditor.h"

#include <QString>

#include <utility>

class TaskProtocolMTG;
class TFDatePicker;

// The start-date and end-date columns: a date picker whose dates are placed by the model, one undo
// step each: a stepped or picked date at once, a typed one when the edit ends. The planning direction decides which of the two can be set; a group's
// dates follow its children.
class DateGanttTableCell : public TableCellEditor
{
public:
    enum class Edge { Start, End };
    explicit DateGanttTableCell(Edge edge) : m_edge(edge) {}

    QWidget *createEditor(QWidget *parent, VLDocument *document, qint64 taskID) const override;
    void setEditorData(QWidget *editor, VLDocument *document, qint64 taskID) const override;
    // Places a typed date, or says why it was refused.
    Commit commit(QWidget *editor, VLDocument *document, qint64 taskID) const override;
    // The calendar button at the field's end.
    int editorExtraWidth() const override;

    // The dates a task can be placed on: some years either side of the project, where the working
    // time is found quickly.
    static constexpr int kPlaceableYears = 10;
    static std::pair<Date, Date> placeableRange(VLDocument *document);
    // What to tell when the model put a typed date of the task elsewhere (before the project's start,
    // a day off, a relation or group bound): empty when it holds the typed day (or, with `withTime`,
    // the typed instant).
    static QString placedElsewhere(VLDocument *document, TaskProtocolMTG *task, Date typed, Date placed, bool start,
                                   bool withTime);

    // Whether the row's date of this edge can be set under the project's planning direction.
    bool editable(VLDocument *document, qint64 taskID) const;

private:
    Edge m_edge;
};
