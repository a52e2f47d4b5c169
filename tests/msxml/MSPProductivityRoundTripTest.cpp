// A plan written as a file and read back keeps every figure of people who work faster or slower than
// normal and of shares above and below full time, while other programs read the standard fields as they
// mean them; what they cannot read of the plan is told after the export.

#include "ConversionTestSupport.h"

#include "model/Staff.h"
#include "model/Task.h"
#include "msxml/MSPDateTime.h"
#include "msxml/MSPDocumentExchange.h"

#include <QFile>
#include <QTemporaryDir>

#include <cmath>

using namespace msxmltest;

namespace {

// Two groups of tasks that Karim works on, one of them with Amina, paper used by one of them, and a
// closing milestone; Karim may work up to twice full time.
QByteArray conferencePlan()
{
    return projectFile(QStringLiteral(
        "<Title>Conférence</Title><Tasks>"
        "<Task><UID>1</UID><ID>1</ID><Name>Lancement</Name><OutlineLevel>1</OutlineLevel><Summary>1</Summary></Task>"
        "<Task><UID>2</UID><ID>2</ID><Name>Publier</Name><OutlineLevel>2</OutlineLevel><Duration>PT16H0M0S</Duration>"
        "<FixedCost>10000</FixedCost><Start>2024-05-06T08:00:00</Start></Task>"
        "<Task><UID>3</UID><ID>3</ID><Name>Impression</Name><OutlineLevel>2</OutlineLevel><Duration>PT32H0M0S</Duration>"
        "<PredecessorLink><PredecessorUID>2</PredecessorUID><Type>1</Type></PredecessorLink></Task>"
        "<Task><UID>4</UID><ID>4</ID><Name>Clôture</Name><OutlineLevel>1</OutlineLevel><Summary>1</Summary></Task>"
        "<Task><UID>5</UID><ID>5</ID><Name>Bilan</Name><OutlineLevel>2</OutlineLevel><Duration>PT12H0M0S</Duration>"
        "<PredecessorLink><PredecessorUID>3</PredecessorUID><Type>1</Type></PredecessorLink></Task>"
        "<Task><UID>6</UID><ID>6</ID><Name>Fin</Name><OutlineLevel>2</OutlineLevel><Milestone>1</Milestone>"
        "<PredecessorLink><PredecessorUID>5</PredecessorUID><Type>1</Type></PredecessorLink></Task>"
        "</Tasks><Resources>"
        "<Resource><UID>1</UID><Name>Karim</Name><Type>1</Type><MaxUnits>2</MaxUnits><StandardRate>40</StandardRate>"
        "<CostPerUse>1250</CostPerUse></Resource>"
        "<Resource><UID>2</UID><Name>Amina</Name><Type>1</Type><MaxUnits>1</MaxUnits><StandardRate>30</StandardRate></Resource>"
        "<Resource><UID>3</UID><Name>Papier</Name><Type>0</Type><StandardRate>2</StandardRate></Resource>"
        "</Resources><Assignments>"
        "<Assignment><UID>1</UID><TaskUID>2</TaskUID><ResourceUID>1</ResourceUID><Units>1</Units></Assignment>"
        "<Assignment><UID>2</UID><TaskUID>3</TaskUID><ResourceUID>1</ResourceUID><Units>1</Units></Assignment>"
        "<Assignment><UID>3</UID><TaskUID>3</TaskUID><ResourceUID>3</ResourceUID><Units>500</Units></Assignment>"
        "<Assignment><UID>4</UID><TaskUID>5</TaskUID><ResourceUID>1</ResourceUID><Units>1</Units></Assignment>"
        "<Assignment><UID>5</UID><TaskUID>5</TaskUID><ResourceUID>2</ResourceUID><Units>1</Units></Assignment>"
        "<Assignment><UID>6</UID><TaskUID>6</TaskUID><ResourceUID>1</ResourceUID><Units>1</Units></Assignment>"
        "</Assignments>"));
}

QString number(double value)
{
    return QString::number(value, 'f', 2);
}

// Every figure of the plan a person reads, a line per task and resource in identifier order: dates,
// duration and effort to the second, costs to the cent, and per assignment its units, the hours the
// resource spends and the work they do.
QString figuresOf(Project &project)
{
    QStringList lines;
    QList<qint64> taskIDs;
    for (const auto &[id, task] : project.allTasks())
        taskIDs.append(id);
    std::sort(taskIDs.begin(), taskIDs.end());
    for (qint64 id : taskIDs) {
        TaskProtocolMTG *task = project.taskFromID(id);
        QString line = QStringLiteral("%1: %2 .. %3, duration %4 s, effort %5 s, cost %6")
                           .arg(task->title(), task->startDate() ? task->startDate()->toIsoString() : QStringLiteral("-"),
                                task->endDate() ? task->endDate()->toIsoString() : QStringLiteral("-"))
                           .arg(std::llround(task->duration()))
                           .arg(std::llround(task->effort()))
                           .arg(number(task->totalCost()));
        const Task *plain = dynamic_cast<const Task *>(task);
        QList<qint64> resourceIDs = task->resources().keys();
        std::sort(resourceIDs.begin(), resourceIDs.end());
        for (qint64 resourceID : resourceIDs) {
            line += QStringLiteral("; %1 units %2, hours %3 s, work %4 s")
                        .arg(project.resourceFromID(resourceID)->title(), number(task->resources().value(resourceID)))
                        .arg(std::llround(task->assignmentEffortForResource(resourceID)))
                        .arg(std::llround(plain ? plain->assignmentSecondsForResource(resourceID) : 0.0));
        }
        lines.append(line);
    }
    QList<qint64> resourceIDs;
    for (const auto &[id, resource] : project.resources())
        resourceIDs.append(id);
    std::sort(resourceIDs.begin(), resourceIDs.end());
    for (qint64 id : resourceIDs) {
        ResourceProtocolGSME *resource = project.resourceFromID(id);
        lines.append(QStringLiteral("%1: units %2, productivity %3, per use %4, per hour %5, total %6")
                         .arg(resource->title(), number(resource->unit()), number(resource->productivity()),
                              number(resource->costToUse()), number(resource->costPerHour()), number(resource->totalCost())));
    }
    return lines.join(QLatin1Char('\n'));
}

std::unique_ptr<VLDocument> importFile(const QString &path, QString *notice = nullptr)
{
    QString error;
    std::unique_ptr<VLDocument> document = mspdocument::importDocument(path, &error, nullptr, notice);
    EXPECT_TRUE(document) << error.toStdString();
    return document;
}

// Written the way the window's export writes it.
void exportTo(VLDocument *document, const QString &path, QString *notice = nullptr)
{
    QString error;
    const mspconvert::ExportWriter writer = mspconvert::prepareExport(document, Date::now(), &error, notice);
    ASSERT_TRUE(writer) << error.toStdString();
    ASSERT_TRUE(writer(path, nullptr, &error)) << error.toStdString();
}

QByteArray readAll(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeAll(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

} // namespace

TEST(MSPProductivityRoundTrip, EveryFigureOfAPersonAtAnyProductivityAndShareComesBack)
{
    const struct
    {
        double productivity;
        double units;
    } cases[] = {
        {200, 100}, {50, 100}, {100, 100}, {200, 50}, {200, 150}, {50, 50}, {50, 150}, {100, 150},
    };
    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("source.xml"));
    writeAll(source, conferencePlan());
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "productivity " << c.productivity << " %, units " << c.units << " %");
        std::unique_ptr<VLDocument> plan = importFile(source);
        ASSERT_TRUE(plan);
        Project &project = *plan->project();
        auto *karim = dynamic_cast<Staff *>(project.resourceFromID(1));
        ASSERT_TRUE(karim);
        karim->productivity(c.productivity);
        for (qint64 id : {2, 3, 5})
            project.taskFromID(id)->setAssignment(c.units, karim->uniqueID());
        ASSERT_DOUBLE_EQ(project.taskFromID(5)->resources().value(1), c.units);
        const QString before = figuresOf(project);

        const QString path = dir.filePath(QStringLiteral("plan.xml"));
        exportTo(plan.get(), path);
        std::unique_ptr<VLDocument> back = importFile(path);
        ASSERT_TRUE(back);
        EXPECT_EQ(figuresOf(*back->project()).toStdString(), before.toStdString());

        // Other programs read the standard fields as they mean them: the task's work is its effort, an
        // assignment's work the hours the person spends at its units over the task's working time.
        const std::shared_ptr<MSPProject> file = MSPProject::fromXml(readAll(path));
        ASSERT_TRUE(file && file->pTasks && file->pAssignments);
        const Task *publier = dynamic_cast<const Task *>(project.taskFromID(2));
        ASSERT_TRUE(publier);
        for (const std::shared_ptr<MSPTask> &task : file->pTasks->pTask) {
            if (task->pUID == 2)
                EXPECT_EQ(MSPDateTime::durationSeconds(task->pWork.value_or(QString())), std::round(publier->effort()));
        }
        int checked = 0;
        for (const std::shared_ptr<MSPAssignment> &assignment : file->pAssignments->pAssignment) {
            if (assignment->pTaskUID != 2 || assignment->pResourceUID != 1)
                continue;
            ++checked;
            EXPECT_DOUBLE_EQ(assignment->pUnits.value_or(-1), c.units / 100.0);
            EXPECT_EQ(MSPDateTime::durationSeconds(assignment->pWork.value_or(QString())),
                      std::round(c.units / 100.0 * plan->timeLinesWorkSeconds(*publier->startDate(), *publier->endDate())));
        }
        EXPECT_EQ(checked, 1);
    }
}

// A file declares the field that carries productivity only when a person needs it, and the import
// takes a carried productivity only from a file that declares it; one a person cannot have is held to
// what one can, and told.
TEST(MSPProductivityRoundTrip, OnlyADeclaredProductivityIsReadAndItIsHeldToWhatAPersonCanHave)
{
    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("source.xml"));
    writeAll(source, conferencePlan());
    std::unique_ptr<VLDocument> plan = importFile(source);
    ASSERT_TRUE(plan);
    const QString normal = dir.filePath(QStringLiteral("normal.xml"));
    exportTo(plan.get(), normal);
    EXPECT_FALSE(readAll(normal).contains("ExtendedAttribute"));

    dynamic_cast<Staff *>(plan->project()->resourceFromID(1))->productivity(200);
    const QString faster = dir.filePath(QStringLiteral("faster.xml"));
    exportTo(plan.get(), faster);
    const QByteArray written = readAll(faster);
    ASSERT_TRUE(written.contains("<Value>200.0</Value>"));
    ASSERT_TRUE(written.contains("<Alias>Productivity</Alias>"));

    const struct
    {
        const char *name;
        QByteArray from;
        QByteArray to;
        double productivity;
        bool told;
    } cases[] = {
        {"as written", {}, {}, 200, false},
        {"a number field of another program's", "<Alias>Productivity</Alias>", "<Alias>Budget</Alias>", 100, false},
        {"below what a person can have", "<Value>200.0</Value>", "<Value>0.25</Value>", 1, true},
        {"above it", "<Value>200.0</Value>", "<Value>5000</Value>", Staff::kMaxProductivity, true},
        {"no number", "<Value>200.0</Value>", "<Value>fast</Value>", 100, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        QByteArray bytes = written;
        if (!c.from.isEmpty())
            bytes.replace(c.from, c.to);
        const QString path = dir.filePath(QStringLiteral("case.xml"));
        writeAll(path, bytes);
        QString notice;
        std::unique_ptr<VLDocument> back = importFile(path, &notice);
        ASSERT_TRUE(back);
        EXPECT_DOUBLE_EQ(back->project()->resourceFromID(1)->productivity(), c.productivity);
        EXPECT_EQ(notice.contains(QStringLiteral("productivit")), c.told) << notice.toStdString();
        if (c.told) {
            EXPECT_TRUE(notice.contains(QStringLiteral("“Karim”"))) << notice.toStdString();
        }
    }
}

// Other programs know no productivity: the export says whose work they will count in hours worked,
// and says nothing when everyone works at the normal rate or a person at another rate has no task.
TEST(MSPProductivityRoundTrip, WhatOtherProgramsCannotReadIsTold)
{
    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("source.xml"));
    writeAll(source, conferencePlan());
    const struct
    {
        const char *name;
        double karim;
        double amina;
        bool karimWorks;
        QStringList told;
    } cases[] = {
        {"everyone at the normal rate", 100, 100, true, {}},
        {"one person faster", 200, 100, true, {QStringLiteral("1 person"), QStringLiteral("“Karim”.")}},
        {"two people, one slower", 200, 50, true, {QStringLiteral("2 people"), QStringLiteral("“Karim”, “Amina”.")}},
        {"a faster person without a task", 200, 100, false, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<VLDocument> plan = importFile(source);
        ASSERT_TRUE(plan);
        Project &project = *plan->project();
        dynamic_cast<Staff *>(project.resourceFromID(1))->productivity(c.karim);
        dynamic_cast<Staff *>(project.resourceFromID(2))->productivity(c.amina);
        if (!c.karimWorks) {
            for (qint64 id : {2, 3, 5, 6})
                project.taskFromID(id)->removeResourceWithID(1);
        }
        const QString path = dir.filePath(QStringLiteral("plan.xml"));
        QString notice = QStringLiteral("stale");
        exportTo(plan.get(), path, &notice);
        if (c.told.isEmpty()) {
            EXPECT_TRUE(notice.isEmpty()) << notice.toStdString();
        }
        for (const QString &part : c.told)
            EXPECT_TRUE(notice.contains(part)) << notice.toStdString();

        // The whole export in one call tells the same once the file is written, and nothing when not.
        QString atOnce;
        QString error;
        ASSERT_TRUE(mspconvert::exportToFile(plan.get(), path, Date::now(), &error, &atOnce)) << error.toStdString();
        EXPECT_EQ(atOnce, notice);
        QString unwritten;
        EXPECT_FALSE(mspconvert::exportToFile(plan.get(), dir.filePath(QStringLiteral("no/such/plan.xml")), Date::now(),
                                              &error, &unwritten));
        EXPECT_TRUE(unwritten.isEmpty());
    }
}

// A person at no units adds nothing to a task's rate; a reader takes a resource without maximum units
// as full time, so they are written at 0 too.
TEST(MSPProductivityRoundTrip, APersonAtNoUnitsKeepsThem)
{
    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("source.xml"));
    writeAll(source, conferencePlan());
    std::unique_ptr<VLDocument> plan = importFile(source);
    ASSERT_TRUE(plan);
    plan->project()->resourceFromID(2)->unit(0);
    const QString before = figuresOf(*plan->project());
    const QString path = dir.filePath(QStringLiteral("plan.xml"));
    exportTo(plan.get(), path);
    std::unique_ptr<VLDocument> back = importFile(path);
    ASSERT_TRUE(back);
    EXPECT_EQ(figuresOf(*back->project()).toStdString(), before.toStdString());
}
