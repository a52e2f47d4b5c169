/*
 * Delivers named notifications to the handlers registered for them, on the application's thread. A
 * post finds its list through observersOf, first among recent names and then in m_byName, and
 * deliver calls the handlers in the order they were added. Lists are counted: the center has one
 * hold and each running delivery another, so a change made by a handler goes through editableList
 * to a private copy. m_namesByOwner mirrors m_byName by owner and must change with it.
 */
#include "NotificationCenter.h"

#include <QCoreApplication>
#include <QObject>
#include <QThread>

#include <algorithm>

NotificationCenter::NotificationCenter() = default;

NotificationCenter::~NotificationCenter()
{
    for (const auto &connection : std::as_const(m_destroyWatch))
        QObject::disconnect(connection);
    for (ObserverList *list : std::as_const(m_byName))
        release(list);
}

// Gives up one hold. The last one deletes the list, so the caller must not use the pointer
// afterwards.
void NotificationCenter::release(ObserverList *list)
{
    if (--list->holders == 0)
        delete list;
}

NotificationCenter &NotificationCenter::defaultCenter()
{
    static NotificationCenter center;
    return center;
}

void NotificationCenter::addObserver(const void *owner, const QString &name, Handler handler)
{
    if (!owner || !handler)
        return;
    auto entry = std::make_shared<Entry>();
    entry->owner = owner;
    entry->handler = std::move(handler);
    // A cached null for this name would hide the new observer, and editableList may replace a list
    // the cache points to.
    m_recentNames.clear();
    ObserverList *&list = m_byName[name];
    if (!list)
        list = new ObserverList;
    editableList(list).push_back(std::move(entry));
    ++m_namesByOwner[owner][name];
}

void NotificationCenter::addObserver(QObject *owner, const QString &name, Handler handler)
{
    if (!owner || !handler)
        return;
    // The cast selects the untyped overload; without it this function would call itself.
    addObserver(static_cast<const void *>(owner), name, std::move(handler));
    if (!m_destroyWatch.contains(owner)) {
        const void *key = owner;
        m_destroyWatch.insert(key, QObject::connect(owner, &QObject::destroyed, [this, key] {
                                  // With the watch gone first, forgetOwnerName finds no connection
                                  // to cut while the signal is still being delivered.
                                  m_destroyWatch.remove(key);
                                  removeObserver(key);
                              }));
    }
}

void NotificationCenter::removeObserver(const void *owner)
{
    auto it = m_namesByOwner.find(owner);
    if (it == m_namesByOwner.end())
        return;
    // A copy, as each removal below edits this hash and the last one erases it from
    // m_namesByOwner.
    const QList<QString> names = it->keys();
    for (const QString &name : names)
        removeObserver(owner, name);
}

void NotificationCenter::removeObserver(const void *owner, const QString &name)
{
    auto listIt = m_byName.find(name);
    if (listIt == m_byName.end())
        return;
    m_recentNames.clear();
    EntryList &list = editableList(listIt.value());
    // Marking the entries lets a post in progress skip them; the list it holds still has them.
    std::erase_if(list, [owner](const std::shared_ptr<Entry> &entry) {
        if (entry->owner != owner)
            return false;
        entry->removed = true;
        return true;
    });
    // After editableList the center is the sole holder, so release deletes the list; with the name
    // erased, observersOf answers null.
    if (list.empty()) {
        release(listIt.value());
        m_byName.erase(listIt);
    }
    forgetOwnerName(owner, name);
}

void NotificationCenter::forgetOwnerName(const void *owner, const QString &name)
{
    auto it = m_namesByOwner.find(owner);
    if (it == m_namesByOwner.end())
        return;
    it->remove(name);
    // The watch serves all names of the owner: with two names it survives the first removal and
    // goes with the second.
    if (it->isEmpty()) {
        m_namesByOwner.erase(it);
        auto watch = m_destroyWatch.find(owner);
        if (watch != m_destroyWatch.end()) {
            QObject::disconnect(*watch);
            m_destroyWatch.erase(watch);
        }
    }
}

QList<qint64> Notification::identifiers() const
{
    if (namesList())
        return object.value<QList<qint64>>();
    // A null object or text that is no number gives an empty list; 42 or the text "42" gives {42}.
    bool ok = false;
    const qint64 id = object.toLongLong(&ok);
    return ok ? QList<qint64>{id} : QList<qint64>{};
}

void NotificationCenter::postNotification(const QString &name, const QVariant &object, VLDocument *document,
                                          bool reloadConnection)
{
    QCoreApplication *app = QCoreApplication::instance();
    if (app && QThread::currentThread() != app->thread()) {
        postNotification(Notification{name, object, document, reloadConnection});
        return;
    }
    // Nothing is built for a name nobody observes.
    if (ObserverList *observers = observersOf(name))
        deliver(observers, Notification{name, object, document, reloadConnection});
}

void NotificationCenter::postNotification(const Notification &notification)
{
    // Handlers touch the model and the views, which live on the main thread: a post from a worker is
    // handed over to it and delivered there at its next turn.
    QCoreApplication *app = QCoreApplication::instance();
    if (app && QThread::currentThread() != app->thread()) {
        QMetaObject::invokeMethod(app, [this, notification] { postNotification(notification); }, Qt::QueuedConnection);
        return;
    }
    if (ObserverList *observers = observersOf(notification.name))
        deliver(observers, notification);
}

NotificationCenter::ObserverList *NotificationCenter::observersOf(const QString &name)
{
    for (const RecentName &recent : m_recentNames) {
        if (recent.name.size() == name.size() && recent.name == name)
            return recent.observers;
    }
    auto it = m_byName.constFind(name);
    ObserverList *observers = it == m_byName.constEnd() ? nullptr : it.value();
    constexpr size_t kRecentNames = 24;
    // The search above is linear, so the cache stays short: with 24 names held, the next unknown
    // one empties it and is then its only entry.
    if (m_recentNames.size() >= kRecentNames)
        m_recentNames.clear();
    // Null is recorded too, so repeated posts of an unobserved name skip the hash.
    m_recentNames.push_back({name, observers});
    return observers;
}

NotificationCenter::EntryList &NotificationCenter::editableList(ObserverList *&list)
{
    // Only posts under way share a list: they go on with the observers they started with.
    if (list->holders > 1) {
        // The copy starts with one hold, the center's. With one post under way the old list drops
        // from 2 holders to 1 and is deleted when that post ends. The reference parameter puts the
        // copy into m_byName.
        auto *copy = new ObserverList{list->entries};
        release(list);
        list = copy;
    }
    return list->entries;
}

void NotificationCenter::deliver(ObserverList *observers, const Notification &notification)
{
    // Held for the whole post: observers added meanwhile go to a new list and wait for the next post,
    // and a handler removed while it runs survives until it returns.
    ++observers->holders;
    // Released by a destructor, so the hold also ends when a handler throws.
    struct Hold
    {
        ObserverList *list;
        ~Hold() { release(list); }
    } hold{observers};
    for (const auto &entry : observers->entries) {
        if (entry->removed)
            continue;
        entry->handler(notification);
    }
}

bool NotificationCenter::hasObserver(const void *owner, const QString &name) const
{
    auto it = m_namesByOwner.constFind(owner);
    return it != m_namesByOwner.constEnd() && it->contains(name);
}
