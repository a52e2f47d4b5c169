#include "document/VLDocument.h"

#include "model/DataContainer.h"
#include "model/Project.h"
#include "scheduling/DocumentSchedulingEnvironment.h"
#include "worktime/VLTimeLines.h"

#include <QTimer>

namespace {

// The working-time lines grown past the plan's end in idle turns, after an opening and after each
// change, so that the first re-date that reaches there does not build them while a person waits.
void growTimeLinesAhead(Project *project)
{
    if (VLTimeLines *lines = project ? project->timeLines() : nullptr)
        lines->growAheadWhileIdle([project] { return project->endDate(); });
}

} // namespace

VLDocument::VLDocument()
{
    m_ownedSettings = ProjectSettings::initWithDefaults(this);
    m_settings = m_ownedSettings.get();
    m_environment = std::make_unique<DocumentSchedulingEnvironment>(this);
}

VLDocument::~VLDocument()
{
    // A save or a recovery copy being written is finished, not cut off half-way.
    waitForSave();
    waitForAutosave();
    // The project's teardown still reads the document and its settings; let it go first.
    m_project.reset();
    m_dataContainer.reset();
}

void VLDocument::setProject(Project *project)
{
    if (m_project.get() == project)
        return;
    // Records made ahead for the project that goes describe nothing of the new one.
    m_recordsAhead.reset();
    m_project.reset(project);
    growTimeLinesAhead(project);
}

void VLDocument::adoptProjectSettings(std::unique_ptr<ProjectSettings> settings)
{
    if (!settings)
        return;
    m_ownedSettings = std::move(settings);
    m_settings = m_ownedSettings.get();
}

void VLDocument::setSchedulingEnvironment(std::unique_ptr<SchedulingEnvironment> environment)
{
    if (environment)
        m_environment = std::move(environment);
}

DataContainer *VLDocument::dataContainer()
{
    if (!m_dataContainer)
        m_dataContainer = std::make_unique<DataContainer>(this);
    return m_dataContainer.get();
}

void VLDocument::updateChangeCount(int kind)
{
    switch (kind) {
    case kChangeDone:
    case kChangeRedone:
        ++m_changeCount;
        m_contentState = ++m_lastContentState;
        break;
    case kChangeUndone:
        // Told without the state it went back to: content no save holds.
        --m_changeCount;
        m_contentState = ++m_lastContentState;
        break;
    case kChangeCleared:
        m_changeCount = 0;
        m_savedContentState = m_contentState;
        m_discardable = false;
        break;
    case kChangeDiscardable:
        m_discardable = true;
        break;
    default:
        break;
    }
    contentChanged(kind);
}

void VLDocument::contentRestored(int kind, quint64 state)
{
    m_changeCount += kind == kChangeUndone ? -1 : 1;
    m_contentState = state;
    contentChanged(kind);
}

void VLDocument::contentChanged(int kind)
{
    if (kind == kChangeDone || kind == kChangeUndone || kind == kChangeRedone) {
        ++m_changeNotices;
        scheduleAutosave();
    }
    // A change, and the end of an opening (cleared once the project is whole).
    if (kind == kChangeDone || kind == kChangeUndone || kind == kChangeRedone || kind == kChangeCleared)
        growTimeLinesAhead(m_project.get());
    // Checked once the edit has run to its end: the notice may come before the change it announces.
    if ((kind == kChangeDone || kind == kChangeRedone) && m_project) {
        if (!m_yearsCheck) {
            m_yearsCheck = std::make_unique<QTimer>();
            m_yearsCheck->setSingleShot(true);
            m_yearsCheck->setInterval(0);
            m_yearsCheck->callOnTimeout([this] { keepPlanWithinYears(); });
        }
        m_yearsCheck->start();
    }
    if (m_windowController)
        m_windowController->documentChangeCountChanged();
}

qint64 VLDocument::takeNextCalendarID()
{
    if (!m_project)
        return 0;
    const qint64 id = m_project->calendarCurID();
    m_project->setCalendarCurID(id + 1);
    return id;
}

QList<VLCalendar *> VLDocument::calendars() const
{
    QList<VLCalendar *> result;
    if (m_project) {
        for (const VLCalendarPtr &calendar : m_project->calendars())
            result.append(calendar.get());
    }
    return result;
}

QString VLDocument::newCalendarName() const
{
    return m_project ? m_project->newCalendarName() : VLCalendarHost::newCalendarName();
}

OptionalDate VLDocument::projectEndDate() const
{
    return m_project ? m_project->endDate() : std::nullopt;
}

int VLDocument::projectDirection() const
{
    return m_project ? int(m_project->direction()) : 0;
}

OptionalDate VLDocument::timeLinesAddWorkTime(double duration, Date startDate, bool forStartDate)
{
    VLTimeLines *lines = m_project ? m_project->timeLines() : nullptr;
    return lines ? lines->addWorkTimeIntervalDuration(nullptr, duration, startDate, forStartDate) : std::nullopt;
}

OptionalDate VLDocument::timeLinesMinusWorkTime(double duration, Date endDate, bool forStartDate)
{
    VLTimeLines *lines = m_project ? m_project->timeLines() : nullptr;
    return lines ? lines->minusWorkTimeIntervalDuration(nullptr, duration, endDate, forStartDate) : std::nullopt;
}

double VLDocument::timeLinesWorkSeconds(Date startDate, Date endDate)
{
    VLTimeLines *lines = m_project ? m_project->timeLines() : nullptr;
    return lines ? double(lines->workSeconds(nullptr, startDate, endDate)) : 0.0;
}

void VLDocument::recordLastSelectedTaskAsEdited()
{
    if (m_project)
        m_project->recordLastSelectedTask();
}

void VLDocument::refreshTimeLines()
{
    if (m_environment)
        m_environment->refreshAll();
}

void VLDocument::enumerateStartDatesInWBSOrder()
{
    if (m_project)
        m_project->reDateAllTasks();
}
