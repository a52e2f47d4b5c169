/*
 * Checks sample project files by reading each one twice, once through the element classes and once
 * through a plain XML walk, and comparing the two results. walk and facts both end in a
 * RawProject, so one equality test covers tasks, links, resources and assignments. The walked side
 * has to go through normalised first, because facts prints its units with QString::number while
 * walk keeps the file's spelling. The test then writes the tree, reads it back, and runs the
 * identifier and relation planning on its tasks. With no samples in the folder the test is
 * skipped, not failed.
 */
#include <gtest/gtest.h>

#include "msxml/MSPImportPlan.h"
#include "msxml/XMLProjectDocument.h"

#include <QDir>
#include <QFile>
#include <QXmlStreamReader>

namespace {

// What a file says of its tasks, resources and assignments, gathered by a plain walk over the XML apart
// from the element classes. Numbers stay as the file's text.
struct RawLink
{
    QString predecessor, type, lag;
    bool operator==(const RawLink &) const = default;
};

struct RawTask
{
    // facts fills this struct by position in a brace initialiser, and the texts all have the same
    // type, so reordering them here still compiles but puts values in the wrong fields. A new
    // field must be filled by both walk and facts.
    QString uid, name, outlineLevel, summary, milestone;
    QList<RawLink> links;
    bool operator==(const RawTask &) const = default;
};

struct RawResource
{
    QString uid, name, type, maxUnits;
    bool operator==(const RawResource &) const = default;
};

struct RawAssignment
{
    QString uid, task, resource, units;
    bool operator==(const RawAssignment &) const = default;
};

struct RawProject
{
    // Lists compare item by item, so the order in the file counts as part of the facts.
    QList<RawTask> tasks;
    QList<RawResource> resources;
    QList<RawAssignment> assignments;
    bool operator==(const RawProject &) const = default;
};

// Keeps the path of open elements and decides by path and depth what each start element means. A
// record is appended when its element starts, and the fields met afterwards go into the last
// record of that list.
RawProject walk(const QByteArray &xml)
{
    RawProject raw;
    QXmlStreamReader reader(xml);
    // Names of the open elements from the root down. name() leaves out any namespace prefix, so
    // the comparisons below need only the local names.
    QStringList path;
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isEndElement()) {
            path.removeLast();
            continue;
        }
        if (!reader.isStartElement())
            continue;
        const QString name = reader.name().toString();
        path.append(name);
        const QString where = path.join(QLatin1Char('/'));
        // These exact paths must be tested before the depth tests. A PredecessorLink also sits at
        // depth 4 under Tasks, so the general task branch would otherwise take it, find no
        // matching field and append no link for its children to fill.
        if (where == QLatin1String("Project/Tasks/Task")) {
            raw.tasks.append(RawTask());
        } else if (where == QLatin1String("Project/Tasks/Task/PredecessorLink")) {
            raw.tasks.last().links.append(RawLink());
        } else if (where == QLatin1String("Project/Resources/Resource")) {
            raw.resources.append(RawResource());
        } else if (where == QLatin1String("Project/Assignments/Assignment")) {
            raw.assignments.append(RawAssignment());
        } else if (path.size() == 4 && path[1] == QLatin1String("Tasks")) {
            // Depth 4 means a direct child, such as Project/Tasks/Task/UID. A name that is not
            // listed gives a null pointer and is passed over, while its children are still walked.
            QString *field = name == QLatin1String("UID")              ? &raw.tasks.last().uid
                             : name == QLatin1String("Name")           ? &raw.tasks.last().name
                             : name == QLatin1String("OutlineLevel")   ? &raw.tasks.last().outlineLevel
                             : name == QLatin1String("Summary")        ? &raw.tasks.last().summary
                             : name == QLatin1String("Milestone")      ? &raw.tasks.last().milestone
                                                                       : nullptr;
            if (field) {
                *field = reader.readElementText();
                // readElementText has already consumed the end tag, so the loop never sees it and
                // the name must be popped here. Without this the path would stay one level too
                // deep and no later record would match.
                path.removeLast();
            }
        } else if (path.size() == 5 && path[3] == QLatin1String("PredecessorLink")) {
            // Depth 5 lies inside a link, whose own start element has already appended the entry
            // taken here.
            RawLink &link = raw.tasks.last().links.last();
            QString *field = name == QLatin1String("PredecessorUID") ? &link.predecessor
                             : name == QLatin1String("Type")         ? &link.type
                             : name == QLatin1String("LinkLag")      ? &link.lag
                                                                     : nullptr;
            if (field) {
                *field = reader.readElementText();
                path.removeLast();
            }
        } else if (path.size() == 4 && path[1] == QLatin1String("Resources")) {
            RawResource &resource = raw.resources.last();
            QString *field = name == QLatin1String("UID")        ? &resource.uid
                             : name == QLatin1String("Name")     ? &resource.name
                             : name == QLatin1String("Type")     ? &resource.type
                             : name == QLatin1String("MaxUnits") ? &resource.maxUnits
                                                                 : nullptr;
            if (field) {
                *field = reader.readElementText();
                path.removeLast();
            }
        } else if (path.size() == 4 && path[1] == QLatin1String("Assignments")) {
            // Only direct children count: a UID inside an assignment's TimephasedData is at depth
            // 5 and cannot overwrite the assignment's own UID.
            RawAssignment &assignment = raw.assignments.last();
            QString *field = name == QLatin1String("UID")           ? &assignment.uid
                             : name == QLatin1String("TaskUID")     ? &assignment.task
                             : name == QLatin1String("ResourceUID") ? &assignment.resource
                             : name == QLatin1String("Units")       ? &assignment.units
                                                                    : nullptr;
            if (field) {
                *field = reader.readElementText();
                path.removeLast();
            }
        }
    }
    // atEnd() is also true after a parse error, so malformed XML ends the loop with a partial
    // result; this check tells the two endings apart.
    EXPECT_FALSE(reader.hasError()) << reader.errorString().toStdString();
    return raw;
}

// An absent value becomes a null string, which is also what walk leaves for an element it never
// met. QString treats null and empty as equal, so an empty element and a missing one compare the
// same.
QString text(const std::optional<qint64> &value)
{
    return value ? QString::number(*value) : QString();
}

QString text(const std::optional<QString> &value)
{
    return value.value_or(QString());
}

// The same facts taken from the element tree, numbers in the form the file writes them.
RawProject facts(const MSPProject &project)
{
    RawProject raw;
    if (project.pTasks) {
        for (const auto &task : project.pTasks->pTask) {
            RawTask t{text(task->pUID), text(task->pName), text(task->pOutlineLevel), text(task->pSummary),
                      text(task->pMilestone), {}};
            for (const auto &link : task->pPredecessorLink)
                t.links.append({text(link->pPredecessorUID), text(link->pType), text(link->pLinkLag)});
            raw.tasks.append(t);
        }
    }
    if (project.pResources) {
        // QString::number on a double keeps six significant digits, so units that differ only
        // beyond that compare equal.
        for (const auto &resource : project.pResources->pResource)
            raw.resources.append({text(resource->pUID), text(resource->pName), text(resource->pType),
                                  resource->pMaxUnits ? QString::number(*resource->pMaxUnits) : QString()});
    }
    if (project.pAssignments) {
        for (const auto &assignment : project.pAssignments->pAssignment)
            raw.assignments.append({text(assignment->pUID), text(assignment->pTaskUID), text(assignment->pResourceUID),
                                    assignment->pUnits ? QString::number(*assignment->pUnits) : QString()});
    }
    return raw;
}

// The file's numbers in the form QString::number gives them, so that "1.0" and "1" compare equal.
RawProject normalised(RawProject raw)
{
    // Text that is no number is left as it stands. It then differs from the empty string facts
    // gives for an absent value, so a unit the element classes could not read shows up as a
    // mismatch.
    auto number = [](QString &value) {
        bool ok = false;
        const double real = value.toDouble(&ok);
        if (ok)
            value = QString::number(real);
    };
    for (RawResource &resource : raw.resources)
        number(resource.maxUnits);
    for (RawAssignment &assignment : raw.assignments)
        number(assignment.units);
    return raw;
}

QString samplesFolder()
{
    // VELMORA_SAMPLES has to expand to a string literal, because QStringLiteral builds its data at
    // compile time.
    return QStringLiteral(VELMORA_SAMPLES) + QStringLiteral("/mspdi");
}

TEST(MSPSampleTrees, EverySampleReadsWritesAndReadsBackAsTheFileSays)
{
    const QDir folder(samplesFolder());
    const QStringList files = folder.entryList({QStringLiteral("*.xml")}, QDir::Files, QDir::Name);
    if (files.isEmpty())
        GTEST_SKIP() << "no sample files in " << samplesFolder().toStdString();

    // Totals over all samples, checked at the end so that the comparisons cannot pass merely
    // because both sides were empty.
    int tasksSeen = 0, linksSeen = 0, resourcesSeen = 0, assignmentsSeen = 0;
    for (const QString &fileName : files) {
        SCOPED_TRACE(fileName.toStdString());
        const XMLProjectDocument::ReadResult read = XMLProjectDocument::readFile(folder.filePath(fileName));
        // A failed ASSERT ends the whole test, so the samples after this one are not tried; a
        // failed EXPECT lets the loop go on.
        ASSERT_TRUE(read.project) << read.error.toStdString();

        QFile file(folder.filePath(fileName));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const RawProject raw = normalised(walk(file.readAll()));
        EXPECT_EQ(facts(*read.project), raw);
        for (const RawTask &task : raw.tasks)
            linksSeen += int(task.links.size());
        tasksSeen += int(raw.tasks.size());
        resourcesSeen += int(raw.resources.size());
        assignmentsSeen += int(raw.assignments.size());

        // Written and read again: the same facts, and the text is a fixed point of write-then-read.
        const QByteArray written = read.project->toXml();
        const XMLProjectDocument::ReadResult again = XMLProjectDocument::readBytes(written);
        ASSERT_TRUE(again.project) << again.error.toStdString();
        EXPECT_EQ(facts(*again.project), raw);
        // Walking the written text directly checks the writer without relying on the element
        // classes to read it back.
        EXPECT_EQ(normalised(walk(written)), raw);
        // This reaches further than the facts, which cover a few fields: whatever toXml writes
        // must come out the same after another read.
        EXPECT_EQ(again.project->toXml(), written);

        // The identifiers of every sample plan without failure, and every link lands on a task of the file.
        const auto tasks = read.project->pTasks ? read.project->pTasks->pTask : QList<std::shared_ptr<MSPTask>>();
        const MSPIdentifierPlan plan = mspimport::planTaskIdentifiers(tasks);
        // planRelations takes this plan as input, so a failed plan has to stop the test here.
        ASSERT_TRUE(plan.ok) << plan.error.toStdString();
        const MSPRelationsPlan relations = mspimport::planRelations(tasks, plan);
        EXPECT_TRUE(relations.ok) << relations.error.toStdString();
        EXPECT_TRUE(relations.log.isEmpty()) << relations.log.join(QLatin1Char('\n')).toStdString();
        for (const std::shared_ptr<MSPTask> &task : tasks)
            EXPECT_TRUE(task->importKind().has_value()) << text(task->pName).toStdString();
    }
    // A single file may lack links or resources; the set as a whole must contain some of each.
    EXPECT_GT(tasksSeen, 0);
    EXPECT_GT(linksSeen, 0);
    EXPECT_GT(resourcesSeen, 0);
    EXPECT_GT(assignmentsSeen, 0);
}

} // namespace
