#pragma once

#include "testsupport/TestSupport.h"
#include "scheduling/OutlineFixture.h"

#include "editing/ProjectOrganizer.h"
#include "editing/UndoRedoManager.h"
#include "model/DataContainer.h"

#include "worktime/TestPrinters.h"

#include <QStringList>

#include <functional>

namespace editingtest {

using namespace schedtest;

// A document with its organizer and undo keeper, and an outline built from a short text:
// "A,G{x,y},T" is task A, group G with children x and y, then task T, all in that row order.
class EditingTest : public OutlineTest
{
protected:
    void SetUp() override
    {
        OutlineTest::SetUp();
        organizer = document->editingOrganizer();
        undo = document->undoManager();
    }

    // Replaces the project's tasks by the outline of `text`; names are single words.
    void build(const QString &text)
    {
        testsupport::removeAllTasks(project);
        ids.clear();
        QList<qint64> parents{-1};
        QString name;
        auto flush = [&](int kind) {
            if (name.isEmpty())
                return;
            const qint64 id = project->addNewTask(kind, -1);
            project->taskFromID(id)->setTitle(name);
            if (parents.last() >= 0)
                project->taskFromID(id)->father(parents.last());
            ids.insert(name, id);
            name.clear();
        };
        for (QChar c : text) {
            if (c == QLatin1Char('{')) {
                const QString groupName = name;
                flush(kGroupKind);
                parents.append(ids.value(groupName));
            } else if (c == QLatin1Char('}')) {
                flush(name.startsWith(QLatin1Char('m')) ? kMileStoneKind : kTaskKind);
                parents.removeLast();
            } else if (c == QLatin1Char(',')) {
                flush(name.startsWith(QLatin1Char('m')) ? kMileStoneKind : kTaskKind);
            } else {
                name.append(c);
            }
        }
        flush(name.startsWith(QLatin1Char('m')) ? kMileStoneKind : kTaskKind);
        project->formWBSStrings();
        project->reloadTasks();
        organizer->refreshTreeTasks();
    }

    // Undo and redo replace the project object.
    void doUndo()
    {
        organizer->undo();
        project = document->project();
    }
    void doRedo()
    {
        organizer->redo();
        project = document->project();
    }

    qint64 id(const QString &name) const { return ids.value(name, -1); }
    QList<qint64> idsOf(const QStringList &names) const
    {
        QList<qint64> result;
        for (const QString &n : names)
            result.append(id(n));
        return result;
    }
    void select(const QStringList &names)
    {
        organizer->setSelectedTaskID(idsOf(names));
        project->generateBlocks(organizer->selectedTaskID());
    }

    // The outline as text in row order, children in braces.
    QString outline() const
    {
        QList<TaskProtocolMTG *> all = project->tasksSortedByPosition(project->projectTasks());
        std::function<QString(qint64)> describe = [&](qint64 parent) {
            QStringList parts;
            for (TaskProtocolMTG *t : all) {
                if (t->father() != parent)
                    continue;
                QString part = t->title();
                if (t->isGroup())
                    part += QLatin1Char('{') + describe(t->uniqueID()) + QLatin1Char('}');
                parts << part;
            }
            return parts.join(QLatin1Char(','));
        };
        return describe(-1);
    }

    ProjectOrganizer *organizer = nullptr;
    UndoRedoManager *undo = nullptr;
    QHash<QString, qint64> ids;
};

} // namespace editingtest
