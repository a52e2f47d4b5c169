#include "table/cells/RelationGanttTableCell.h"

#include "document/VLDocument.h"
#include "model/Project.h"
#include "platform/Localized.h"
#include "model/Relation.h"
#include "model/TQRelationFormatter.h"
#include "model/TaskHelper.h"

namespace {
struct ChangedPair
{
    qint64 relationID;
    TQRelationSpan item;
};
} // namespace

QString RelationGanttTableCell::shownText(VLDocument *document, qint64 taskID) const
{
    const TaskProtocolMTG *task = CellSupport::taskOf(document, taskID);
    if (!task)
        return {};
    return m_direction == Direction::Predecessors ? TaskHelper::prerequisitesStringWithTask(task)
                                                  : TaskHelper::dependenciesStringWithTask(task);
}

QWidget *RelationGanttTableCell::createEditor(QWidget *parent, VLDocument *, qint64) const
{
    return CellSupport::makeLineEditor(parent);
}

void RelationGanttTableCell::setEditorData(QWidget *editor, VLDocument *document, qint64 taskID) const
{
    CellSupport::setShownText(static_cast<QLineEdit *>(editor), shownText(document, taskID));
}

TableCellEditor::Commit RelationGanttTableCell::commit(QWidget *widget, VLDocument *document, qint64 taskID) const
{
    auto *editor = static_cast<QLineEdit *>(widget);
    // A text left as shown changes nothing, even where a shown lag is rounded.
    if (CellSupport::textUnchanged(editor))
        return {};
    return applyText(editor->text(), document, taskID);
}

TableCellEditor::Commit RelationGanttTableCell::applyText(const QString &text, VLDocument *document, qint64 taskID) const
{
    Project *project = CellSupport::projectOf(document);
    TaskProtocolMTG *task = CellSupport::taskOf(document, taskID);
    if (!project || !task)
        return {};
    const QString unchanged = TQLocalized::string(QStringLiteral("%1; nothing was changed."));
    // Any item that does not read, or names a task that cannot be linked, stops the whole edit: applied
    // without it, the rest would remove the relations the person meant to keep.
    QList<TQRelationSpan> items;
    QString why;
    if (!TQRelationFormatter::readRelations(text, document, &items, &why))
        return {false, unchanged.arg(why)};
    const bool predecessors = m_direction == Direction::Predecessors;
    const QSet<qint64> own = predecessors ? task->toMeRelations() : task->fromMeRelations();
    QList<qint64> remaining(own.cbegin(), own.cend());
    std::sort(remaining.begin(), remaining.end());
    QList<TQRelationSpan> newItems;
    QList<ChangedPair> changed;
    for (const TQRelationSpan &item : items) {
        if (!project->taskFromID(item.number())) {
            return {false, unchanged.arg(TQLocalized::string(QStringLiteral("There is no task %1")).arg(item.number()))};
        }
        if (item.number() == taskID)
            return {false, unchanged.arg(TQLocalized::string(QStringLiteral("A task cannot be linked to itself")))};
        bool matched = false;
        for (qsizetype i = 0; i < remaining.size(); ++i) {
            // Only relations the task filter shows take part; hidden ones stay as they are.
            const Relation *relation = project->relations().value(remaining[i]);
            if (!relation)
                continue;
            const qint64 other = predecessors ? relation->from() : relation->to();
            if (other == item.number() && relation->typeOfRelation() == item.type()) {
                changed.append({remaining[i], item});
                remaining.removeAt(i);
                matched = true;
                break;
            }
        }
        if (!matched)
            newItems.append(item);
    }
    // A link the model would refuse (a loop, a group and what it holds) is found before anything
    // changes. Removing this cell's other relations never makes room for one: they all start or end
    // at this task, on the side a loop through the new link could not use.
    for (const TQRelationSpan &item : newItems) {
        const qint64 from = predecessors ? item.number() : taskID;
        const qint64 to = predecessors ? taskID : item.number();
        QString reason = Relation::refusalReasonFrom(from, to, item.type(), document);
        if (reason.endsWith(QLatin1Char('.')))
            reason.chop(1);
        if (!reason.isEmpty())
            return {false, unchanged.arg(TQLocalized::string(QStringLiteral("Not linked: %1: %2"))
                                             .arg(item.number())
                                             .arg(reason))};
    }

    // The whole edit is one undo step, whatever number of relations it touches.
    CellSupport::recordEditedTask(document, taskID);
    CellSupport::openUndoBuffer(document);
    bool anyChange = false;
    for (qint64 relationID : remaining) {
        if (Relation *relation = project->relations().value(relationID)) {
            relation->killSelf();
            anyChange = true;
        }
    }
    for (const ChangedPair &pair : changed) {
        Relation *relation = project->relationFromID(pair.relationID);
        if (!relation || relation->connectionTimeBuffer() == pair.item.timeBuffer())
            continue;
        relation->setConnectionTimeBufferWithNumber(pair.item.timeBuffer());
        anyChange = true;
        CellSupport::post(QStringLiteral("ChangeRelation"), pair.relationID, document);
        CellSupport::post(QStringLiteral("TTConnectBuffer"), pair.relationID, document);
    }
    QStringList refused;
    const QString refusedLine = TQLocalized::string(QStringLiteral("%1: %2"));
    for (const TQRelationSpan &item : newItems) {
        const qint64 from = predecessors ? item.number() : taskID;
        const qint64 to = predecessors ? taskID : item.number();
        const qint64 relationsBefore = project->relations().size();
        const Relation *relation = Relation::createDefaultFrom(from, to, item.type(), item.timeBuffer(), document);
        if (!relation)
            refused << refusedLine.arg(item.number()).arg(Relation::refusalReasonFrom(from, to, item.type(), document));
        else if (project->relations().size() != relationsBefore)
            anyChange = true;
        CellSupport::post(QStringLiteral("ChangeRelation"), relation ? relation->uniqueID() : qint64(0), document);
        CellSupport::post(QStringLiteral("TTConnectBuffer"), QVariant(), document);
    }
    CellSupport::closeUndoBuffer(document, anyChange);
    Commit result{anyChange, {}};
    if (!refused.isEmpty()) {
        result.message = TQLocalized::string(QStringLiteral("Not linked: %1")).arg(refused.join(QStringLiteral("; ")));
    }
    return result;
}
