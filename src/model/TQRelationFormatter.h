#pragma once

#include "worktime/TQRelationSpan.h"

#include <QList>
#include <QString>

#include <optional>

class ProjectHost;
class VLDocument;
class TaskProtocolMTG;

// The relation text of the table's prerequisites and dependents columns: items separated by ";", each
// the other task's number, an optional type word (FS, FF, SF, SS) and an optional signed lag in duration
// text, as in "12SS +1d; 3". A lag or lead beyond Relation::kMaxTimeBuffer reads as that bound.
// An item reads whole or not at all: a second number, a lag without its sign or a lag that is no
// duration make it unreadable rather than quietly dropped.
class TQRelationFormatter
{
public:
    // One item; nothing, with the reason in `why`, when it does not read whole.
    static std::optional<TQRelationSpan> relationFromString(const QString &text, ProjectHost *document,
                                                           QString *why = nullptr);
    // Readable items, repeated ones dropped, ascending by task number.
    static QList<TQRelationSpan> relationsFromString(const QString &text, ProjectHost *document);
    // The whole text as a list (blank items skipped, repeats dropped, ascending by task number); false,
    // with the reason, when any item does not read. Editors read typed relation text with this.
    static bool readRelations(const QString &text, ProjectHost *document, QList<TQRelationSpan> *spans,
                              QString *why = nullptr);

    // The printed lists of a task: successors or predecessors, ascending by the other task's number,
    // joined by "; ".
    static QString dependenciesStringWithTask(const TaskProtocolMTG *task);
    static QString prerequisitesStringWithTask(const TaskProtocolMTG *task);
};
