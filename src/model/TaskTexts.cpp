/*
 * Builds the texts shown for a task's progress, effort, duration, costs and assignments. Effort
 * and duration are worded by the scheduling environment and come out empty without one, while
 * amounts go through the project's currency settings. For assignments, infoStringForResource picks
 * the staff or material wording by resource type. An absent optional means the resource is not
 * assigned; an empty text means it is assigned but cannot be found or has another type.
 */
#include "model/Task.h"

#include "model/ProjectHost.h"
#include "model/NumberFormatterSettings.h"
#include "model/Project.h"
#include "model/ProjectSettings.h"
#include "model/ResourceProtocolGSME.h"
#include "platform/Localized.h"
#include "model/SchedulingEnvironment.h"
#include "model/TaskHelper.h"

#include <cmath>


// --- texts ---------------------------------------------------------------------------------------

QString Task::completedStringValue()
{
    // Progress that has begun but is under one percent must not read as 0%, so 0.4 gets the
    // special text. Other values are rounded: 99.6 reads as 100%.
    const float value = completed();
    if (value > 0.0f && value < 1.0f)
        return QStringLiteral("<1%");
    return QStringLiteral("%1%").arg(std::lround(double(value)));
}

QString Task::effortStringValue() const
{
    const SchedulingEnvironment *e = env();
    return e ? e->textFromEffort(m_effort) : QString();
}

QString Task::durationStringValue() const
{
    const SchedulingEnvironment *e = env();
    return e ? e->textFromDuration(m_duration) : QString();
}

QString Task::status()
{
    return TaskHelper::completeString(double(completed()));
}

namespace {
// Without project settings there is no currency to apply, so the amount is a plain number with two
// decimals.
QString costText(const Task &task, double amount)
{
    const ProjectHost *document = task.host();
    const ProjectSettings *settings = document ? document->projectSettings() : nullptr;
    return settings ? settings->currency().stringLikeCostFromDouble(amount) : QString::number(amount, 'f', 2);
}

QString wholeNumber(double value)
{
    return NumberFormatterSettings::formatterGroupSymbol(value, 0, 0);
}
} // namespace

QString Task::taskCostStringValue() const
{
    return costText(*this, m_taskCost);
}

QString Task::totalTaskCostStringValue() const
{
    return costText(*this, totalCost());
}

QString Task::infoStringForStaffResource(qint64 resourceID) const
{
    const Project *p = project();
    const ResourceProtocolGSME *resource = p ? p->resourceFromID(resourceID) : nullptr;
    if (!resource)
        return QString();
    // Rounded before the comparison, so 99.7 of 100 units counts as a full assignment and shows
    // the bare title. 50 of 100 adds "[50% of 100%]".
    const double assigned = std::round(m_resources.value(resourceID));
    if (resource->unit() == assigned)
        return resource->title();
    return resource->title()
           + QStringLiteral(" [%1% %2 %3%]")
                 .arg(wholeNumber(assigned), TQLocalized::string(QStringLiteral("of")))
                 .arg(qint64(resource->unit()));
}

QString Task::infoStringForMaterialResource(qint64 resourceID) const
{
    const Project *p = project();
    const ResourceProtocolGSME *resource = p ? p->resourceFromID(resourceID) : nullptr;
    if (!resource)
        return QString();
    // Fractions are cut first: 1.9 becomes 1 and shows the title alone, 3.7 adds "[3]".
    const double quantity = std::trunc(m_resources.value(resourceID));
    if (quantity < 2)
        return resource->title();
    return resource->title() + QStringLiteral(" [%1]").arg(wholeNumber(quantity));
}

std::optional<QString> Task::infoStringForResource(qint64 resourceID) const
{
    if (!m_resources.contains(resourceID))
        return std::nullopt;
    const Project *p = project();
    const ResourceProtocolGSME *resource = p ? p->resourceFromID(resourceID) : nullptr;
    if (!resource)
        return QString();
    switch (resource->resourceType()) {
    case ResourceProtocolGSME::kWorkResource: return infoStringForStaffResource(resourceID);
    case ResourceProtocolGSME::kMaterialResource: return infoStringForMaterialResource(resourceID);
    default: return QString();
    }
}

std::optional<QString> Task::assignmentStringValueForResourceID(qint64 resourceID) const
{
    if (!m_resources.contains(resourceID))
        return std::nullopt;
    const Project *p = project();
    const ResourceProtocolGSME *resource = p ? p->resourceFromID(resourceID) : nullptr;
    // Units are cut, not rounded: 49.7 reads as 49. The staff text starts with a space, the
    // material text does not.
    const QString units = wholeNumber(std::trunc(m_resources.value(resourceID)));
    if (resource && resource->resourceType() == ResourceProtocolGSME::kWorkResource)
        return QStringLiteral(" %1% %2").arg(units, TQLocalized::string(QStringLiteral("assigned")).toLower());
    if (resource && resource->resourceType() == ResourceProtocolGSME::kMaterialResource)
        return QStringLiteral("%1 %2").arg(units, TQLocalized::string(QStringLiteral("units assigned")));
    return QString();
}
