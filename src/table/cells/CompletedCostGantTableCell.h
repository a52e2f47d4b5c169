#pragma once

#include "table/cells/CellSupport.h"

#include <optional>

// The completion and task-cost columns: a number typed in place and read whole when the edit ends.
// Group rows are read-only; a milestone is 0 or 100 per cent complete.
class CompletedCostGantTableCell : public TextCellEditor
{
public:
    enum class Amount { Completed, TaskCost };
    explicit CompletedCostGantTableCell(Amount amount) : m_amount(amount) {}

    QWidget *createEditor(QWidget *parent, VLDocument *document, qint64 taskID) const override;
    void setEditorData(QWidget *editor, VLDocument *document, qint64 taskID) const override;
    Commit commit(QWidget *editor, VLDocument *document, qint64 taskID) const override;

    // A typed number read whole: in the user's locale (its decimal separator and grouping), else as
    // digits with one point or comma for the decimals; a leading minus is kept. Empty when any of the
    // text does not read.
    static std::optional<double> readTypedNumber(const QString &text);
    // A cost as typed or as the currency text shows it ("€1 234.50"): the currency's sign or code
    // around the number is left aside. Empty when the rest is not a number.
    static std::optional<double> readCostText(const QString &text);
    // Cut, not rounded, to whole hundredths.
    static double cutToHundredths(double amount);

private:
    Amount m_amount;
};
