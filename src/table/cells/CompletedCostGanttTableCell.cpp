/*
 * Edits the completion and cost columns in place, leaving the parsing of typed numbers to
 * TypedValues. An editor is created for tasks and milestones, loaded with the model's display
 * text, and judged once in commit. There a text left as shown is skipped, an unreadable or
 * out-of-range one becomes a message with the model untouched, and an accepted one is written only
 * if it differs from the stored value. A changed completion is also passed on to the touch strip.
 */
#include "table/cells/CompletedCostGanttTableCell.h"

#include "editing/TypedValues.h"
#include "platform/DateLib.h"
#include "platform/Localized.h"
#include "model/Group.h"
#include "model/MileStone.h"
#include "model/Task.h"
#include "ui/WindowServices.h"
#include "worktime/TQTimeSpanFormatter.h"

#include <QLocale>
#include <QRegularExpression>

#include <cmath>

namespace {
constexpr double kMaxCost = 999999999.99;

// The lambda is instantiated once per concrete class, so every class passed to it must have the
// method it calls, with a result that converts to QString.
template<class Text>
QString byKind(TaskProtocolMTG *task, Text text)
{
    if (auto *t = dynamic_cast<Task *>(task))
        return text(t);
    if (auto *m = dynamic_cast<MileStone *>(task))
        return text(m);
    if (auto *g = dynamic_cast<Group *>(task))
        return text(g);
    return {};
}

} // namespace

QWidget *CompletedCostGanttTableCell::createEditor(QWidget *parent, VLDocument *document, qint64 taskID) const
{
    TaskProtocolMTG *task = CellSupport::taskOf(document, taskID);
    if (!task || task->isGroup())
        return nullptr;
    // No keystroke filter: one that drops what it dislikes turns "150" into 15 and "-10" into 10. The
    // whole text is judged when the edit ends, and the person is told what was wrong.
    return CellSupport::makeLineEditor(parent);
}

void CompletedCostGanttTableCell::setEditorData(QWidget *widget, VLDocument *document, qint64 taskID) const
{
    TaskProtocolMTG *task = CellSupport::taskOf(document, taskID);
    if (!task)
        return;
    // Both lambdas ask the model for its display text, which may be rounded or decorated; commit
    // therefore must not treat it as the exact value.
    const QString text = m_amount == Amount::Completed ? byKind(task, [](auto *t) { return t->completedStringValue(); })
                                                       : byKind(task, [](auto *t) { return t->taskCostStringValue(); });
    CellSupport::setShownText(static_cast<QLineEdit *>(widget), text);
}

// A missing task or a group ends here with an empty result and no notification, even if an editor
// is still open.
TableCellEditor::Commit CompletedCostGanttTableCell::commit(QWidget *widget, VLDocument *document, qint64 taskID) const
{
    TaskProtocolMTG *task = CellSupport::taskOf(document, taskID);
    if (!task || task->isGroup())
        return {};
    auto *editor = static_cast<QLineEdit *>(widget);
    const bool completion = m_amount == Amount::Completed;
    Commit result;
    // The shown text ("<1%", "33%", "€1 234.00") need not read back as the stored value: a text left
    // as shown changes nothing.
    if (!CellSupport::textUnchanged(editor)) {
        QString typed = editor->text().trimmed();
        const QString unchanged = TQLocalized::string(QStringLiteral("%1; nothing was changed."));
        if (completion) {
            const QString percent = DateLib::locale().percent();
            // The plain sign is tested first in both places, so the length chopped belongs to the
            // sign that was found.
            if (typed.endsWith(QLatin1Char('%')) || (!percent.isEmpty() && typed.endsWith(percent)))
                typed.chop(typed.endsWith(QLatin1Char('%')) ? 1 : percent.size());
            // An empty text, also one that held just a percent sign, counts as 0 per cent.
            const std::optional<double> read = typed.isEmpty() ? std::optional<double>(0.0) : TypedValues::readTypedNumber(typed);
            if (!read) {
                // Quotes the editor's text, because typed may have lost its percent sign by now.
                result.message = unchanged.arg(
                    TQLocalized::string(QStringLiteral("“%1” is not a percentage")).arg(editor->text().trimmed()));
            } else if (*read < 0.0 || *read > 100.0) {
                result.message = unchanged.arg(
                    TQLocalized::string(QStringLiteral("A completion lies between 0 and 100 %, not %1"))
                        .arg(editor->text().trimmed()));
            } else {
                double value = *read;
                auto *milestone = dynamic_cast<MileStone *>(task);
                // A milestone has no partial state: 0 stays 0 and anything above it, such as 0.5,
                // becomes 100.
                if (milestone)
                    value = value > 0.0 ? 100.0 : 0.0;
                // A group was turned away at the top, so what is not a milestone is taken to be a
                // Task and the cast is not checked.
                const float current = milestone ? milestone->completed() : dynamic_cast<Task *>(task)->completed();
                if (value != double(current)) {
                    milestone ? milestone->completed(float(value)) : dynamic_cast<Task *>(task)->completed(float(value));
                    result.changed = true;
                    // Receives the value after the milestone step, so typing 40 on a milestone
                    // reports 100.
                    touchstrip::completionChanged(document, value);
                }
            }
        } else {
            // A cleared cost field sets the cost to 0, whereas a typed negative amount is refused
            // below.
            const std::optional<double> read = typed.isEmpty() ? std::optional<double>(0.0) : TypedValues::readCostText(typed);
            if (!read) {
                result.message =
                    unchanged.arg(TQLocalized::string(QStringLiteral("“%1” is not an amount")).arg(typed));
            } else if (*read < 0.0) {
                // The model would hold it as 0: a sign typed by mistake must not wipe the cost.
                result.message = unchanged.arg(
                    TQLocalized::string(QStringLiteral("A cost cannot be less than 0, not %1")).arg(typed));
            } else if (*read > kMaxCost) {
                // The limits are tested before the cut, so 999999999.995 is refused, not shortened
                // to the maximum, and -0.001 is refused, not cut to zero.
                result.message = unchanged.arg(
                    TQLocalized::string(QStringLiteral("A cost can be at most 999 999 999.99, not %1")).arg(typed));
            } else {
                const double value = TypedValues::cutToHundredths(*read);
                if (value != task->taskCost()) {
                    task->taskCost(value);
                    result.changed = true;
                }
            }
        }
    }
    // Sent on every path that gets past the task check, refusals included; result.changed is what
    // tells whether the model was altered.
    CellSupport::post(completion ? QStringLiteral("GTVCompleteTask") : QStringLiteral("GTVCostTask"), taskID, document);
    return result;
}
