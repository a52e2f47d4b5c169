#pragma once

#include "MSPImportPlan.h"
#include "MSPProject.h"
#include "platform/Date.h"

#include <QStringList>

#include <memory>

class VLDocument;

// Import conversions that need more than one element: the project calendar the file names with what it
// inherits, lags in elapsed time or in percent, and task constraints.
namespace mspimport {

// The calendar element to import as the project's: the one whose UID is the project's "CalendarUID"
// (both absent also match), a base calendar before any other. A calendar derived from a base calendar
// comes back as one element holding its base's week with its own week days over it, and its base's
// exceptions followed by its own. Null when the file names no calendar it has, or a derived one
// without a week of its own or of a base.
std::shared_ptr<MSPCalendar> projectCalendarElement(const MSPProject &tree);

// The calendar element a resource works by, folded with its bases as the project's is. Null when the
// resource follows the project calendar: it names none, the project's, or one that only derives from
// the project's without anything of its own; and when the calendar has no week.
// `followsProjectWeek`, when given, turns true for a calendar that derives straight from the project's
// and sets no week day of its own: the element then holds the project's week with the calendar's own
// dated days only, not the project's.
std::shared_ptr<MSPCalendar> resourceCalendarElement(const MSPProject &tree, const MSPResource &resource,
                                                     const std::optional<qint64> &projectCalendarUID,
                                                     bool *followsProjectWeek = nullptr);

// Log lines naming the task calendars that the model does not hold: a task's calendar other than the
// project's. `names`, when given, gets each such task's name.
QStringList calendarsNotHeld(const MSPProject &tree, const std::optional<qint64> &projectCalendarUID,
                             QStringList *names = nullptr);

// What the file says of one task's dates, for the conversions of the links that start from it.
struct TaskDates
{
    OptionalDate start;
    OptionalDate finish;
    double duration = 0; // seconds of working time
};

// The working-time lag of a link: elapsed lags are the working time the elapsed span covers from the
// predecessor's date where the lag starts (its finish for finish-to-start and finish-to-finish, its
// start otherwise); percent lags that share of the predecessor's duration. Each conversion adds a log
// line. Time lags stay as they are.
double workingLag(const MSPRelationPlan &relation, const TaskDates &predecessor, VLDocument *document, QStringList *log);

// How a task's constraint is held: pinned at the file's start (the model keeps a pinned task where it
// is), or left to the links; a constraint the model cannot hold gets a log line.
struct ConstraintDecision
{
    bool pin = false;
    QString log;
};
ConstraintDecision constraintDecision(const MSPTask &element, const OptionalDate &start, bool backward);

} // namespace mspimport
