#pragma once

#include "document/VLDocument.h"
#include "model/Project.h"
#include "model/ProjectSettings.h"
#include "model/Staff.h"
#include "model/Group.h"
#include "model/MileStone.h"
#include "model/Relation.h"
#include "model/Task.h"
#include "testsupport/TestSupport.h"

#include <QRegularExpression>
#include <QStringList>

#include <memory>

namespace reporttest {

using testsupport::localDate;

// A small plan: a group "Groundwork" over "Dig" and "Pour", then the milestone "Done", and the
// task "Plant" last; Dig is followed by Pour and by Done (start-to-start, 1 h lag). Two people:
// Ann (100 per use) on Pour and Dig, assigned in that order, and Bob on nothing; the resource order
// puts Bob first.
struct Plan
{
    std::unique_ptr<VLDocument> document = std::make_unique<VLDocument>();
    Project *project = nullptr;
    qint64 dig = -1, pour = -1, done = -1, plant = -1, group = -1;
    qint64 ann = -1, bob = -1;

    explicit Plan(const QString &title = QStringLiteral("Garden"))
    {
        project = Project::initWithDefaultsAndTitle(title, document.get());
        project->setStartDateValue(localDate(2026, 3, 2, 8, 0));
        dig = project->projectTasks().first()->uniqueID();
        pour = project->addNewTask(kTaskKind, dig);
        done = project->addNewTask(kMileStoneKind, pour);
        plant = project->addNewTask(kTaskKind, done);
        group = project->groupTasks({dig, pour});
        project->taskFromID(dig)->setTitle(QStringLiteral("Dig"));
        project->taskFromID(pour)->setTitle(QStringLiteral("Pour"));
        project->taskFromID(done)->setTitle(QStringLiteral("Done"));
        project->taskFromID(plant)->setTitle(QStringLiteral("Plant"));
        project->taskFromID(group)->setTitle(QStringLiteral("Groundwork"));
        Relation::createDefaultFrom(dig, pour, document.get());
        Relation::createDefaultFrom(dig, done, 3, 3600.0, document.get());

        ann = project->addResource();
        bob = project->addResource();
        auto *annStaff = dynamic_cast<Staff *>(project->resourceFromID(ann));
        annStaff->setTitleValue(QStringLiteral("Ann"));
        annStaff->costToUse(100);
        dynamic_cast<Staff *>(project->resourceFromID(bob))->setTitleValue(QStringLiteral("Bob"));
        project->taskFromID(pour)->addResourceWithID(ann);
        project->taskFromID(dig)->addResourceWithID(ann);
        project->resourcesOrder() = {bob, ann};
        project->setTitle(title);
    }
};

// The table rows of a page, each as the list of its cells' inner texts.
inline QList<QStringList> rows(const QString &page)
{
    QList<QStringList> result;
    static const QRegularExpression row(QStringLiteral("<tr>(.*?)</tr>"),
                                        QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression cell(QStringLiteral("<t[dh][^>]*>(.*?)</t[dh]>"),
                                         QRegularExpression::DotMatchesEverythingOption);
    for (const QRegularExpressionMatch &r : row.globalMatch(page)) {
        QStringList cells;
        for (const QRegularExpressionMatch &c : cell.globalMatch(r.captured(1)))
            cells << c.captured(1);
        result << cells;
    }
    return result;
}

// The raw text of each row, openings included.
inline QStringList rawRows(const QString &page)
{
    QStringList result;
    static const QRegularExpression row(QStringLiteral("\n<tr>(.*?)\n</tr>"),
                                        QRegularExpression::DotMatchesEverythingOption);
    for (const QRegularExpressionMatch &r : row.globalMatch(page))
        result << r.captured(1);
    return result;
}

} // namespace reporttest
