/*
 * Declares the adapter that lets scheduling code work on a live document through the abstract
 * SchedulingEnvironment. Its one piece of state is the document pointer, from which the private
 * lookups reach the engine and the calendar whenever an override needs them.
 */
#pragma once

#include "model/SchedulingEnvironment.h"

class ProjectHost;
class VLDocument;

// The scheduling environment of a document: task walks on the project's working-time lines, snaps on
// the project calendar of the settings, effort units and duration text from the settings.
class DocumentSchedulingEnvironment : public SchedulingEnvironment
{
public:
    // A null document is accepted: the lookups test the pointer, and the overrides then give their
    // fallback values.
    explicit DocumentSchedulingEnvironment(ProjectHost *document) : m_document(document) {}

    OptionalDate addWorkTimeIntervalDuration(const TaskProtocolMTG *task, double duration, Date start,
                                             bool forStartDate) override;
    OptionalDate minusWorkTimeIntervalDuration(const TaskProtocolMTG *task, double duration, Date end,
                                               bool forStartDate) override;
    OptionalDate addWorkTimeIntervalEffort(const TaskProtocolMTG *task, double effort, Date start,
                                           bool forStartDate) override;
    OptionalDate minusWorkTimeIntervalEffort(const TaskProtocolMTG *task, double effort, Date end,
                                             bool forStartDate) override;
    qint64 workSeconds(const TaskProtocolMTG *task, OptionalDate start, OptionalDate end) override;
    qint64 effortSeconds(const TaskProtocolMTG *task, OptionalDate start, OptionalDate end) override;

    OptionalDate calendarAddWorkTimeInterval(double seconds, OptionalDate date, bool forStartDate) override;
    OptionalDate calendarMinusWorkTimeInterval(double seconds, OptionalDate date, bool forStartDate) override;
    Date defaultStartDateForProject() override;

    double effortUnitLength(int unit) const override;
    std::optional<double> durationFromText(const QString &text) const override;
    QString textFromDuration(double seconds) const override;
    QString textFromEffort(double seconds) const override;
    void refreshAll() override;

private:
    // Writing "class" in the return type declares the name on the spot, so this header does not
    // need the worktime headers.
    class VLTimeLines *engine() const;
    class VLCalendar *calendar() const;

    // Not owned: nothing here deletes it, so the document has to outlive this object.
    ProjectHost *m_document;
};
