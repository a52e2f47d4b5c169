/*
 * Keeps a material's quantity and cost in step with the tasks that use it. New, stored and
 * converted materials are built by the factories; afterwards a cost edit stores its value, then
 * reloads the totals and the tasks' costs. The reload sums the quantity from the assignments, so a
 * quantity set by hand lasts only until the next one.
 */
#include "model/Materials.h"

#include "model/ProjectHost.h"
#include "model/NumberFormatterSettings.h"
#include "model/Project.h"
#include "model/Staff.h"
#include "platform/Localized.h"
#include "model/TaskProtocol.h"
#include "appearance/AppColors.h"

#include <cmath>

Materials::Materials(ProjectHost *document) : ResourceProtocolGSME(document) {}

std::unique_ptr<Materials> Materials::initWithDefaultsAndTitle(const QString &title, ProjectHost *document)
{
    auto material = std::make_unique<Materials>(document);
    if (Project *p = material->project()) {
        // Takes the identifier and moves the counter on before the default title is built from it:
        // identifier 7 gives the localized word followed by 7.
        material->m_uniqueID = p->resourceCurID();
        p->setResourceCurID(material->m_uniqueID + 1);
    }
    material->m_notes = QStringLiteral("");
    material->m_unit = 0.0;
    material->m_title = !title.isEmpty()
        ? title
        : QStringLiteral("%1 %2").arg(TQLocalized::string(QStringLiteral("Resource"))).arg(material->m_uniqueID);
    material->m_color = AppColors::defaultResourceColor().toQColor();
    return material;
}

std::unique_ptr<Materials> Materials::initWithFactoryObject(const ResourceRecordValues &record, ProjectHost *document)
{
    auto material = std::make_unique<Materials>(document);
    material->readSharedFields(record);
    material->m_calendarID = record.calendarID;
    return material;
}

std::unique_ptr<Materials> Materials::initFromStaff(const Staff &staff, ProjectHost *document)
{
    auto material = std::make_unique<Materials>(document);
    material->copySharedFields(staff);
    material->m_unit = 0.0;
    // Staff assignments are percentages, material ones quantities: 250 becomes 2.5.
    material->rescaleAssignments([](double units) { return units / 100.0; });
    return material;
}

std::unique_ptr<Materials> Materials::toMaterialsFrom(const ResourceProtocolGSME &resource, ProjectHost *document)
{
    const auto *staff = dynamic_cast<const Staff *>(&resource);
    return staff ? initFromStaff(*staff, document) : nullptr;
}

void Materials::unit(double value)
{
    askForSnapshot();
    const double old = m_unit;
    m_unit = value;
    didChangeValueForKey(QStringLiteral("unit"), old, m_unit);
}

void Materials::costToUse(double value)
{
    storeCost(m_costToUse, value, QStringLiteral("costToUse"));
    reloadData();
    reloadTasksCosts();
}

void Materials::costPerHour(double value)
{
    storeCost(m_costPerHour, value, QStringLiteral("costPerHour"));
    reloadData();
    reloadTasksCosts();
}

void Materials::addUnits(double step)
{
    // Compares against the limit less the step, so the sum stops at kMaxUnit.
    unit(m_unit > kMaxUnit - step ? kMaxUnit : m_unit + step);
}

void Materials::minusUnits(double step)
{
    // A step that would reach zero or below leaves 1: 5 less 3 gives 2, 5 less 5 gives 1.
    unit(m_unit > step ? m_unit - step : 1.0);
}

QString Materials::unitStringValue() const
{
    return NumberFormatterSettings::formatterGroupSymbol(m_unit, 0, 3);
}

double Materials::costForTask(qint64 taskID)
{
    const Project *p = project();
    const TaskProtocolMTG *task = p ? p->taskFromID(taskID) : nullptr;
    // A group's assignments are computed from its children, so its own cost here is zero;
    // otherwise the same use would count twice.
    if (!task || task->isGroup() || !m_tasks.contains(taskID))
        return 0.0;
    return task->resources().value(m_uniqueID, 0.0) * m_costToUse;
}

void Materials::reloadDataNow()
{
    double quantity = 0.0;
    if (const Project *p = project()) {
        for (qint64 taskID : m_tasks) {
            const TaskProtocolMTG *task = p->taskFromID(taskID);
            if (task && !task->isGroup())
                quantity += task->resources().value(m_uniqueID, 0.0);
        }
    }
    // Only the cost per use enters the total: tasks holding 2 and 3 units at 10 each give 5 units
    // and 50.
    m_unit = quantity;
    m_totalCost = m_unit * m_costToUse;
    post("ChangeResource", m_uniqueID);
}

// See Staff::killSelf: the removal destroys this object, so nothing may follow it.
void Materials::killSelf()
{
    Project *p = project();
    const qint64 id = m_uniqueID;
    if (p) {
        ResourceReloadBatch batch;
        // Walks a copy of the identifiers, since taking the resource off a task may change m_tasks
        // during the loop. The batch ends with this block, while the object still exists.
        for (qint64 taskID : QList<qint64>(m_tasks.cbegin(), m_tasks.cend())) {
            if (TaskProtocolMTG *task = p->taskFromID(taskID))
                task->removeResourceWithID(id);
        }
    }
    // A conversion keeps the identifier, so the entry is removed only while it is still this
    // object, not its replacement.
    if (p && p->resourceFromID(id) == this)
        p->removeResource(id);
}
