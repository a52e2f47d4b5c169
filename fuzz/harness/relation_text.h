#pragma once

#include "document/VLDocument.h"
#include "model/Project.h"
#include "model/Relation.h"
#include "model/TQRelationFormatter.h"
#include "model/TaskProtocol.h"

#include <QByteArrayView>
#include <QList>
#include <QString>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace fuzzharness {

// Relation text typed into a task's prerequisites column. Whatever is read is a relation the model
// knows; the items naming a task of the project become relations to one more task, and the printed
// column of that task must read back to exactly those relations.
inline QString relation_text(QByteArrayView data)
{
    // One document for the whole run: making one lays out its working-time lines, which costs far
    // more than the text. Each input leaves no relation behind.
    static const std::unique_ptr<VLDocument> document = VLDocument::initWithType(VLDocument::nativeTypeName());
    Project *project = document ? document->project() : nullptr;
    if (!project)
        return QStringLiteral("no document");
    constexpr int kTasks = 5;
    static qint64 target = -1;
    if (target < 0) {
        for (int i = 0; i < kTasks; ++i)
            project->addNewTask(kTaskKind, -1);
        target = project->addNewTask(kTaskKind, -1);
    }
    TaskProtocolMTG *targetTask = project->taskFromID(target);
    if (!targetTask)
        return QStringLiteral("no task to relate to");
    struct Cleanup
    {
        Project *project;
        ~Cleanup()
        {
            std::vector<qint64> ids;
            for (const auto &[id, relation] : project->allRelations())
                ids.push_back(id);
            for (qint64 id : ids)
                project->removeRelation(id);
        }
    } cleanup{project};

    const QString text = QString::fromUtf8(data);
    const QList<TQRelationSpan> typed = TQRelationFormatter::relationsFromString(text, document.get());
    for (const TQRelationSpan &span : typed) {
        if (span.number() < 0 || span.type() > 3 || !std::isfinite(span.timeBuffer()))
            return QStringLiteral("an item read as a relation the model cannot hold");
        if (span.number() == target || !project->taskFromID(span.number()))
            continue;
        if (!Relation::createDefaultFrom(span.number(), target, span.type(), span.timeBuffer(), document.get()))
            return QStringLiteral("a relation between two plain tasks was refused");
    }

    const QString written = TQRelationFormatter::prerequisitesStringWithTask(targetTask);
    const QList<TQRelationSpan> read = TQRelationFormatter::relationsFromString(written, document.get());
    QList<Relation *> relations = targetTask->toMeRelationsObjectsArray();
    std::stable_sort(relations.begin(), relations.end(),
                     [](const Relation *a, const Relation *b) { return a->from() < b->from(); });
    if (read.size() != relations.size())
        return QStringLiteral("“%1” reads back as %2 relations, not %3").arg(written).arg(read.size()).arg(relations.size());
    for (qsizetype i = 0; i < read.size(); ++i) {
        const Relation *relation = relations[i];
        // Lags are shown in whole seconds rounded to three decimals of the smallest shown unit (hours
        // by default), in single precision.
        const double lag = relation->connectionTimeBuffer();
        const double tolerance = 0.5 + 0.0005 * 3600.0 + std::fabs(lag) * 1e-6;
        if (read[i].number() != relation->from() || read[i].type() != relation->typeOfRelation()
            || !(std::fabs(read[i].timeBuffer() - lag) <= tolerance))
            return QStringLiteral("“%1” reads back as %2 type %3 lag %4, not %5 type %6 lag %7")
                .arg(written)
                .arg(read[i].number())
                .arg(read[i].type())
                .arg(read[i].timeBuffer())
                .arg(relation->from())
                .arg(relation->typeOfRelation())
                .arg(lag);
    }
    return {};
}

} // namespace fuzzharness
