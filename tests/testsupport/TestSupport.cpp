/*
 * Backs the tests with local dates built by the date library, a project emptied of its tasks, and
 * an event loop turned a set number of times.
 */
#include "TestSupport.h"

#include "model/Project.h"
#include "platform/DateLib.h"

#include <QCoreApplication>
#include <QList>
#include <QTest>

namespace testsupport {

Date localDate(int year, int month, int day, int hour, int minute, int second)
{
    DateComponents c;
    c.year = year;
    c.month = month;
    c.day = day;
    c.hour = hour;
    c.minute = minute;
    c.second = second;
    return DateLib::dateFromComponents(c);
}

void removeAllTasks(Project *project)
{
    // The ids are copied first, since removing a task while walking the project's own collection
    // could upset the walk.
    QList<qint64> existing;
    for (const auto &[id, task] : project->allTasks())
        existing.append(id);
    for (qint64 id : existing)
        project->removeTask(id);
}

void settle(int rounds, int waitMs)
{
    for (int i = 0; i < rounds; ++i) {
        QCoreApplication::processEvents();
        if (waitMs > 0)
            QTest::qWait(waitMs);
    }
}

} // namespace testsupport
