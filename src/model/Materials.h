#pragma once

#include "model/ResourceProtocolGSME.h"

#include <memory>

class Staff;

// A material resource: a consumable whose quantity is assigned to tasks. Its `unit` is the quantity
// consumed over all its tasks, summed again on every reload.
class Materials : public ResourceProtocolGSME
{
public:
    static constexpr double kMaxUnit = 999999999.0;

    explicit Materials(ProjectHost *document);

    // A new material: the next resource identifier, no units, no costs.
    static std::unique_ptr<Materials> initWithDefaultsAndTitle(const QString &title, ProjectHost *document);
    static std::unique_ptr<Materials> initWithFactoryObject(const ResourceRecordValues &record,
                                                            ProjectHost *document);
    // A material in place of a work resource, under the same identifier; 100 % becomes 1 unit.
    static std::unique_ptr<Materials> initFromStaff(const Staff &staff, ProjectHost *document);
    // Nothing when the resource already is a material.
    static std::unique_ptr<Materials> toMaterialsFrom(const ResourceProtocolGSME &resource, ProjectHost *document);

    int resourceType() const override { return kMaterialResource; }

    using ResourceProtocolGSME::unit;
    using ResourceProtocolGSME::costToUse;
    using ResourceProtocolGSME::costPerHour;
    void unit(double value) override;
    void costToUse(double value) override;
    void costPerHour(double value) override;
    // A plain store, without announcements.
    void setColor(const QColor &value) { m_color = value; }

    void addUnits(double step) override;
    void minusUnits(double step) override;

    QString unitStringValue() const override;

    double costForTask(qint64 taskID) override;
    void killSelf() override;

protected:
    void reloadDataNow() override;
};
