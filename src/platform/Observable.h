#pragma once

#include <QHash>
#include <QMetaObject>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>
#include <vector>

class QObject;
class Observable;

// Options of an observation. New and Old are accepted for their callers' sake; a change always carries
// both values. Initial reports the current value once at registration; Prior also reports before a
// change announced with willChangeValueForKey.
class ObservingOptions
{
public:
    enum Flag : unsigned { None = 0, New = 1, Old = 2, Initial = 4, Prior = 8 };

    constexpr ObservingOptions(unsigned flags = None) : m_flags(flags) {}
    constexpr bool testFlag(Flag flag) const { return (m_flags & flag) != 0; }
    constexpr unsigned toInt() const { return m_flags; }
    friend constexpr ObservingOptions operator|(ObservingOptions a, ObservingOptions b)
    {
        return ObservingOptions(a.m_flags | b.m_flags);
    }
    friend constexpr bool operator==(ObservingOptions a, ObservingOptions b) { return a.m_flags == b.m_flags; }

private:
    unsigned m_flags;
};
using ObservingOption = ObservingOptions;

struct ObservedChange
{
    QString keyPath;
    QVariant oldValue;
    QVariant newValue;
    Observable *object = nullptr;
    bool isPrior = false;   // reported before the change
    bool isInitial = false; // reported at registration
};

// Base of every observable model object: a registry of (observer, key path) pairs in which adding a
// registered pair and removing an unregistered one change nothing. An observer that is destroyed leaves
// the registry by itself; an observed object that goes first takes its registry with it.
// Main thread only.
class Observable
{
public:
    using Callback = std::function<void(const ObservedChange &)>;

    Observable() = default;
    // A copy starts with no observers: observations belong to one object.
    Observable(const Observable &) {}
    Observable &operator=(const Observable &) { return *this; }
    virtual ~Observable();

    void addSafeObserverWithObserver(QObject *observer, const QString &keyPath, ObservingOptions options,
                                     Callback callback);
    void removeSafeObserverWithObserver(QObject *observer, const QString &keyPath);

    bool isObserved(const QString &keyPath) const;
    bool hasSafeObserver(const QObject *observer, const QString &keyPath) const;
    int safeObserverCount() const;

    // The current value of a key, for Initial and Prior reports; the model answers for its own fields.
    virtual QVariant valueForKey(const QString &key) const;

protected:
    bool hasObservers() const { return !m_registry.isEmpty(); }
    void willChangeValueForKey(const QString &key);
    void didChangeValueForKey(const QString &key, const QVariant &oldValue = {}, const QVariant &newValue = {});

private:
    struct Registration
    {
        QObject *observer = nullptr;
        ObservingOptions options;
        Callback callback;
        bool removed = false;
    };
    using RegistrationList = std::vector<std::shared_ptr<Registration>>;

    void forgetObserver(QObject *observer);
    void releaseObserver(QObject *observer);
    void deliver(const QString &key, const ObservedChange &change, bool priorOnly);

    QHash<QString, RegistrationList> m_registry;
    struct Watch
    {
        QMetaObject::Connection connection;
        int pairs = 0;
    };
    QHash<QObject *, Watch> m_observers;
};
