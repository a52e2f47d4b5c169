/*
 * Checks observations registered on an Observable for a pair of observer and key path. A small
 * model object announces changes of its field, and callbacks store or count the reports, which are
 * then compared together with the number of registrations. Observers are QObjects, and several
 * tests depend on which side is destroyed first, so the order and scope of the local declarations
 * matter.
 */
#include <gtest/gtest.h>

#include <QObject>
#include <QStringList>

#include <memory>

#include "platform/Observable.h"

namespace {

// A model object with one field, announcing its changes as the model does.
class Item : public Observable
{
public:
    int value() const { return m_value; }
    // The announcement before the assignment is what lets a prior report go out while the old
    // value still stands. The old value is saved because the assignment overwrites it: going from
    // 4 to 9, the prior report carries 4 and the later one 9. Setting an equal value is announced
    // too.
    void value(int newValue)
    {
        willChangeValueForKey(QStringLiteral("value"));
        const int old = m_value;
        m_value = newValue;
        didChangeValueForKey(QStringLiteral("value"), old, newValue);
    }
    QVariant valueForKey(const QString &key) const override
    {
        return key == QLatin1String("value") ? QVariant(m_value) : QVariant();
    }
    // Reports a key without values and without the announcement beforehand, so tests can also use
    // keys that Item has no field for, such as "name".
    void announce(const QString &key) { didChangeValueForKey(key); }

private:
    int m_value = 0;
};

struct Recorder
{
    QList<ObservedChange> changes;
    Observable::Callback callback()
    {
        // The callback holds a pointer to this recorder, so the recorder must stay in place for as
        // long as the callback can be called.
        return [this](const ObservedChange &change) { changes.append(change); };
    }
};

} // namespace

TEST(SafeObservation, ChangeReportsKeyValuesAndObject)
{
    Item item;
    QObject observer;
    Recorder recorder;
    item.addSafeObserverWithObserver(&observer, QStringLiteral("value"),
                                     ObservingOptions::New | ObservingOptions::Old, recorder.callback());
    item.value(5);
    // A change of a key that is not observed must be filtered out, which leaves the single report
    // of 0 becoming 5.
    item.announce(QStringLiteral("other"));
    ASSERT_EQ(recorder.changes.size(), 1);
    const ObservedChange &change = recorder.changes[0];
    EXPECT_EQ(change.keyPath, QStringLiteral("value"));
    EXPECT_EQ(change.oldValue.toInt(), 0);
    EXPECT_EQ(change.newValue.toInt(), 5);
    EXPECT_EQ(change.object, &item);
    EXPECT_FALSE(change.isPrior);
}

TEST(SafeObservation, AddingTwiceRegistersOnceAndOneRemovalEndsIt)
{
    Item item;
    QObject observer;
    Recorder first, second;
    item.addSafeObserverWithObserver(&observer, QStringLiteral("value"), ObservingOptions::New, first.callback());
    item.addSafeObserverWithObserver(&observer, QStringLiteral("value"), ObservingOptions::New, second.callback());
    item.value(1);
    EXPECT_EQ(first.changes.size(), 1);
    EXPECT_EQ(second.changes.size(), 0); // the second registration changed nothing
    EXPECT_EQ(item.safeObserverCount(), 1);

    // Registrations of a pair are not counted up: after two additions, one removal brings the
    // count to 0.
    item.removeSafeObserverWithObserver(&observer, QStringLiteral("value"));
    item.value(2);
    EXPECT_EQ(first.changes.size(), 1);
    EXPECT_EQ(item.safeObserverCount(), 0);
}

TEST(SafeObservation, RemovingWhatWasNeverAddedIsHarmless)
{
    Item item;
    QObject observer, stranger;
    Recorder recorder;
    item.removeSafeObserverWithObserver(&observer, QStringLiteral("value")); // registry never existed
    item.addSafeObserverWithObserver(&observer, QStringLiteral("value"), {}, recorder.callback());
    // These three removals each miss the registered pair in one respect: another observer, a
    // shortened key path, a null observer. The registration must survive them all and report the
    // change to 3.
    item.removeSafeObserverWithObserver(&stranger, QStringLiteral("value"));
    item.removeSafeObserverWithObserver(&observer, QStringLiteral("valu"));
    item.removeSafeObserverWithObserver(nullptr, QStringLiteral("value"));
    item.value(3);
    EXPECT_EQ(recorder.changes.size(), 1);
}

TEST(SafeObservation, PairsAreObserverAndKeyPathTogether)
{
    Item item;
    QObject a, b;
    QStringList calls;
    item.addSafeObserverWithObserver(&a, QStringLiteral("value"), {}, [&](const ObservedChange &c) { calls << "a:" + c.keyPath; });
    item.addSafeObserverWithObserver(&a, QStringLiteral("name"), {}, [&](const ObservedChange &c) { calls << "a:" + c.keyPath; });
    item.addSafeObserverWithObserver(&b, QStringLiteral("value"), {}, [&](const ObservedChange &c) { calls << "b:" + c.keyPath; });
    EXPECT_EQ(item.safeObserverCount(), 3);

    // A key path built at run time is the same pair as the literal.
    const QString built = QStringLiteral("val") + QStringLiteral("ue");
    // Takes away one of three pairs. The same observer stays on "name" and the other observer
    // stays on "value", so one report reaches each of them.
    item.removeSafeObserverWithObserver(&a, built);
    item.value(1);
    item.announce(QStringLiteral("name"));
    EXPECT_EQ(calls, QStringList({"b:value", "a:name"}));
}

TEST(SafeObservation, AddRemoveAddIsActiveAgain)
{
    Item item;
    QObject observer;
    Recorder recorder;
    item.addSafeObserverWithObserver(&observer, QStringLiteral("value"), {}, recorder.callback());
    item.removeSafeObserverWithObserver(&observer, QStringLiteral("value"));
    // The pair was registered before, but must not be taken for a duplicate now. One report, not
    // two, shows that the first registration is really gone.
    item.addSafeObserverWithObserver(&observer, QStringLiteral("value"), {}, recorder.callback());
    item.value(7);
    ASSERT_EQ(recorder.changes.size(), 1);
    EXPECT_EQ(recorder.changes[0].newValue.toInt(), 7);
}

TEST(SafeObservation, DestroyedObserverLeavesTheRegistry)
{
    Item item;
    int calls = 0;
    auto observer = std::make_unique<QObject>();
    item.addSafeObserverWithObserver(observer.get(), QStringLiteral("value"), {}, [&](const ObservedChange &) { ++calls; });
    // A second key path for the same observer, so that its destruction has to clear more than one
    // registration: the count must be 0, not 1.
    item.addSafeObserverWithObserver(observer.get(), QStringLiteral("name"), {}, [&](const ObservedChange &) { ++calls; });
    observer.reset();
    EXPECT_EQ(item.safeObserverCount(), 0);
    item.value(1);
    EXPECT_EQ(calls, 0);
}

TEST(SafeObservation, ObservedObjectGoingFirstLeavesNothingBehind)
{
    QObject observer;
    {
        // The inner scope destroys the item while its observer lives on, the reverse of the test
        // above.
        Item item;
        item.addSafeObserverWithObserver(&observer, QStringLiteral("value"), {}, [](const ObservedChange &) {});
    }
    // The observer's destruction must not reach the item that is gone (a sanitizer build catches it).
    int calls = 0;
    // The same observer must still work with a new item. Declared after the observer, this item is
    // also destroyed before it when the test ends.
    auto survivor = std::make_unique<Item>();
    survivor->addSafeObserverWithObserver(&observer, QStringLiteral("value"), {}, [&](const ObservedChange &) { ++calls; });
    survivor->value(1);
    EXPECT_EQ(calls, 1);
}

TEST(SafeObservation, CallbacksMayChangeObservationsDuringAReport)
{
    Item item;
    QObject a, b, late;
    QStringList calls;
    item.addSafeObserverWithObserver(&a, QStringLiteral("value"), {}, [&](const ObservedChange &) {
        calls << "a";
        item.removeSafeObserverWithObserver(&b, QStringLiteral("value"));
        // The callback ends its own registration while it is running, and still goes on to add
        // another observer that it captures by reference.
        item.removeSafeObserverWithObserver(&a, QStringLiteral("value"));
        item.addSafeObserverWithObserver(&late, QStringLiteral("value"), {}, [&](const ObservedChange &) { calls << "late"; });
    });
    item.addSafeObserverWithObserver(&b, QStringLiteral("value"), {}, [&](const ObservedChange &) { calls << "b"; });
    item.value(1);
    EXPECT_EQ(calls, QStringList({"a"}));
    // Only late is still registered, so this change adds one entry. It was not called for the
    // change during which it was added.
    item.value(2);
    EXPECT_EQ(calls, QStringList({"a", "late"}));
}

TEST(SafeObservation, InitialReportsOnceAtRegistrationAndPriorBeforeTheChange)
{
    Item item;
    // Set before anyone observes, so that the initial report has a 4 to show that differs from the
    // field's default of 0.
    item.value(4);
    QObject observer;
    Recorder recorder;
    item.addSafeObserverWithObserver(&observer, QStringLiteral("value"),
                                     ObservingOptions::Initial | ObservingOptions::Prior | ObservingOptions::New,
                                     recorder.callback());
    ASSERT_EQ(recorder.changes.size(), 1);
    EXPECT_TRUE(recorder.changes[0].isInitial);
    EXPECT_EQ(recorder.changes[0].newValue.toInt(), 4);

    // One change gives two reports here, the prior one with the old 4 and then the usual one with
    // the new 9, which makes three with the initial report.
    item.value(9);
    ASSERT_EQ(recorder.changes.size(), 3);
    EXPECT_TRUE(recorder.changes[1].isPrior);
    EXPECT_EQ(recorder.changes[1].oldValue.toInt(), 4);
    EXPECT_FALSE(recorder.changes[2].isPrior);
    EXPECT_EQ(recorder.changes[2].newValue.toInt(), 9);
}

TEST(SafeObservation, CopyStartsWithoutObservers)
{
    Item item;
    QObject observer;
    int calls = 0;
    item.addSafeObserverWithObserver(&observer, QStringLiteral("value"), {}, [&](const ObservedChange &) { ++calls; });
    // The copy takes over the field's value, while the registration has to stay with the original:
    // changing the copy must not reach the original's observer.
    Item copy = item;
    copy.value(3);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(copy.safeObserverCount(), 0);
}
