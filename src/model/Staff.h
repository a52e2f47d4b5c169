#pragma once

#include "model/ResourceProtocolGSME.h"

#include <QStringList>

#include <memory>

class Materials;

// A work resource: a person whose time is assigned to tasks in percent of one full-time unit.
class Staff : public ResourceProtocolGSE
{
public:
    static constexpr double kMaxUnit = 9999.0;
    static constexpr double kMinProductivity = 1.0;
    static constexpr double kMaxProductivity = 999.0;

    explicit Staff(ProjectHost *document);

    // A new work resource: the next resource identifier, 100 % units and productivity, no costs.
    static std::unique_ptr<Staff> initWithDefaultsAndTitle(const QString &title, ProjectHost *document);
    // The stored calendar identifier is kept as it is; the project that takes the resource over links
    // it with linkCalendar once its calendars are in place.
    static std::unique_ptr<Staff> initWithFactoryObject(const ResourceRecordValues &record, ProjectHost *document);
    // Keeps the calendar identifier when the project holds that calendar; otherwise gives the resource
    // a calendar of its own in the project. Either way the person then works by that calendar.
    void linkCalendar(Project *project);
    // A work resource in place of a material, under the same identifier; its tasks get 100 %.
    static std::unique_ptr<Staff> initFromMaterial(const Materials &material, ProjectHost *document);
    // Nothing when the resource already is a work resource.
    static std::unique_ptr<Staff> toStaffFrom(const ResourceProtocolGSME &resource, ProjectHost *document);

    int resourceType() const override { return kWorkResource; }
    // The calendar the person works by, which the scheduling reads and the calendars window edits: the
    // calendar linked in its project under the person's calendar identifier; a calendar object of its
    // own that a file brought comes first. None when neither is there: the person then follows the
    // project calendar.
    VLCalendar *calendar() const override;
    VLCalendar *workingCalendar() const override;

    double productivity() const override { return m_productivity; }
    void productivity(double value) override;
    qint64 unitsForAssign() const override;
    qint64 totalHours() const { return m_totalHours; }
    void setTotalHours(qint64 value) { m_totalHours = value; }
    const QStringList &phoneNumbers() const { return m_phoneNumbers; }
    void setPhoneNumbers(const QStringList &value) { m_phoneNumbers = value; }
    const QStringList &emails() const { return m_emails; }
    void setEmails(const QStringList &value) { m_emails = value; }
    const QStringList &addresses() const { return m_addresses; }
    void setAddresses(const QStringList &value) { m_addresses = value; }

    using ResourceProtocolGSME::unit;
    using ResourceProtocolGSME::costToUse;
    using ResourceProtocolGSME::costPerHour;
    void unit(double value) override;
    void costToUse(double value) override;
    void costPerHour(double value) override;
    void setTitle(const QString &value) override;

    void addUnits(double step) override;
    void minusUnits(double step) override;
    void addEfficiency(double step) override;
    void minusEfficiency(double step) override;

    QString unitStringValue() const override;
    QString productivityStringValue() const override;

    double costForTask(qint64 taskID) override;
    void killSelf() override;

protected:
    void reloadDataNow() override;
    double totalCostFromTasks() const override;

private:
    void parametersChanged();
    double costOfTask(qint64 taskID) const;

    // The project's calendar under m_calendarID, once linked. Held weakly: the project owns it, and a
    // calendar the project let go is no longer the person's.
    std::weak_ptr<VLCalendar> m_linkedCalendar;
    double m_productivity = 100.0;
    qint64 m_totalHours = 0;
    QStringList m_phoneNumbers;
    QStringList m_emails;
    QStringList m_addresses;
};
