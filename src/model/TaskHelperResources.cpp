/*
 * Builds the texts and the bar colour that an item shows for its resources, and hands the relation
 * texts on to TQRelationFormatter. A missing item or project gives an empty text or the default
 * colour, and resources the project cannot find are passed over in the titles and the colour.
 */
#include "model/TaskHelper.h"

#include "model/Project.h"
#include "model/ResourceProtocolGSME.h"
#include "model/TQRelationFormatter.h"
#include "model/TaskProtocol.h"
#include "appearance/AppColors.h"

#include <QStringList>

#include <algorithm>

namespace {
bool isDefaultTaskColor(const QColor &color)
{
    return AppColors::isColorEqualToColor(VLColor::fromQColor(color), AppColors::defaultTaskColor());
}

QColor ownColor(const TaskProtocolMTG *task)
{
    const QColor color = task->colorValue();
    return color.isValid() ? color : AppColors::defaultTaskColor().toQColor();
}
} // namespace

QString TaskHelper::resourcesStringWithTask(const TaskProtocolMTG *task)
{
    const Project *project = task ? task->project() : nullptr;
    if (!project)
        return QString();
    QStringList titles;
    for (qint64 id : task->orderResources()) {
        const ResourceProtocolGSME *resource = project->resourceFromID(id);
        // Leaving out empty titles keeps stray separators out of the joined text.
        if (resource && !resource->title().isEmpty())
            titles.append(resource->title());
    }
    return titles.join(QStringLiteral("; "));
}

QString TaskHelper::assignedResourcesWithTask(const TaskProtocolMTG *task)
{
    if (!task)
        return QString();
    QStringList texts;
    // Held in a local so that both iterators belong to one container. A hash has no dependable
    // order, which is why the texts are sorted before joining.
    const QHash<qint64, double> assigned = task->resources();
    for (auto it = assigned.constBegin(); it != assigned.constEnd(); ++it) {
        if (const std::optional<QString> text = task->infoStringForResource(it.key()))
            texts.append(*text);
    }
    // Plain comparison of the code units: capitals before small letters, whatever the locale.
    std::sort(texts.begin(), texts.end(), [](const QString &a, const QString &b) { return a.compare(b) < 0; });
    return texts.join(QStringLiteral("; "));
}

QColor TaskHelper::getTaskColorWithTask(const TaskProtocolMTG *task)
{
    if (!task)
        return AppColors::defaultTaskColor().toQColor();
    const QColor own = ownColor(task);
    if (!isDefaultTaskColor(own))
        return own;
    const QList<qint64> assigned = task->orderResources();
    // The project stays null when nothing is assigned, so the one test below covers both cases.
    const Project *project = assigned.isEmpty() ? nullptr : task->project();
    if (!project)
        return own;
    QColor last;
    for (qint64 id : assigned) {
        const ResourceProtocolGSME *resource = project->resourceFromID(id);
        if (!resource)
            continue;
        const QColor color = resource->colorValue();
        // The last resource with a colour of its own wins: default, red, blue in assignment order
        // gives blue. A resource set to the default colour counts as having none and does not
        // replace an earlier one.
        if (color.isValid() && !isDefaultTaskColor(color))
            last = color;
    }
    return last.isValid() ? last : own;
}

QString TaskHelper::dependenciesStringWithTask(const TaskProtocolMTG *task)
{
    return TQRelationFormatter::dependenciesStringWithTask(task);
}

QString TaskHelper::prerequisitesStringWithTask(const TaskProtocolMTG *task)
{
    return TQRelationFormatter::prerequisitesStringWithTask(task);
}
