#include "model/Staff.h"

#include "model/ProjectHost.h"
#include "model/Materials.h"
#include "model/NumberFormatterSettings.h"
#include "model/Project.h"
#include "platform/Localized.h"
#include "worktime/VLTimeLines.h"
#include "model/GraphGeneration.h"
#include "model/TaskProtocol.h"
#include "appearance/AppColors.h"
#include "worktime/VLCalendar.h"

#include <cmath>

Staff::Staff(ProjectHost *document) : ResourceProtocolGSE(document) {}

std::unique_ptr<Staff> Staff::initWithDefaultsAndTitle(const QString &title, ProjectHost *document)
{
    auto staff = std::make_unique<Staff>(document);
    if (Project *p = staff->project()) {
        staff->m_uniqueID = p->resourceCurID();
        p->setResourceCurID(staff->m_uniqueID + 1);
    }
    staff->m_productivity = 100.0;
    staff->m_unit = 100.0;
    staff->m_title = !title.isEmpty()
        ? title
        : QStringLiteral("%1 %2").arg(TQLocalized::string(QStringLiteral("Resource"))).arg(staff->m_uniqueID + 1);
    staff->m_color = AppColors::defaultResourceColor().toQColor();
    return staff;
}

std::unique_ptr<Staff> Staff::initWithFactoryObject(const ResourceRecordValues &record, ProjectHost *document)
{
    auto staff = std::make_unique<Staff>(document);
    staff->readSharedFields(record);
    staff->m_productivity = std::isfinite(record.productivity) ? std::trunc(record.productivity) : 100.0;
    staff->m_totalHours = record.totalHours;
    staff->m_emails = record.emails;
    staff->m_addresses = record.addresses;
    staff->m_phoneNumbers = record.phoneNumbers;
    staff->m_calendarID = record.calendarID;
    return staff;
}

std::unique_ptr<Staff> Staff::initFromMaterial(const Materials &material, ProjectHost *document)
{
    auto staff = std::make_unique<Staff>(document);
    staff->copySharedFields(material);
    staff->m_unit = 100.0;
    staff->m_productivity = 100.0;
    staff->rescaleAssignments([](double) { return 100.0; });
    return staff;
}

std::unique_ptr<Staff> Staff::toStaffFrom(const ResourceProtocolGSME &resource, ProjectHost *document)
{
    const auto *material = dynamic_cast<const Materials *>(&resource);
    return material ? initFromMaterial(*material, document) : nullptr;
}

// The project is named rather than taken from the document: while a stored project is rebuilt (an
// undo step, a baseline) the document still holds the project it replaces.
void Staff::linkCalendar(Project *project)
{
    if (!project || !m_document)
        return;
    if (m_calendarID && project->calendarsDictionary().contains(*m_calendarID)) {
        VLCalendar *held = project->calendarsDictionary().value(*m_calendarID);
        for (const VLCalendarPtr &calendar : project->calendars()) {
            if (calendar.get() == held)
                m_linkedCalendar = calendar;
        }
        return;
    }
    std::shared_ptr<VLCalendar> calendar = VLCalendar::initWithResource(m_title, m_document);
    if (m_document->project() != project) {
        // The calendar took its identifier from the document's present project; this one counts its own.
        calendar->setUniqueID(project->calendarCurID());
        project->setCalendarCurID(project->calendarCurID() + 1);
    }
    m_calendarID = calendar->uniqueID();
    m_linkedCalendar = calendar;
    project->addCalendar(std::move(calendar));
}

// Read for every task and day a re-date reaches, and on a project not yet the document's (an undo
// step's): the link is the one made in the person's own project, not looked up in the document's.
VLCalendar *Staff::calendar() const
{
    if (m_calendar)
        return m_calendar.get();
    VLCalendar *linked = m_linkedCalendar.lock().get();
    return linked && m_calendarID && linked->uniqueID() == *m_calendarID ? linked : nullptr;
}

VLCalendar *Staff::workingCalendar() const
{
    if (VLCalendar *own = calendar())
        return own;
    const Project *p = project();
    return p ? p->projectCalendar() : nullptr;
}

qint64 Staff::unitsForAssign() const
{
    return qint64(std::trunc(std::min(m_unit, 100.0)));
}

void Staff::parametersChanged()
{
    // The assigned tasks' rates follow the units and productivity.
    assignmentgeneration::bump();
    if (VLTimeLines *lines = timeLines())
        lines->changeResourcesParameters({m_uniqueID});
}

void Staff::unit(double value)
{
    // The units and the assignments they are written into are one undo step: each assignment's own
    // request for a step is covered by this one.
    const auto edit = [&] {
        const RateChange rateChange(this);
        // Each task's new assignment would start a pass: what they reach is re-dated in one walk at the end.
        const CriticalPathHold criticalPath(project());
        const PassBatch passes(project(), true);
        const double old = m_unit;
        m_unit = value >= 0.0 && value <= kMaxUnit ? value : kMaxUnit;
        didChangeValueForKey(QStringLiteral("unit"), old, m_unit);
        parametersChanged();
        if (Project *p = project()) {
            ResourceReloadBatch batch;
            for (qint64 taskID : QList<qint64>(m_tasks.cbegin(), m_tasks.cend())) {
                TaskProtocolMTG *task = p->taskFromID(taskID);
                if (task && !task->isGroup())
                    task->setAssignment(m_unit, m_uniqueID);
            }
        }
        // An assignment above the units counts only up to them: where it stayed, the rate still changed.
        refreshTasks();
        return true;
    };
    if (m_document)
        m_document->editAsOneUndoStep(edit);
    else
        edit();
}

void Staff::productivity(double value)
{
    askForSnapshot();
    const RateChange rateChange(this);
    const double old = m_productivity;
    m_productivity = value >= kMinProductivity && value <= kMaxProductivity ? value : kMaxProductivity;
    didChangeValueForKey(QStringLiteral("productivity"), old, m_productivity);
    parametersChanged();
    reloadData();
    refreshTasks();
}

void Staff::costToUse(double value)
{
    storeCost(m_costToUse, value, QStringLiteral("costToUse"));
    parametersChanged();
    reloadData();
    reloadTasksCosts();
}

void Staff::costPerHour(double value)
{
    storeCost(m_costPerHour, value, QStringLiteral("costPerHour"));
    parametersChanged();
    reloadData();
    reloadTasksCosts();
}

void Staff::setTitle(const QString &value)
{
    if (value == m_title)
        return;
    // The resource's calendar carries its name.
    const Project *p = project();
    if (VLCalendar *calendar = p && m_calendarID ? p->calendarsDictionary().value(*m_calendarID) : nullptr)
        calendar->setTitle(value);
    ResourceProtocolGSME::setTitle(value);
}

void Staff::addUnits(double step)
{
    unit(m_unit > kMaxUnit - step ? kMaxUnit : m_unit + step);
}

void Staff::minusUnits(double step)
{
    unit(m_unit > step ? m_unit - step : 1.0);
}

void Staff::addEfficiency(double step)
{
    productivity(m_productivity > kMaxProductivity - step ? kMaxProductivity : m_productivity + step);
}

void Staff::minusEfficiency(double step)
{
    productivity(m_productivity > step ? m_productivity - step : 1.0);
}

QString Staff::unitStringValue() const
{
    return NumberFormatterSettings::formatterGroupSymbol(m_unit, 0, 3) + QLatin1Char('%');
}

QString Staff::productivityStringValue() const
{
    return NumberFormatterSettings::formatterGroupSymbol(m_productivity, 0, 3) + QLatin1Char('%');
}

// The cost per use is paid in proportion to the units; the hourly cost for the effort hours the
// resource puts into the task (none for a milestone).
double Staff::costForTask(qint64 taskID)
{
    return costOfTask(taskID);
}

double Staff::costOfTask(qint64 taskID) const
{
    const Project *p = project();
    const TaskProtocolMTG *task = p ? p->taskFromID(taskID) : nullptr;
    if (!task || task->isGroup() || !m_tasks.contains(taskID))
        return 0.0;
    const double units = task->resources().value(m_uniqueID, 0.0);
    const double perUse = units / 100.0 * m_costToUse;
    // Measuring the effort walks the working-time lines; without an hourly cost it adds nothing.
    if (m_costPerHour == 0.0)
        return perUse;
    return perUse + m_costPerHour * (task->assignmentEffortForResource(m_uniqueID) / 3600.0);
}

void Staff::reloadDataNow()
{
    post("ReloadAllResourceView", m_uniqueID);
}

double Staff::totalCostFromTasks() const
{
    double sum = 0.0;
    for (qint64 taskID : m_tasks)
        sum += costOfTask(taskID);
    return sum;
}

// The project's removal calls this while the resource still lists tasks, and this asks the project
// for the removal while the project still holds it: each calls the other at most once. The removal
// destroys this object, so nothing here may follow it.
void Staff::killSelf()
{
    Project *p = project();
    if (VLTimeLines *lines = timeLines())
        lines->removeResources({m_uniqueID});
    const qint64 id = m_uniqueID;
    if (p) {
        ResourceReloadBatch batch;
        for (qint64 taskID : QList<qint64>(m_tasks.cbegin(), m_tasks.cend())) {
            if (TaskProtocolMTG *task = p->taskFromID(taskID))
                task->removeResourceWithID(id);
        }
    }
    if (p && p->resourceFromID(id) == this)
        p->removeResource(id);
}
