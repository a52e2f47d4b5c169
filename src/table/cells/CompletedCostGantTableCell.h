#pragma once

#include "table/cells/CellSupport.h"

#include <QValidator>

// The completion and task-cost columns: a number typed in place, filtered while typing and read when
// the edit ends. Group rows are read-only; a milestone is 0 or 100 per cent complete.
class CompletedCostGantTableCell : public TextCellEditor
{
public:
    enum class Amount { Completed, TaskCost };
    explicit CompletedCostGantTableCell(Amount amount) : m_amount(amount) {}

    QWidget *createEditor(QWidget *parent, VLDocument *document, qint64 taskID) const override;
    void setEditorData(QWidget *editor, VLDocument *document, qint64 taskID) const override;
    Commit commit(QWidget *editor, VLDocument *document, qint64 taskID) const override;

    // The typed number: the characters "0123456789.," kept, "," read as ".", the leading number.
    static double readTypedNumber(const QString &text);
    // A cost as the currency text shows it ("€1,234.50"), read in the locale's format; empty when the
    // text is not in that form.
    static std::optional<double> readCurrencyText(const QString &text);
    // Cut, not rounded, to whole hundredths.
    static double cutToHundredths(double amount);

private:
    Amount m_amount;
};

// The keystroke filter of a number field: an inserted text must begin with a digit or a point, at
// most one point in all, and the leading number within the bounds.
class NumberFieldValidator : public QValidator
{
public:
    NumberFieldValidator(double minimum, double maximum, QObject *parent);
    // The text the field starts from (the shown value), which is never judged.
    void prime(const QString &text) { m_previous = text; }
    State validate(QString &input, int &position) const override;

private:
    double m_minimum;
    double m_maximum;
    mutable QString m_previous;
};
