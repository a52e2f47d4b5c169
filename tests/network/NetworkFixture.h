#pragma once

#include "editing/EditingFixture.h"

#include "network/NDTaskView.h"
#include "network/NetworkDiagramConnect.h"
#include "network/NetworkDiagramOrganizer.h"
#include "network/NetworkDiagramView.h"
#include "platform/NotificationCenter.h"
#include "model/Relation.h"
#include "model/Task.h"

#include <QCoreApplication>

namespace networktest {

using namespace editingtest;

// Records what is posted under some names while it lives.
class PostLog
{
public:
    explicit PostLog(const QStringList &names)
    {
        for (const QString &name : names)
            NotificationCenter::defaultCenter().addObserver(this, name, [this](const Notification &n) { posts << n.name; });
    }
    ~PostLog() { NotificationCenter::defaultCenter().removeObserver(static_cast<const void *>(this)); }
    QStringList posts;
};

// A document with an outline built from text ("A,G{x,y},T") and a diagram canvas on it, no window.
class DiagramTest : public EditingTest
{
protected:
    void SetUp() override
    {
        EditingTest::SetUp();
        canvas = std::make_unique<NetworkDiagramView>();
        diagram()->setDocument(document.get());
    }
    void TearDown() override
    {
        canvas.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EditingTest::TearDown();
    }

    NetworkDiagramOrganizer *diagram() const { return canvas->organizer(); }
    void rebuild(bool saved = false) { diagram()->drawTasksAndConnectsWithSavedSelected(saved); }
    NDTaskView *node(const QString &name) const { return diagram()->taskIDViews.value(id(name)); }

    // A relation as a stored file may hold it: not checked for loops, not scheduled.
    void storedRelation(qint64 from, qint64 to)
    {
        const qint64 relationID = project->takeRelationID();
        project->addRelation(std::make_unique<Relation>(relationID, from, to, kFinishToStart, 0.0, document.get()));
        for (qint64 end : {from, to}) {
            if (TaskProtocolMTG *task = project->taskFromID(end)) {
                IdentifierSet relations = task->relations();
                relations.insert(relationID);
                task->setRelations(relations);
            }
        }
    }
    void link(const QString &from, const QString &to) { storedRelation(id(from), id(to)); }

    // "name:column,row" for every node, hidden ones as "name:-"; in outline order.
    QString cells() const
    {
        QStringList parts;
        for (TaskProtocolMTG *task : project->tasksSortedByPosition(project->projectTasks())) {
            const NDTaskView *view = diagram()->taskIDViews.value(task->uniqueID());
            if (!view)
                parts << task->title() + QStringLiteral(":none");
            else if (!view->drawing())
                parts << task->title() + QStringLiteral(":-");
            else
                parts << QStringLiteral("%1:%2,%3").arg(task->title()).arg(view->column()).arg(view->row());
        }
        return parts.join(QLatin1Char(' '));
    }

    std::unique_ptr<NetworkDiagramView> canvas;
};

} // namespace networktest
