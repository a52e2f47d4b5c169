/*
 * Takes sample project files through import, then through export and a second import, to see that
 * the compared values survive. The first test plans identifiers, outline parents, relations and
 * assignments from the parsed tree with the mspimport functions, then looks the planned items up
 * in the imported project. The second reduces two projects to Facts, mostly text lines without
 * identifiers, and compares them: one project comes from the sample, the other from the text
 * exported from the first. Both tests start from the parsed tree, and both skip when there are no
 * sample files.
 */
#include "ConversionTestSupport.h"

#include "model/Materials.h"
#include "model/ResourceProtocolGSME.h"
#include "model/Staff.h"
#include "msxml/MSPDateTime.h"
#include "msxml/MSPImportPlan.h"
#include "msxml/XMLProjectDocument.h"

#include <QDir>
#include <QFile>

#include <cmath>

using namespace msxmltest;

namespace {

// Gives full paths sorted by file name, so runs visit the files in the same order. A missing
// folder gives an empty list, which the tests turn into a skip.
QStringList sampleFiles()
{
    const QDir dir(QStringLiteral(VELMORA_SAMPLES "/mspdi"));
    QStringList files;
    for (const QString &name : dir.entryList({QStringLiteral("*.xml")}, QDir::Files, QDir::Name))
        files << dir.filePath(name);
    return files;
}

// A file that cannot be opened gives null, so callers must assert on the result before using it.
std::shared_ptr<MSPProject> readTree(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return nullptr;
    return MSPProject::fromXml(file.readAll());
}

// Every imported file agrees with what the file says: tasks with names, levels, kinds and parents,
// every relation with type and lag, resources in file order, assignments with units.
TEST(MSPSampleImport, EveryFileAgreesWithTheModel)
{
    const QStringList files = sampleFiles();
    if (files.isEmpty())
        GTEST_SKIP() << "no sample files";
    for (const QString &path : files) {
        SCOPED_TRACE(path.toStdString());
        const std::shared_ptr<MSPProject> tree = readTree(path);
        ASSERT_TRUE(tree);
        ASSERT_TRUE(tree->isMSPDIDocument());
        // The relation check further down searches these lines for the links that the import left
        // out.
        QStringList log;
        const auto document = importTree(*tree, &log);
        Project *project = document->project();
        ASSERT_TRUE(project);

        const QList<std::shared_ptr<MSPTask>> tasks = tree->pTasks ? tree->pTasks->pTask : QList<std::shared_ptr<MSPTask>>();
        // The plan holds one identifier per task of the file, negative for a task that is not
        // imported. Three numberings are in play from here on: the index in the file, the position
        // among the imported tasks, and the identifier.
        const MSPIdentifierPlan taskPlan = mspimport::planTaskIdentifiers(tasks);
        QList<int> imported;
        for (qsizetype i = 0; i < tasks.size(); ++i) {
            if (taskPlan.identifiers[i] >= 0)
                imported << int(i);
        }
        ASSERT_EQ(project->allTasks().size(), size_t(imported.size()));
        // Parents are positions among the imported tasks. With identifiers {-1, 7, 9}, imported is
        // {1, 2}; parents {-1, 0} then make the second imported task a child of identifier 7,
        // because identifiers[imported[0]] is identifiers[1].
        const QList<int> parents = mspimport::outlineParents(mspimport::importedOutlineLevels(tasks, taskPlan));
        // Top-level tasks put a negative value in the set. It matches nothing, since the set is
        // only asked for k, which starts at 0.
        QSet<int> holders;
        for (int parent : parents)
            holders.insert(parent);
        for (qsizetype k = 0; k < imported.size(); ++k) {
            const MSPTask &element = *tasks[imported[k]];
            const qint64 id = taskPlan.identifiers[imported[k]];
            SCOPED_TRACE(element.pName.value_or(QString()).toStdString());
            const TaskProtocolMTG *task = project->taskFromID(id);
            ASSERT_TRUE(task);
            EXPECT_EQ(task->title(), element.pName.value_or(QString()));
            EXPECT_EQ(task->outlineLevel(), element.pOutlineLevel.value_or(0));
            // Having children outranks the kind the element gives for itself, and importKind() is
            // dereferenced only for a task without children.
            const int kind = holders.contains(int(k)) ? kGroupKind : int(*element.importKind());
            EXPECT_EQ(task->taskType(), kind);
            const qint64 father = parents[k] < 0 ? -1 : taskPlan.identifiers[imported[parents[k]]];
            EXPECT_EQ(task->father(), father);
            // Positions count imported tasks only, so a skipped task leaves no gap.
            EXPECT_EQ(task->currentPosition(), k);
        }

        // Every link of the file is a relation, unless the model may not hold it (log line).
        const MSPRelationsPlan relationPlan = mspimport::planRelations(tasks, taskPlan);
        const auto relations = relationsOf(*project);
        for (const MSPRelationPlan &link : relationPlan.relations) {
            // The key includes the type, so a link imported with the wrong type counts as missing
            // and must then be explained by the log.
            const auto found = relations.constFind({link.from, link.to, quint64(link.type)});
            if (found == relations.constEnd()) {
                EXPECT_TRUE(std::any_of(log.cbegin(), log.cend(), [&](const QString &line) {
                    // The space after the second number matters: without it, a line about task 12
                    // would also satisfy the search for task 1.
                    return line.contains(QStringLiteral("from task %1 to task %2 ").arg(link.from).arg(link.to));
                })) << link.from << " -> " << link.to;
                continue;
            }
            EXPECT_EQ(found.value(), double(link.lagSeconds)) << link.from << " -> " << link.to;
        }

        const QList<std::shared_ptr<MSPResource>> resources =
            tree->pResources ? tree->pResources->pResource : QList<std::shared_ptr<MSPResource>>();
        const MSPIdentifierPlan resourcePlan = mspimport::planResourceIdentifiers(resources);
        QList<qint64> order;
        for (qsizetype i = 0; i < resources.size(); ++i) {
            const qint64 id = resourcePlan.identifiers[i];
            if (id < 0)
                continue;
            order << id;
            const ResourceProtocolGSME *resource = project->resourceFromID(id);
            ASSERT_TRUE(resource);
            EXPECT_EQ(resource->title(), resources[i]->pName.value_or(QString()));
            EXPECT_EQ(resource->resourceType(), resources[i]->isWorkResource() ? int(ResourceProtocolGSME::kWorkResource)
                                                                             : int(ResourceProtocolGSME::kMaterialResource));
        }
        // Fails on a wrong order and also on a resource that the plan does not have, which the
        // lookups above cannot notice.
        EXPECT_EQ(project->resourcesOrder(), order);

        const auto assignments = mspimport::planAssignments(*tree, taskPlan, resourcePlan);
        for (auto it = assignments.cbegin(); it != assignments.cend(); ++it) {
            const TaskProtocolMTG *task = project->taskFromID(it.key());
            if (task->isGroup())
                continue; // a summary task's assignments are its children's
            for (const MSPAssignmentPlan &assignment : it.value()) {
                // value() gives 0 for an absent resource, so without this check a lost assignment
                // could pass for one of 0 units.
                EXPECT_TRUE(task->resources().contains(assignment.resource)) << it.key() << " " << assignment.resource;
                EXPECT_DOUBLE_EQ(task->resources().value(assignment.resource), assignment.units);
                // An assignment is held from both ends, by the task and by the resource, and the
                // two must agree.
                EXPECT_TRUE(project->resourceFromID(assignment.resource)->tasks().contains(it.key()));
            }
        }
        // The project's counters may be further on than the plan, but not behind it.
        EXPECT_GE(project->taskCurID(), taskPlan.nextIdentifier);
        EXPECT_GE(project->resourceCurID(), resourcePlan.nextIdentifier);
    }
}

// What one project says, in terms that survive the export: outline codes stand in for identifiers.
struct Facts
{
    QString title;
    quint64 direction = 0;
    QStringList tasks;                  // wbs, kind, title, duration, cost
    QStringList dates;                  // wbs, start, end
    QStringList relations;              // wbs -> wbs, type, lag
    QStringList resources;              // kind, title, units, costs
    QStringList assignments;            // wbs, resource title, units
    bool operator==(const Facts &) const = default;
};

// `undated`: outline codes of the items whose dates are left out.
Facts factsOf(const Project &project, const QSet<QString> &undated)
{
    Facts facts;
    facts.title = project.title();
    facts.direction = project.direction();
    QList<TaskProtocolMTG *> all;
    for (const auto &[id, task] : project.allTasks())
        all.append(task.get());
    // Sorting by outline code gives the lines an order that does not hang on identifiers, which
    // the second import may hand out differently.
    for (TaskProtocolMTG *task : project.tasksSortedByWBS(all)) {
        facts.tasks << QStringLiteral("%1 %2 %3 duration %4 cost %5")
                           .arg(task->WBSString())
                           .arg(task->taskType())
                           .arg(task->title())
                           .arg(task->isGroup() ? 0.0 : task->duration()) // a group's follows its children's dates
                           .arg(task->taskCost());
        // A milestone's end is written as empty text, so only its start is compared. An absent
        // date is written as a default Date.
        if (!undated.contains(task->WBSString()))
            facts.dates << QStringLiteral("%1 %2 %3")
                               .arg(task->WBSString(), MSPDateTime::dateText(task->startDate().value_or(Date())))
                               .arg(task->isMileStone() ? QString() : MSPDateTime::dateText(task->endDate().value_or(Date())));
        if (!task->isGroup()) {
            // The units are keyed by resource identifier, so the resource's title takes its place
            // in the line.
            const QHash<qint64, double> units = task->resources();
            for (auto it = units.cbegin(); it != units.cend(); ++it)
                facts.assignments << QStringLiteral("%1 %2 %3")
                                         .arg(task->WBSString(), project.resourceFromID(it.key())->title())
                                         .arg(it.value());
        }
    }
    // QHash has no fixed iteration order, so equal assignments could otherwise come out as
    // different lists.
    facts.assignments.sort();
    // Cutting to whole steps of 6 seconds goes towards zero: a lag of 100 becomes 96 and -100
    // becomes -96. A lag of 96 read back stays 96, so both sides agree.
    for (const auto &[id, relation] : project.allRelations()) {
        // The file counts lags in tenths of a minute.
        const double lag = std::trunc(relation->connectionTimeBuffer() / 6.0) * 6.0;
        facts.relations << QStringLiteral("%1 -> %2 type %3 lag %4")
                               .arg(project.taskFromID(relation->from())->WBSString(),
                                    project.taskFromID(relation->to())->WBSString())
                               .arg(relation->typeOfRelation())
                               .arg(lag);
    }
    facts.relations.sort();
    // These lines stay unsorted on purpose of the comparison: the order of the resources is itself
    // one of the facts.
    for (qint64 id : project.resourcesOrder()) {
        const ResourceProtocolGSME *resource = project.resourceFromID(id);
        facts.resources << QStringLiteral("%1 %2 %3 %4 %5")
                               .arg(resource->resourceType())
                               .arg(resource->title())
                               .arg(resource->unit())
                               .arg(resource->costToUse())
                               .arg(resource->costPerHour());
    }
    return facts;
}

// A failed ASSERT ends the whole test at that file, while a failed EXPECT lets the remaining facts
// and files be compared as well.
TEST(MSPSampleRoundTrip, ExportedSamplesImportAsTheSameProject)
{
    const QStringList files = sampleFiles();
    if (files.isEmpty())
        GTEST_SKIP() << "no sample files";
    for (const QString &path : files) {
        SCOPED_TRACE(path.toStdString());
        const std::shared_ptr<MSPProject> tree = readTree(path);
        ASSERT_TRUE(tree);
        const auto first = importTree(*tree);
        // The export starts from the imported project and not from the parsed tree, so a value the
        // model does not hold cannot slip through to the second import.
        const std::shared_ptr<MSPProject> exported = mspconvert::exportProject(first.get());
        ASSERT_TRUE(exported);
        EXPECT_TRUE(mspimport::exportProblems(*exported).isEmpty())
            << mspimport::exportProblems(*exported).join('\n').toStdString();
        XMLProjectDocument writer;
        QString error;
        const QByteArray text = writer.exportText(exported, Date::now(), &error);
        ASSERT_FALSE(text.isEmpty()) << error.toStdString();
        // Parsing the written text, instead of importing the exported tree directly, brings the
        // writer and the parser into the round trip.
        const std::shared_ptr<MSPProject> back = MSPProject::fromXml(text, &error);
        ASSERT_TRUE(back) << error.toStdString();
        const auto second = importTree(*back);
        // Every task keeps its dates: what only the file's dates placed travels as a constraint.
        const QSet<QString> undated;
        // The set is empty, so the dates of all tasks are compared, groups included.
        const Facts before = factsOf(*first->project(), undated);
        const Facts after = factsOf(*second->project(), undated);
        // The lists are joined into one string each, so a failure prints them as readable text
        // with one fact per line.
        EXPECT_EQ(after.dates.join('\n').toStdString(), before.dates.join('\n').toStdString());
        EXPECT_EQ(after.title, before.title);
        EXPECT_EQ(after.direction, before.direction);
        EXPECT_EQ(after.tasks.join('\n').toStdString(), before.tasks.join('\n').toStdString());
        EXPECT_EQ(after.relations.join('\n').toStdString(), before.relations.join('\n').toStdString());
        EXPECT_EQ(after.resources.join('\n').toStdString(), before.resources.join('\n').toStdString());
        EXPECT_EQ(after.assignments.join('\n').toStdString(), before.assignments.join('\n').toStdString());
    }
}

} // namespace
