#pragma once

#include "model/ProjectSettings.h"

#include <QString>

#include <memory>

class Project;
class DataContainer;
class SchedulingEnvironment;
class TaskProtocolMTG;

// What the model asks of the chart's row keeper; the chart implements it, headless use leaves it empty.
class RowOrganaizerInterface
{
public:
    virtual ~RowOrganaizerInterface() = default;
    virtual void refreshTreeTasks() {}
    virtual void insertTaskToTree(TaskProtocolMTG *, qint64 /*afterTaskID*/, qint64 /*fatherID*/) {}
    virtual void reDrawAllRow() {}
};

// What the model asks of the task outline table.
class GantaTableInterface
{
public:
    virtual ~GantaTableInterface() = default;
    virtual void reloadData() {}
};

// What the model asks of the chart canvas.
class GantViewInterface
{
public:
    virtual ~GantViewInterface() = default;
    virtual void updateGrid() {}
};

// What the model asks of the editing organizer.
class ProjectOrginizerInterface
{
public:
    virtual ~ProjectOrginizerInterface() = default;
    // Identifier of the last selected task, 0 when none is selected.
    virtual qint64 lastSelectTaskID() const { return 0; }
};

// The hub of one open project: it owns the model and its per-document services, and reaches the
// views only through the interfaces above, which the user interface sets.
class VLDocument : public ProjectSettingsHost
{
public:
    // A new document: default settings, scheduling on the settings' calendar, no project yet.
    VLDocument();
    ~VLDocument() override;
    VLDocument(const VLDocument &) = delete;
    VLDocument &operator=(const VLDocument &) = delete;

    Project *project() const { return m_project.get(); }
    // Takes the project over; the project's constructors call it themselves.
    void setProject(Project *project);
    Project *takeProject() { return m_project.release(); }

    ProjectSettings *projectSetings() const { return m_settings; }
    void setProjectSetings(ProjectSettings *settings) override { m_settings = settings; }
    // Takes settings over (built from a record); they are the document's settings from now on.
    void adoptProjectSetings(std::unique_ptr<ProjectSettings> settings);

    // What calendars and settings ask of their document.
    VLDocument *hostDocument() const override { return const_cast<VLDocument *>(this); }
    qint64 takeNextCalendarID() override;
    QList<VLCalendar *> calendars() const override;
    QString newCaledarName() const override;
    OptionalDate projectEndDate() const override;
    int projectDirection() const override;
    OptionalDate timeLinesAddWorkTime(double duration, Date startDate, bool forStartDate) override;
    OptionalDate timeLinesMinusWorkTime(double duration, Date endDate, bool forStartDate) override;
    double timeLinesWorkSeconds(Date startDate, Date endDate) override;
    void recordLastSelectedTaskAsEdited() override;
    void markDocumentEdited() override { updateChangeCount(0); }
    void refreshTimeLines() override;
    void enumerateStartDatesInWBSOrder() override;

    SchedulingEnvironment *schedulingEnvironment() const { return m_environment.get(); }
    void setSchedulingEnvironment(std::unique_ptr<SchedulingEnvironment> environment);

    DataContainer *dataContainer();

    RowOrganaizerInterface *rowOrganizer() const { return m_rowOrganizer; }
    void setRowOrganizer(RowOrganaizerInterface *value) { m_rowOrganizer = value; }
    GantaTableInterface *gantTableViewController() const { return m_gantTable; }
    void setGantTableViewController(GantaTableInterface *value) { m_gantTable = value; }
    GantViewInterface *gantView() const { return m_gantView; }
    void setGantView(GantViewInterface *value) { m_gantView = value; }
    ProjectOrginizerInterface *projectOrganizer() const { return m_projectOrganizer; }
    void setProjectOrganizer(ProjectOrginizerInterface *value) { m_projectOrganizer = value; }

    QString displayName() const { return m_displayName; }
    void setDisplayName(const QString &value) { m_displayName = value; }

    // 0 marks the document edited; the count says how many edits are unsaved.
    void updateChangeCount(int kind);
    int changeCount() const { return m_changeCount; }

private:
    std::unique_ptr<ProjectSettings> m_ownedSettings;
    ProjectSettings *m_settings = nullptr;
    std::unique_ptr<SchedulingEnvironment> m_environment;
    std::unique_ptr<Project> m_project;
    std::unique_ptr<DataContainer> m_dataContainer;
    RowOrganaizerInterface *m_rowOrganizer = nullptr;
    GantaTableInterface *m_gantTable = nullptr;
    GantViewInterface *m_gantView = nullptr;
    ProjectOrginizerInterface *m_projectOrganizer = nullptr;
    QString m_displayName;
    int m_changeCount = 0;
};
