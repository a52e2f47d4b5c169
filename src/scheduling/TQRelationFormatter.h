#pragma once

#include "worktime/TQRelationSpan.h"

#include <QList>
#include <QString>

#include <optional>

class VLDocument;
class TaskProtocolMTG;

// The relation text of the table's prerequisites and dependents columns: items separated by ";", each
// the other task's number, an optional type word (FS, FF, SF, SS) and an optional signed lag in duration
// text, as in "12SS +1d; 3". A lag or lead beyond Relation::kMaxTimeBuffer reads as that bound.
class TQRelationFormatter
{
public:
    static std::optional<TQRelationSpan> relationFromString(const QString &text, VLDocument *document);
    // Readable items, repeated ones dropped, ascending by task number.
    static QList<TQRelationSpan> relationsFromString(const QString &text, VLDocument *document);

    // The printed lists of a task: successors or predecessors, ascending by the other task's number,
    // joined by "; ".
    static QString dependenciesStringWithTask(const TaskProtocolMTG *task);
    static QString prerequisitesStringWithTask(const TaskProtocolMTG *task);
};
