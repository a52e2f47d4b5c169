#pragma once

#include "platform/Observable.h"
#include "worktime/TimeLinesInterfaces.h"

#include <QSet>
#include <QString>

// What work and material resources share; the project and the tasks hold resources through it.
class ResorceProtocolGSME : public Observable, public TimeLinesResource
{
public:
    enum Kind : int { kWorkResource = 1, kMaterialResource = 2 };

    ~ResorceProtocolGSME() override = default;

    virtual int resourceType() const = 0;
    virtual qint64 uniqueID() const = 0;
    virtual QString title() const = 0;
    // Maximum units in percent (work) or quantity consumed (material).
    double unit() const override = 0;
    bool isWorkResource() const override { return resourceType() == kWorkResource; }
    double productivity() const override { return 100.0; }
    VLCalendar *calendar() const override { return nullptr; }
    virtual QSet<qint64> &tasks() = 0;
    virtual void addTaskWithID(qint64 taskID) = 0;
    virtual void removeTaskWithID(qint64 taskID) = 0;
    virtual void reloadDatas() = 0;
    virtual double costForTask(qint64 taskID) = 0;
    virtual void killSelf() = 0;
    virtual qint64 calendarID() const { return -1; }
};

// What work resources add: productivity in percent, 100 being normal.
class ResourceProtocolGSE : public ResorceProtocolGSME
{
public:
    virtual qint64 unitsForAssign() const = 0;
};
