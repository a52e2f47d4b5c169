/*
 * Reports changes of an object's keys to the callbacks registered for them. m_registry maps a key
 * path to its registrations; m_observers counts the pairs of each observer and keeps one
 * connection to its destroyed signal, so the two must change together. A subclass calls
 * willChangeValueForKey before a change and didChangeValueForKey after it, and both end in
 * deliver, which walks a copy of the list. The removed flag, shared through the pointers, tells
 * such a walk what was dropped meanwhile.
 */
#include "Observable.h"

#include <QObject>

Observable::~Observable()
{
    // The observers outlive us: their destroyed signals must no longer reach this object.
    for (const Watch &watch : std::as_const(m_observers))
        QObject::disconnect(watch.connection);
    // A callback may destroy this object in mid-delivery: the flags make deliver skip the rest of
    // its copy, and it touches no member once that copy is taken.
    for (const RegistrationList &list : std::as_const(m_registry))
        for (const auto &registration : list)
            registration->removed = true;
}

void Observable::addSafeObserverWithObserver(QObject *observer, const QString &keyPath, ObservingOptions options,
                                             Callback callback)
{
    if (!observer || !callback)
        return;
    // Views observe a dozen keys of each item at once: one allocation instead of a growth per key.
    if (m_registry.isEmpty())
        m_registry.reserve(16);
    RegistrationList &list = m_registry[keyPath];
    // A repeated pair keeps its first callback and options and gets no second Initial report.
    for (const auto &registration : list)
        if (registration->observer == observer)
            return;
    auto registration = std::make_shared<Registration>();
    registration->observer = observer;
    registration->options = options;
    registration->callback = std::move(callback);
    list.push_back(registration);

    Watch &watch = m_observers[observer];
    // One connection serves all keys of an observer: with two keys pairs reaches 2, and only the
    // second removal brings it to 0 and disconnects.
    if (watch.pairs++ == 0)
        watch.connection = QObject::connect(observer, &QObject::destroyed, [this, observer] { forgetObserver(observer); });

    if (options.testFlag(ObservingOptions::Initial)) {
        ObservedChange change;
        change.keyPath = keyPath;
        change.newValue = valueForKey(keyPath);
        change.object = this;
        change.isInitial = true;
        // Held here, so that a callback removing itself does not pull the function from under its feet.
        auto keep = registration;
        keep->callback(change);
    }
}

void Observable::removeSafeObserverWithObserver(QObject *observer, const QString &keyPath)
{
    auto it = m_registry.find(keyPath);
    if (it == m_registry.end())
        return;
    bool found = false;
    std::erase_if(*it, [&](const std::shared_ptr<Registration> &registration) {
        if (registration->observer != observer)
            return false;
        registration->removed = true;
        found = true;
        return true;
    });
    // No empty list stays behind, since isObserved takes the mere presence of a key as its answer.
    if (it->empty())
        m_registry.erase(it);
    // Releasing for an unregistered pair would lower the count of pairs that still exist and cut
    // the watch too early.
    if (found)
        releaseObserver(observer);
    // An emptied hash keeps its table, and asking it for a key still hashes the key: every change an
    // item announces would pay that once a view stopped observing it.
    if (m_registry.isEmpty())
        m_registry = {};
    if (m_observers.isEmpty())
        m_observers = {};
}

void Observable::releaseObserver(QObject *observer)
{
    auto watch = m_observers.find(observer);
    if (watch == m_observers.end())
        return;
    if (--watch->pairs <= 0) {
        QObject::disconnect(watch->connection);
        m_observers.erase(watch);
    }
}

// Runs from the observer's destroyed signal, so the pointer serves only as an address to compare.
// The whole watch goes at once, whatever its count; Qt drops the connection with its sender.
void Observable::forgetObserver(QObject *observer)
{
    m_observers.remove(observer);
    for (auto it = m_registry.begin(); it != m_registry.end();) {
        std::erase_if(*it, [observer](const std::shared_ptr<Registration> &registration) {
            if (registration->observer != observer)
                return false;
            registration->removed = true;
            return true;
        });
        if (it->empty())
            it = m_registry.erase(it);
        else
            ++it;
    }
    if (m_registry.isEmpty())
        m_registry = {};
    if (m_observers.isEmpty())
        m_observers = {};
}

bool Observable::isObserved(const QString &keyPath) const
{
    return m_registry.contains(keyPath);
}

bool Observable::hasSafeObserver(const QObject *observer, const QString &keyPath) const
{
    auto it = m_registry.constFind(keyPath);
    if (it == m_registry.constEnd())
        return false;
    for (const auto &registration : *it)
        if (registration->observer == observer)
            return true;
    return false;
}

int Observable::safeObserverCount() const
{
    int count = 0;
    for (const RegistrationList &list : m_registry)
        count += int(list.size());
    return count;
}

QVariant Observable::valueForKey(const QString &) const
{
    return {};
}

void Observable::willChangeValueForKey(const QString &key)
{
    // Looked up first, so that valueForKey runs only for an observed key. It has to read the old
    // value, hence the call before the field changes.
    auto it = m_registry.constFind(key);
    if (it == m_registry.constEnd())
        return;
    ObservedChange change;
    change.keyPath = key;
    change.oldValue = valueForKey(key);
    change.object = this;
    change.isPrior = true;
    deliver(key, change, true);
}

void Observable::didChangeValueForKey(const QString &key, const QVariant &oldValue, const QVariant &newValue)
{
    // The empty test comes first because it spares hashing the key.
    if (m_registry.isEmpty() || !m_registry.contains(key))
        return;
    ObservedChange change;
    change.keyPath = key;
    change.oldValue = oldValue;
    change.newValue = newValue;
    change.object = this;
    // Prior observers are included here, so they hear of a change twice: ahead of it with isPrior
    // set, then now.
    deliver(key, change, false);
}

void Observable::deliver(const QString &key, const ObservedChange &change, bool priorOnly)
{
    auto it = m_registry.constFind(key);
    if (it == m_registry.constEnd())
        return;
    // A copy: callbacks may add or remove observations, and even destroy an observer.
    const RegistrationList snapshot = *it;
    // A registration added by a callback is not in the copy and waits for the next change.
    for (const auto &registration : snapshot) {
        if (registration->removed)
            continue;
        if (priorOnly && !registration->options.testFlag(ObservingOptions::Prior))
            continue;
        registration->callback(change);
    }
}
