#pragma once

#include "table/cells/CellSupport.h"

class ProjectSettings;

// The duration and effort columns: a duration text typed in place or a step of one display unit with
// the arrow keys. Only ordinary tasks are edited; milestones and groups show their values read-only.
class DurationEffortGantTableCell : public TextCellEditor
{
public:
    enum class Amount { Duration, Effort };
    explicit DurationEffortGantTableCell(Amount amount) : m_amount(amount) {}

    QWidget *createEditor(QWidget *parent, VLDocument *document, qint64 taskID) const override;
    void setEditorData(QWidget *editor, VLDocument *document, qint64 taskID) const override;
    Commit commit(QWidget *editor, VLDocument *document, qint64 taskID) const override;
    KeyCommand keyCommand(QWidget *editor, int key, VLDocument *document, qint64 taskID) const override;

    // Seconds of one arrow-key step: the first of hours, days and weeks the display units show, else
    // an hour.
    static double stepLength(const ProjectSettings &settings, bool effort);
    // Reads a duration text whole in the display units of the amount; false, with the reason, when it
    // cannot be read or is negative. An empty text reads as 0.
    static bool readSeconds(const ProjectSettings &settings, bool effort, const QString &text, double *seconds,
                            QString *why = nullptr);

private:
    Amount m_amount;
};
