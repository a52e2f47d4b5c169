#pragma once

#include <QHash>
#include <QList>
#include <QMetaObject>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>
#include <vector>

class QObject;
class VLDocument;

// What a post carries: the changed item ("Object": an identifier, a value, a list of identifiers or
// null), the document the change belongs to, and for "ChangeTask" whether the task's arrows are redrawn.
struct Notification
{
    QString name;
    QVariant object;
    VLDocument *document = nullptr;
    bool reloadConnection = false;

    // True when the post belongs to `own`: handlers ignore posts of other documents and posts of none.
    bool isForDocument(const VLDocument *own) const { return document != nullptr && document == own; }
    // A list of identifiers as the object (a whole pass's "ChangeTask" or "ChangeRelation") rather than one.
    bool namesList() const { return object.metaType() == QMetaType::fromType<QList<qint64>>(); }
    // The identifiers the object names: the list, or the one.
    QList<qint64> identifiers() const;
};

// Named notifications shared by all subsystems, delivered synchronously on the main thread. A post
// from another thread is delivered on the main thread later (the center must outlive it; the default
// center does). Observers are added and removed on the main thread only.
// Observers may add or remove observers while a post is delivered: one removed during a post is not
// called later in that post, one added during a post is first called for the next.
class NotificationCenter
{
public:
    using Handler = std::function<void(const Notification &)>;

    NotificationCenter();
    ~NotificationCenter();
    NotificationCenter(const NotificationCenter &) = delete;
    NotificationCenter &operator=(const NotificationCenter &) = delete;

    static NotificationCenter &defaultCenter();

    // `owner` identifies the observer for removal; one owner may observe many names, and a name once
    // per handler added.
    void addObserver(const void *owner, const QString &name, Handler handler);
    // A QObject owner is removed by itself when destroyed.
    void addObserver(QObject *owner, const QString &name, Handler handler);

    void removeObserver(const void *owner);
    void removeObserver(const void *owner, const QString &name);
    // The QObject forms keep one identity for an object whatever class it is reached through (a class
    // deriving from QObject and another base has two addresses).
    void removeObserver(QObject *owner) { removeObserver(static_cast<const void *>(owner)); }
    void removeObserver(QObject *owner, const QString &name) { removeObserver(static_cast<const void *>(owner), name); }

    void postNotification(const QString &name, const QVariant &object = {}, VLDocument *document = nullptr,
                          bool reloadConnection = false);
    void postNotification(const Notification &notification);

    bool hasObserver(const void *owner, const QString &name) const;
    bool hasObserver(const QObject *owner, const QString &name) const
    {
        return hasObserver(static_cast<const void *>(owner), name);
    }

private:
    struct Entry
    {
        const void *owner = nullptr;
        Handler handler;
        bool removed = false;
    };
    using EntryList = std::vector<std::shared_ptr<Entry>>;
    // The observers of one name. A post holds the list it delivers; a change of observers meanwhile
    // replaces the list instead of editing it, so the common post copies nothing (a re-date posts
    // thousands). Held by the center and by each post under way, main thread only: no atomics.
    struct ObserverList
    {
        EntryList entries;
        int holders = 1;
    };
    static void release(ObserverList *list);

    void forgetOwnerName(const void *owner, const QString &name);
    // The observers of a name, null when none; main thread only.
    ObserverList *observersOf(const QString &name);
    // The list of `name` ready to be edited: a copy when a post under way holds it.
    EntryList &editableList(ObserverList *&list);
    void deliver(ObserverList *observers, const Notification &notification);

    QHash<QString, ObserverList *> m_byName;
    // Names posted lately and their lists: a re-date posts a handful of names thousands of times, and
    // comparing a short name costs less than hashing it. Forgotten whenever the observers change.
    struct RecentName
    {
        QString name;
        ObserverList *observers = nullptr;
    };
    std::vector<RecentName> m_recentNames;
    QHash<const void *, QHash<QString, int>> m_namesByOwner; // owner -> name -> number of entries
    QHash<const void *, QMetaObject::Connection> m_destroyWatch;
};
