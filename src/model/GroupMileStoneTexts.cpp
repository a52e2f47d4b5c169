/*
 * Formats the cost texts of groups and milestones through one shared helper, so both kinds read
 * alike, and hands out a group's effort line key from its tally.
 */
#include "model/Group.h"
#include "model/MileStone.h"

#include "model/ProjectHost.h"
#include "model/ProjectSettings.h"
#include "worktime/VLTimeLinePieces.h"

namespace {
QString costText(const ProjectHost *document, double amount)
{
    const ProjectSettings *settings = document ? document->projectSettings() : nullptr;
    return settings ? settings->currency().stringLikeCostFromDouble(amount) : QString::number(amount, 'f', 2);
}
} // namespace

QString Group::taskCostStringValue() const
{
    return costText(host(), taskCost());
}

QString Group::totalTaskCostStringValue() const
{
    return costText(host(), totalCost());
}

QString Group::effortLineID() const
{
    return tally().key;
}

QString MileStone::taskCostStringValue() const
{
    return costText(host(), taskCost());
}

QString MileStone::totalTaskCostStringValue() const
{
    return costText(host(), totalCost());
}
