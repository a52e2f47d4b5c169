#pragma once

#include "model/ProjectHost.h"
#include "model/TMTimePeriodCollection.h"
#include "platform/Observable.h"
#include "model/GraphGeneration.h"
#include "worktime/TimeLinesInterfaces.h"

#include <QColor>
#include <QSet>
#include <QString>
#include <QVariantList>

#include <functional>
#include <memory>
#include <optional>

class Project;
class VLTimeLines;
class VLCalendar;
class ProjectHost;
class VLDocument;

// The values of a stored resource record; the record class fills them and a resource is rebuilt
// from them. A number the record lacks stays at its zero here.
struct ResourceRecordValues
{
    int typeR = 1; // 1 work, 2 material
    QVariantList attachments;
    QString notes;
    qint64 uniqueID = 0;
    QString title;
    double costToUse = 0.0;
    double costPerHour = 0.0;
    double totalCost = 0.0; // no number: worked out from the tasks on the first ask
    qint64 totalUses = 0;
    QList<qint64> tasks;
    std::shared_ptr<VLCalendar> calendar;
    std::optional<qint64> calendarID;
    double unit = 0.0;
    QColor color;
    TMTimePeriodCollection periodsForVisualDiagram;
    // Work resources only.
    double productivity = 100.0;
    qint64 totalHours = 0;
    QStringList emails;
    QStringList addresses;
    QStringList phoneNumbers;
};

// What work and material resources share; the project, the tasks and the views hold resources
// through it. The shared fields and the operations whose rules do not depend on the kind live here.
// The working-time engine reads resources as TimeLinesResource.
class ResourceProtocolGSME : public Observable, public TimeLinesResource
{
public:
    enum Kind : int { kWorkResource = 1, kMaterialResource = 2 };

    // Upper bounds of the cost fields.
    static constexpr double kMaxCostToUse = 999999999.99;
    static constexpr double kMaxCostPerHour = 999999.99;

    explicit ResourceProtocolGSME(ProjectHost *document)
        : m_document(document), m_hostDocument(documentOf(document))
    {
    }
    ~ResourceProtocolGSME() override = default;

    virtual int resourceType() const = 0;
    bool isStaff() const { return resourceType() == kWorkResource; }

    // Plain accessors.
    // The document, handed on to what reports to it; the plan itself asks its host.
    VLDocument *document() const { return m_hostDocument; }
    ProjectHost *host() const { return m_document; }
    void setDocument(ProjectHost *document)
    {
        m_document = document;
        m_hostDocument = documentOf(document);
    }
    Project *project() const;
    qint64 uniqueID() const { return m_uniqueID; }
    void setUniqueID(qint64 value) { m_uniqueID = value; }
    QString title() const { return m_title; }
    // Stores without any announcement (a contact import, a file import).
    void setTitleValue(const QString &value) { m_title = value; }
    QString notes() const { return m_notes; }
    void setNotes(const QString &value) { m_notes = value; }
    const QVariantList &attachments() const { return m_attachments; }
    void setAttachments(const QVariantList &value) { m_attachments = value; }
    // Every change of the list is an assignment change: what tasks keep of it is worked out anew.
    const QSet<qint64> &tasks() const { return m_tasks; }
    void setTasks(const QSet<qint64> &value)
    {
        m_tasks = value;
        assignmentgeneration::bump();
    }
    // Lists the task without reloading the resource's load.
    void insertTaskID(qint64 taskID)
    {
        m_tasks.insert(taskID);
        assignmentgeneration::bump();
    }
    // Maximum units in percent (work) or quantity consumed over all tasks (material).
    double unit() const override { return m_unit; }
    bool isWorkResource() const override { return resourceType() == kWorkResource; }
    // Materials add nothing to a task's rate; work resources answer their own.
    double productivity() const override { return 100.0; }
    double costToUse() const { return m_costToUse; }
    double costPerHour() const { return m_costPerHour; }
    // Worked out on the first ask after a reload, not at the reload: a pass re-dates thousands of tasks
    // and nothing may be showing the resource.
    double totalCost() const;
    void setTotalCost(double value)
    {
        m_totalCost = value;
        m_costStale = false;
    }
    // The number of assigned tasks; the stored count is kept only for the record.
    qint64 totalUses() const { return qint64(m_tasks.size()); }
    qint64 storedTotalUses() const { return m_totalUses; }
    void setTotalUses(qint64 value) { m_totalUses = value; }
    std::optional<qint64> calendarID() const { return m_calendarID; }
    void setCalendarID(std::optional<qint64> value) { m_calendarID = value; }
    // The calendar object the resource holds itself (a file's), possibly absent; stored with the resource.
    VLCalendar *realCalendar() const { return m_calendar.get(); }
    const std::shared_ptr<VLCalendar> &calendarObject() const { return m_calendar; }
    void setCalendar(std::shared_ptr<VLCalendar> calendar) { m_calendar = std::move(calendar); }
    // The resource's own calendar, none when the resource follows the project calendar (what the
    // working-time engine reads). A work resource also finds it in the project by its identifier.
    VLCalendar *calendar() const override { return m_calendar.get(); }
    // The calendar the resource works by: its own, or for a work resource without one the project
    // calendar.
    virtual VLCalendar *workingCalendar() const { return m_calendar.get(); }
    // The colour, or the palette's default task colour when none is set.
    QColor color() const;
    QColor colorValue() const { return m_color; }
    // The load periods, worked out on the first ask after a reload (see totalCost).
    const TMTimePeriodCollection &periodsForVisualDiagram() const;
    // The load periods wait for their first ask since a reload.
    bool loadPending() const { return m_periodsStale; }
    // For tasks given back other numbers without a reload: the total cost is worked out again on
    // the next ask, with no announcement.
    void forgetTotalCost() const { m_costStale = true; }

    // Bookkeeping of assignments; the task side is the task's `resources`.
    void addTaskWithID(qint64 taskID);
    void removeTaskWithID(qint64 taskID);
    virtual void killSelf() = 0;
    // Re-dates the assigned tasks in WBS order.
    void refreshTasks();
    // Held across a change of the resource's rate (units, productivity, kind): whether each assigned
    // task stood where its relations put it is judged before the change, so that the new lengths do
    // not make a task placed by its relations look moved by hand.
    class RateChange
    {
    public:
        explicit RateChange(ResourceProtocolGSME *resource);
        ~RateChange();
        RateChange(const RateChange &) = delete;
        RateChange &operator=(const RateChange &) = delete;

    private:
        Project *m_project = nullptr;
        QList<qint64> m_tasks;
    };

    // Setters with side effects: each asks for an undo snapshot before it stores.
    virtual void unit(double value) = 0;
    virtual void costToUse(double value) = 0;
    virtual void costPerHour(double value) = 0;
    void color(const QColor &value);
    // A new name: announced to the resource view and to the assigned tasks' labels.
    virtual void setTitle(const QString &value);

    // Steppers; each goes through its setter.
    virtual void addUnits(double step) = 0;
    virtual void minusUnits(double step) = 0;
    void addCostUse(double step);
    void minusCostUse(double step);
    void addCostHour(double step);
    void minusCostHour(double step);

    // Texts.
    virtual QString unitStringValue() const = 0;
    QString costToUseStringValue() const;
    QString costPerHourStringValue() const;

    // Costs and load.
    virtual double costForTask(qint64 taskID) = 0;
    // Marks the load periods and the total cost for working out on the next ask and announces them;
    // inside a ResourceReloadBatch the announcement is made once, when the batch ends.
    void reloadData();
    void reloadTasksCosts();
    TMTimePeriodCollection createPeriodsForVisualDiagram() const;

    void calendarWasChanged(const VLCalendar *calendar);

protected:
    // Copies the fields both kinds share from a resource of the other kind.
    void copySharedFields(const ResourceProtocolGSME &source);
    // After a change of kind: every task's share of this resource becomes `rescale` of what it was.
    void rescaleAssignments(const std::function<double(double)> &rescale);
    void readSharedFields(const ResourceRecordValues &record);
    void askForSnapshot() const;
    // Stores a cost after the undo snapshot, never below zero, and announces it under `key`.
    void storeCost(double &field, double value, const QString &key);
    void post(const char *name, const QVariant &object) const;
    VLTimeLines *timeLines() const;
    QString costText(double amount) const;
    // Announces a reload; the values it changes are worked out when asked.
    virtual void reloadDataNow() = 0;
    // Load periods handed in for this reload are taken as they are.
    void markLoadStale();
    // The total cost from the present assignments; by default the stored one.
    virtual double totalCostFromTasks() const { return m_totalCost; }

    ProjectHost *m_document = nullptr;
    VLDocument *m_hostDocument = nullptr;
    QVariantList m_attachments;
    qint64 m_uniqueID = -1;
    QSet<qint64> m_tasks;
    std::shared_ptr<VLCalendar> m_calendar;
    double m_costPerHour = 0.0;
    double m_costToUse = 0.0;
    QString m_notes;
    QString m_title;
    mutable double m_totalCost = 0.0;
    qint64 m_totalUses = 0;
    double m_unit = 0.0;
    QColor m_color;
    mutable TMTimePeriodCollection m_periodsForVisualDiagram;
    mutable bool m_costStale = false;
    mutable bool m_periodsStale = false;
    std::optional<qint64> m_calendarID;
    // The reload batch that lists this resource already (a pass re-dates each of its tasks).
    friend class ResourceReloadBatch;
    mutable quint64 m_deferredInBatch = 0;
};

// What work resources add: productivity in percent (100 normal), total hours and contact data.
class ResourceProtocolGSE : public ResourceProtocolGSME
{
public:
    using ResourceProtocolGSME::ResourceProtocolGSME;

    double productivity() const override = 0;
    virtual void productivity(double value) = 0;
    virtual qint64 unitsForAssign() const = 0;
    virtual void addEfficiency(double step) = 0;
    virtual void minusEfficiency(double step) = 0;
    virtual QString productivityStringValue() const = 0;
};

// While one is alive, the resources' reloads (load periods, total cost) are gathered and run once per
// resource when the outermost batch ends. An edit that assigns a resource to many tasks would otherwise
// rebuild the resource's whole load once per task. Resources are remembered by identifier, so one
// removed meanwhile is simply skipped.
class ResourceReloadBatch
{
public:
    ResourceReloadBatch();
    ~ResourceReloadBatch();
    ResourceReloadBatch(const ResourceReloadBatch &) = delete;
    ResourceReloadBatch &operator=(const ResourceReloadBatch &) = delete;

    static bool isRunning();
    static void defer(const ResourceProtocolGSME *resource);
};
