#pragma once

#include "model/ProjectHost.h"
#include "platform/Date.h"
#include "platform/Observable.h"

#include <QSet>
#include <QString>

class ProjectHost;
class VLDocument;
class Project;
class TaskProtocolMTG;

// Relation type codes.
enum RelationType : quint64 {
    kFinishToStart = 0,
    kFinishToFinish = 1,
    kStartToFinish = 2,
    kStartToStart = 3,
};

// A dependency between two tasks: the predecessor `from`, the successor `to`, the type and a lag in
// working seconds (negative for a lead). It carries date propagation: planning forward it bounds the
// successor's start, planning backward the predecessor's start and end.
class Relation : public Observable
{
public:
    static constexpr qint64 kTemporaryID = std::numeric_limits<qint64>::max();
    // The longest lag or lead read from outside, in working seconds: as long as the longest task.
    // Working time is laid out up to where a lag reaches, so a longer one costs more than it is worth.
    static constexpr double kMaxTimeBuffer = 72000000.0;

    // Validates, registers and schedules. Answers the new relation, the existing equal one, or null
    // when the tasks may not be linked or the relation would close a loop.
    static Relation *createDefaultFrom(qint64 from, qint64 to, ProjectHost *document);
    static Relation *createDefaultFrom(qint64 from, qint64 to, quint64 type, ProjectHost *document);
    static Relation *createDefaultFrom(qint64 from, qint64 to, quint64 type, double timeBuffer,
                                       ProjectHost *document);

    // A relation as stored, not checked and not registered (the loader registers it).
    Relation(qint64 uniqueID, qint64 from, qint64 to, quint64 type, double timeBuffer, ProjectHost *document);

    qint64 uniqueID() const { return m_uniqueID; }
    void setUniqueID(qint64 value) { m_uniqueID = value; }
    qint64 from() const { return m_from; }
    qint64 to() const { return m_to; }
    quint64 typeOfRelation() const { return m_typeOfRelation; }
    double connectionTimeBuffer() const { return m_connectionTimeBuffer; }
    // The document, handed on to what reports to it; the plan itself asks its host.
    VLDocument *document() const { return m_hostDocument; }
    ProjectHost *host() const { return m_document; }
    void setDocument(ProjectHost *document)
    {
        m_document = document;
        m_hostDocument = documentOf(document);
    }
    Project *project() const;

    // User-level changes.
    void typeOfRelation(quint64 type);
    void connectionTimeBuffer(double lag);
    void setConnectionTimeBufferWithNumber(double lag) { connectionTimeBuffer(lag); }
    bool from(qint64 taskID);
    bool to(qint64 taskID);

    void checkDates();
    void killSelf();
    void checkAboutConflicts() {}

    static bool areTasksValidateForRelationFromTask(const TaskProtocolMTG *from, const TaskProtocolMTG *to);
    static Relation *isSuchRelationExistFrom(const TaskProtocolMTG *from, const TaskProtocolMTG *to, quint64 type);
    bool isRelationBetweenTask(qint64 first, qint64 second) const;
    bool isCriticalPath() const;
    QString stringValue() const;
    static QString stringValueForType(quint64 type);

    double timeDifference() const;
    double timeDifferenceEndDate() const;
    double timeDifference(const TaskProtocolMTG *predecessor, const TaskProtocolMTG *successor) const;
    // From the predecessor's finish to the successor's start, for a finish-to-start or finish-to-finish relation.
    double timeDifferenceFromFinish(const TaskProtocolMTG *successor) const;
    // From the predecessor's finish back from the successor's start, for a finish-to-start or start-to-start relation.
    double timeDifferenceToStart(const TaskProtocolMTG *predecessor) const;
    OptionalDate calculateToTaskStartDate() const;
    // The same for a caller that already holds the project and both ends (looked up otherwise by identifier).
    OptionalDate calculateToTaskStartDate(Project &project, const TaskProtocolMTG *predecessor,
                                          const TaskProtocolMTG *successor) const;
    OptionalDate calculateToTaskEndDate() const;
    OptionalDate calculateFromTaskStartDate() const;
    OptionalDate calculateFromTaskEndDate() const;

    // Loop checks.
    static bool checkLoopFrom(qint64 from, qint64 to, quint64 type, ProjectHost *document);
    // Why creating that relation is refused, for the alert; empty when it may be made (or exists).
    static QString refusalReasonFrom(qint64 from, qint64 to, quint64 type, ProjectHost *document);
    // Why a link that would close a loop is refused: the predecessor would have to come after itself.
    static QString loopRefusal(const QString &predecessorTitle);
    bool checkForLoopToTask(qint64 taskID, bool additionCheck) const;
    bool checkForLoopAddNewRelationFrom(qint64 first, qint64 second) const;

    // The re-dating pass that last listed this relation's arrow for announcing.
    quint64 announceStamp() const { return m_announceStamp; }
    void setAnnounceStamp(quint64 value) { m_announceStamp = value; }

private:
    static Relation *initDefaultFrom(qint64 from, qint64 to, quint64 type, double timeBuffer, ProjectHost *document);
    TaskProtocolMTG *fromTask() const;
    TaskProtocolMTG *toTask() const;
    bool changeEnd(qint64 taskID, bool predecessor);

    double m_connectionTimeBuffer = 0.0;
    qint64 m_uniqueID = -1;
    qint64 m_from = -1;
    qint64 m_to = -1;
    quint64 m_typeOfRelation = kFinishToStart;
    ProjectHost *m_document = nullptr;
    VLDocument *m_hostDocument = nullptr;
    quint64 m_announceStamp = 0;
};
