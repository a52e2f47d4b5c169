#pragma once

#include "document/VLDocument.h"
#include "model/Project.h"
#include "platform/Date.h"
#include "platform/NotificationCenter.h"
#include "model/Relation.h"
#include "model/SchedulingEnvironment.h"
#include "model/Task.h"
#include "scheduling/WeekScheduleEnvironment.h"
#include "testsupport/TestSupport.h"

#include <gtest/gtest.h>

#include <QStringList>

#include <map>
#include <memory>

namespace schedtest {

using testsupport::localDate;

// A group stand-in: holds children by their parent field and answers the parent operations with the
// project's bounds. Enough for the outline rules that look at groups.
class FakeGroup : public TaskProtocolMTG, public FatherProtocol
{
public:
    FakeGroup(VLDocument *document, qint64 id, qint64 position) : TaskProtocolMTG(document)
    {
        m_uniqueID = id;
        m_currentPosition = position;
    }
    int taskType() const override { return kGroupKind; }
    FatherProtocol *asFather() override { return this; }
    void father(qint64 value) override { m_father = value; }
    void startDate(Date) override {}
    void endDate(Date) override {}
    OptionalDate startDate() const override { return m_startDate; }
    OptionalDate endDate() const override { return m_endDate; }
    void reloadDates() override {}
    OptionalDate minStartDate() override { return project()->minStartDate(); }
    OptionalDate maxEndDate() override { return project()->maxEndDate(); }
    OptionalDate enumerateStartDate() override { return m_startDate; }
    void killSelf() override {}
    void taskCost(double) override {}
    bool collapsedInUI() const override { return collapsed; }
    QSet<qint64> attachedChildren() const override
    {
        QSet<qint64> result;
        for (const auto &[id, task] : project()->allTasks()) {
            if (id != m_uniqueID && task->levelSortedFathers().contains(m_uniqueID))
                result.insert(id);
        }
        return result;
    }
    bool isAncestorFor(qint64 taskID) const override
    {
        const TaskProtocolMTG *task = project()->taskFromID(taskID);
        return task && task->levelSortedFathers().contains(m_uniqueID);
    }
    bool collapsed = false;
};

// Records the names (and objects) of notifications posted for one document.
class NotificationRecorder
{
public:
    NotificationRecorder(VLDocument *document, const QStringList &names) : m_document(document)
    {
        for (const QString &name : names) {
            NotificationCenter::defaultCenter().addObserver(this, name, [this](const Notification &n) {
                if (n.document != m_document)
                    return;
                // A pass names its items in one post: each is recorded as if posted alone.
                if (n.namesList() && (n.name == QLatin1String("ChangeTask") || n.name == QLatin1String("ChangeRelation"))) {
                    for (const qint64 id : n.identifiers())
                        posts.append(n.name + QLatin1Char(':') + QString::number(id));
                    return;
                }
                posts.append(n.name + (n.object.isValid() ? QLatin1Char(':') + n.object.toString() : QString()));
            });
        }
    }
    ~NotificationRecorder() { NotificationCenter::defaultCenter().removeObserver(this); }
    QStringList posts;

private:
    VLDocument *m_document;
};

// A document with a Monday-to-Friday calendar (09-13, 14-18) and a project whose start is Monday
// 5 January 2026, 09:00.
class SchedulingTest : public ::testing::Test
{
protected:
    void SetUp() override { setUpWith(false); }
    // The stand-in Monday-to-Friday calendar (09-13, 14-18), or the document's own: the settings'
    // standard calendar (08-12, 13-17) on the project's working-time lines.
    void setUpWith(bool documentCalendar)
    {
        setDateClockForTesting(localDate(2026, 1, 5, 8, 0));
        document = std::make_unique<VLDocument>();
        if (!documentCalendar)
            document->setSchedulingEnvironment(std::make_unique<WeekScheduleEnvironment>());
        project = Project::initWithDefaultsAndTitle(QStringLiteral("Plan"), document.get());
    }
    void TearDown() override
    {
        document.reset();
        setDateClockForTesting(std::nullopt);
    }

    Task *task(qint64 id) const { return dynamic_cast<Task *>(project->taskFromID(id)); }
    qint64 addTask() { return project->addNewTask(kTaskKind, -1); }
    // The import's way in: a titled task appended to the outline, no default name to find.
    qint64 appendTask(const QString &title)
    {
        return project->addTask(Task::initWithDefaultsAndTitle(title, -1, -1, document.get()));
    }
    // Pins a task at working day `day` (0 = Monday 5 January) 09:00 to 18:00.
    void pinOnDay(qint64 id, int day)
    {
        Task *t = task(id);
        t->setStartDateValue(localDate(2026, 1, 5 + day, 9, 0));
        t->setEndDateValue(localDate(2026, 1, 5 + day, 18, 0));
        t->isStartDateConstant(true);
    }

    std::unique_ptr<VLDocument> document;
    Project *project = nullptr;
};

// Every relation's bound holds: planning forward the successor starts no earlier than the relation
// allows, planning backward the predecessor starts no later. Pinned items keep their dates and are
// left out. Answers the broken relations as text, empty when all hold.
inline QStringList brokenRelationBounds(const Project *project)
{
    QStringList broken;
    const bool forward = project->direction() == kDirectionForward;
    for (const auto &[id, relation] : project->allRelations()) {
        const TaskProtocolMTG *from = project->taskFromID(relation->from());
        const TaskProtocolMTG *to = project->taskFromID(relation->to());
        if (!from || !to)
            continue;
        const TaskProtocolMTG *dependant = forward ? to : from;
        if (dependant->isStartDateConstant() || dependant->isEndDateConstant())
            continue;
        if (forward) {
            const OptionalDate bound = relation->calculateToTaskStartDate();
            if (bound && to->startDate() && to->startDate()->timeIntervalSinceDate(*bound) < -0.5)
                broken << QStringLiteral("%1->%2 type %3: successor starts %4 before %5")
                              .arg(relation->from()).arg(relation->to()).arg(relation->typeOfRelation())
                              .arg(to->startDate()->toIsoString(), bound->toIsoString());
        } else if (from->isGroup()) {
            // A group's length is measured on its own hours, the bound walked on its successor's: the
            // group is bounded, as it is placed, by its end.
            const OptionalDate bound = relation->calculateFromTaskEndDate();
            if (bound && from->endDate() && from->endDate()->timeIntervalSinceDate(*bound) > 0.5)
                broken << QStringLiteral("%1->%2 type %3: predecessor ends %4 after %5")
                              .arg(relation->from()).arg(relation->to()).arg(relation->typeOfRelation())
                              .arg(from->endDate()->toIsoString(), bound->toIsoString());
        } else {
            const OptionalDate bound = relation->calculateFromTaskStartDate();
            if (bound && from->startDate() && from->startDate()->timeIntervalSinceDate(*bound) > 0.5)
                broken << QStringLiteral("%1->%2 type %3: predecessor starts %4 after %5")
                              .arg(relation->from()).arg(relation->to()).arg(relation->typeOfRelation())
                              .arg(from->startDate()->toIsoString(), bound->toIsoString());
        }
    }
    return broken;
}

// Every item's dates and whether it is critical, one line an item, in the order of their numbers.
inline std::string placement(Project *project)
{
    project->calculatingCriticalPath(true);
    std::map<qint64, QString> lines;
    for (const auto &[id, item] : project->allTasks()) {
        lines[id] = QStringLiteral("%1 %2..%3%4").arg(id)
                        .arg(item->startDate() ? item->startDate()->toIsoString() : QString())
                        .arg(item->endDate() ? item->endDate()->toIsoString() : QString())
                        .arg(item->isCriticalPath() ? QStringLiteral(" critical") : QString());
    }
    QStringList result;
    for (const auto &[id, line] : lines)
        result << line;
    return result.join(QLatin1Char('\n')).toStdString();
}

} // namespace schedtest
