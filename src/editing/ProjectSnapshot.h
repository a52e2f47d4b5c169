#pragma once

#include <QList>
#include <QString>

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>

class VLDocument;
class ProjectSerializingFactory;
class ProjectSettingsSerializingFactory;
class ProjectSettings;
class VLTimeLines;
class SharedRecordMemo;

// What restoring a snapshot gave back, item by item, when the plan kept its items in their outline
// places and everything else rows and connectors are drawn with (settings, calendars, people).
struct SnapshotChanges
{
    QList<qint64> taskIDs;     // items whose record or numbers differ
    QList<qint64> relationIDs; // relations added, removed or changed
};

// The whole project of a document as one undo step holds it: the project record and the settings
// record, the same ones the document file holds, kept in memory. Restoring rebuilds both, or keeps
// what equals the present state; a snapshot can be restored once.
class ProjectSnapshot
{
public:
    ~ProjectSnapshot();
    ProjectSnapshot(const ProjectSnapshot &) = delete;
    ProjectSnapshot &operator=(const ProjectSnapshot &) = delete;

    // Null when the document has no project. With a memo, the snapshot shares the records of items
    // that did not change since the memo's last snapshot.
    static std::unique_ptr<ProjectSnapshot> take(VLDocument *document, SharedRecordMemo *memo = nullptr);
    // A snapshot for copying the plan once: it shares the records of the document's undo keeper where
    // items did not change, and what it records anew is left for the keeper's next step to count,
    // which shares it. Without an undo keeper, the same as take(document). Without `loads`, the
    // people's records leave their loads out, as the keeper's do, and the copy works them out from
    // its own items: cheaper where nobody asked the plan for them yet, as the document's are then
    // left unworked.
    static std::unique_ptr<ProjectSnapshot> takeForCopy(VLDocument *document, bool loads = true);

    // Taken with a memo: about how much memory the snapshot holds beyond what it shares with the
    // memo's snapshot before it. Told from the records' fields, so that it costs little whatever
    // the state of the heap.
    std::size_t heldBytes() const { return m_heldBytes; }

    // Puts settings and a project rebuilt from the snapshot in the document's place. The present
    // file path, title, baseline and filter code carry over. The present project leaves the document before the
    // rebuild, so everything the rebuild looks up through the document is the new project. False
    // (and the document unchanged) when the snapshot was already used or the document has no project.
    // With `presentState`, a snapshot of the document as it is now: where the settings and everything the
    // working time is made of are the same in both, the present settings and working-time lines stay;
    // where the items and relations are the same too (apart from fields nothing else refers to), the
    // present project stays and takes back its numbers and those fields.
    // `changes`, when given, is set to what differs from `presentState` where it can be told item by
    // item, and reset otherwise.
    bool restoreInto(VLDocument *document, const ProjectSnapshot *presentState = nullptr,
                     std::optional<SnapshotChanges> *changes = nullptr);
    // Where restoring rebuilds the items: called between the pieces of that rebuild (see
    // ProjectSerializingFactory::setRebuildStep); false stops it, and restoreInto() answers false.
    // Called once more once the project is made, before its tasks and loads are read again: the
    // restore then goes to its end, and the caller hears the stop from its own step.
    void setRebuildStep(std::function<bool()> step);

private:
    ProjectSnapshot() = default;
    static std::unique_ptr<ProjectSnapshot> take(VLDocument *document, SharedRecordMemo *memo, bool forCopy,
                                                 bool loads = true);
    bool sameSettingsAs(const ProjectSnapshot &other) const;
    void putPositionInto(ProjectSettings &settings) const;
    bool sameWorkingTimeAs(const ProjectSnapshot &other) const;
    std::shared_ptr<ProjectSerializingFactory> m_record;
    std::shared_ptr<ProjectSettingsSerializingFactory> m_settingsRecord;
    std::size_t m_heldBytes = 0;
    // A copy's: the working time of the project it was taken from, and that nothing shows its loads yet.
    std::shared_ptr<const VLTimeLines> m_timeLinesLike;
    bool m_forCopy = false;
};
