/*
 * Checks NotificationCenter by registering callbacks that write into local variables and comparing
 * what they recorded after each post. An observer is identified by its address, so plain ints
 * serve as owners, and QObjects are used where destruction matters. Control passes from a post
 * straight into the callbacks in the order they were added, except for a post from another thread,
 * which waits for the main thread's event loop. Tests that use the shared default center take
 * their observers off before their locals go out of scope.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QObject>
#include <QThread>
#include <QStringList>
#include <QVariantList>

#include "platform/NotificationCenter.h"

namespace {

// Only its address is used: documents are never dereferenced by the center.
VLDocument *fakeDocument(int n)
{
    // The static array gives each index a stable address of its own, so two calls with the same n
    // compare equal. The index must stay within 0 to 3.
    static char storage[4];
    return reinterpret_cast<VLDocument *>(&storage[n]);
}

} // namespace

TEST(NotificationCenter, DeliversSynchronouslyWithPayloadToObserversOfThatNameOnly)
{
    NotificationCenter center;
    int owner = 0, other = 0;
    QList<Notification> received;
    int otherCalls = 0;
    center.addObserver(&owner, QStringLiteral("ChangeTask"), [&](const Notification &n) { received.append(n); });
    center.addObserver(&other, QStringLiteral("SelectTask"), [&](const Notification &) { ++otherCalls; });

    center.postNotification(QStringLiteral("ChangeTask"), QVariant(qint64(42)), fakeDocument(1), true);
    ASSERT_EQ(received.size(), 1); // before postNotification returns
    EXPECT_EQ(received[0].name, QStringLiteral("ChangeTask"));
    EXPECT_EQ(received[0].object.toLongLong(), 42);
    EXPECT_EQ(received[0].document, fakeDocument(1));
    EXPECT_TRUE(received[0].reloadConnection);
    EXPECT_EQ(otherCalls, 0);

    // The document and the reload flag are left out to check their defaults, null and false. A
    // list payload is still one notification: received grows from 1 to 2, not to 3.
    center.postNotification(QStringLiteral("ChangeTask"), QVariantList{qint64(1), qint64(2)});
    ASSERT_EQ(received.size(), 2);
    EXPECT_EQ(received[1].object.toList().size(), 2);
    EXPECT_EQ(received[1].document, nullptr);
    EXPECT_FALSE(received[1].reloadConnection);

    center.postNotification(QStringLiteral("NobodyListens"));
    EXPECT_EQ(received.size(), 2);
}

TEST(NotificationCenter, RemovalAndAdditionDuringDeliveryApplyFromTheRightMoment)
{
    NotificationCenter center;
    int a = 0, b = 0, c = 0, late = 0;
    QStringList calls;
    const QString name = QStringLiteral("ReloadAllInGanttView");
    center.addObserver(&a, name, [&](const Notification &) {
        calls << "a";
        center.removeObserver(&b);      // later in this post: must not be called
        center.removeObserver(&a, name); // itself: still finishes this call safely
        // Added while the post is under way, so this observer has to wait for the next post,
        // although it stands behind c, which is still to be called.
        center.addObserver(&late, name, [&](const Notification &) { calls << "late"; });
    });
    center.addObserver(&b, name, [&](const Notification &) { calls << "b"; });
    center.addObserver(&c, name, [&](const Notification &) { calls << "c"; });

    center.postNotification(name);
    EXPECT_EQ(calls, QStringList({"a", "c"}));

    calls.clear();
    // Only c and late are registered by now, and c comes first because it was added earlier.
    center.postNotification(name);
    EXPECT_EQ(calls, QStringList({"c", "late"}));
}

TEST(NotificationCenter, NestedPostFromAHandlerIsDeliveredAtOnce)
{
    NotificationCenter center;
    int a = 0, b = 0;
    QStringList calls;
    center.addObserver(&a, QStringLiteral("First"), [&](const Notification &) {
        calls << "first-begin";
        // The inner post returns only after its observer has run, which puts "second" between the
        // two marks. Queued delivery would put it last.
        center.postNotification(QStringLiteral("Second"));
        calls << "first-end";
    });
    center.addObserver(&b, QStringLiteral("Second"), [&](const Notification &) { calls << "second"; });
    center.postNotification(QStringLiteral("First"));
    EXPECT_EQ(calls, QStringList({"first-begin", "second", "first-end"}));
}

TEST(NotificationCenter, RemovingByNameKeepsOtherNamesAndRemovingTwiceIsHarmless)
{
    NotificationCenter center;
    int owner = 0;
    int calls = 0;
    center.addObserver(&owner, QStringLiteral("One"), [&](const Notification &) { ++calls; });
    center.addObserver(&owner, QStringLiteral("Two"), [&](const Notification &) { ++calls; });

    center.removeObserver(&owner, QStringLiteral("One"));
    // The repeated removal finds nothing, and must leave the registration under the other name
    // alone.
    center.removeObserver(&owner, QStringLiteral("One"));
    center.postNotification(QStringLiteral("One"));
    center.postNotification(QStringLiteral("Two"));
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(center.hasObserver(&owner, QStringLiteral("One")));
    EXPECT_TRUE(center.hasObserver(&owner, QStringLiteral("Two")));

    // Without a name, the removal needs only the observer: it ends the registration left under
    // "Two", and the repeat has nothing to do.
    center.removeObserver(&owner);
    center.removeObserver(&owner);
    center.postNotification(QStringLiteral("Two"));
    EXPECT_EQ(calls, 1);
}

TEST(NotificationCenter, DestroyedObjectObserverIsNeverCalled)
{
    NotificationCenter center;
    int calls = 0;
    auto *observer = new QObject;
    center.addObserver(observer, QStringLiteral("SelectTask"), [&](const Notification &) { ++calls; });
    center.postNotification(QStringLiteral("SelectTask"));
    delete observer;
    // No removal was called for this observer. The count staying at 1 shows that the destruction
    // of the QObject ended its registration.
    center.postNotification(QStringLiteral("SelectTask"));
    EXPECT_EQ(calls, 1);

    // Destroyed while a post is under way: the rest of the post skips it.
    auto *first = new QObject;
    auto *victim = new QObject;
    int victimCalls = 0;
    // This observer must be added before the victim, so that the victim dies while its own call is
    // still pending. Post "Go" only once while it is registered, since a second call would delete
    // the victim again.
    center.addObserver(first, QStringLiteral("Go"), [&](const Notification &) { delete victim; });
    center.addObserver(victim, QStringLiteral("Go"), [&](const Notification &) { ++victimCalls; });
    center.postNotification(QStringLiteral("Go"));
    EXPECT_EQ(victimCalls, 0);
    delete first;
    EXPECT_FALSE(center.hasObserver(first, QStringLiteral("Go")));
}

TEST(NotificationCenter, HandlersKeepOnlyPostsOfTheirOwnDocument)
{
    struct Case { VLDocument *posted; VLDocument *own; bool kept; };
    const Case cases[] = {
        {fakeDocument(1), fakeDocument(1), true},
        {fakeDocument(2), fakeDocument(1), false},
        {nullptr, fakeDocument(1), false}, // a post of no document is for nobody
        {nullptr, nullptr, false},
    };
    // Comparing the pointers alone would keep the row where both are null, so isForDocument has to
    // turn down a null document as well.
    for (const Case &c : cases) {
        Notification n;
        n.document = c.posted;
        EXPECT_EQ(n.isForDocument(c.own), c.kept);
    }
}

TEST(NotificationCenter, DefaultCenterIsOneInstance)
{
    EXPECT_EQ(&NotificationCenter::defaultCenter(), &NotificationCenter::defaultCenter());
    int owner = 0;
    int calls = 0;
    NotificationCenter::defaultCenter().addObserver(&owner, QStringLiteral("TemplateChange"),
                                                    [&](const Notification &) { ++calls; });
    NotificationCenter::defaultCenter().postNotification(QStringLiteral("TemplateChange"));
    // The default center outlives this test, while the callback refers to a local counter. Left
    // registered, it would write to a dead variable on a later post of this name.
    NotificationCenter::defaultCenter().removeObserver(&owner);
    EXPECT_EQ(calls, 1);
}

TEST(NotificationCenter, PostFromAWorkerThreadIsDeliveredOnTheMainThread)
{
    NotificationCenter &center = NotificationCenter::defaultCenter();
    int owner = 0;
    // Doubles as the sign that the callback has run: it stays null until delivery, and the loop
    // below waits on it.
    QThread *deliveredOn = nullptr;
    QVariant object;
    center.addObserver(&owner, QStringLiteral("FromWorker"), [&](const Notification &n) {
        deliveredOn = QThread::currentThread();
        object = n.object;
    });
    QThread *worker = QThread::create([] {
        NotificationCenter::defaultCenter().postNotification(QStringLiteral("FromWorker"), QVariant(qint64(5)));
    });
    worker->start();
    // Waiting blocks the main thread without running its events, so a notification queued for it
    // cannot arrive before the null check below.
    worker->wait();
    delete worker;
    EXPECT_EQ(deliveredOn, nullptr); // not yet: the main thread has not had its turn
    QElapsedTimer timer;
    timer.start();
    // Runs the event loop in turns of up to 10 ms until the callback has run. The limit of about 3
    // seconds makes a lost notification fail the checks instead of hanging the test.
    while (!deliveredOn && timer.elapsed() < 3000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    center.removeObserver(&owner);
    EXPECT_EQ(deliveredOn, QCoreApplication::instance()->thread());
    EXPECT_EQ(object.toLongLong(), 5);
}

// Names are remembered between posts: whatever was posted before, a change of observers counts from
// the next post, and names of one length or built at run time reach only their own observers.
TEST(NotificationCenter, ObserversChangedBetweenPostsOfTheSameNameCountFromTheNextPost)
{
    NotificationCenter center;
    int owner = 0;
    QStringList calls;
    const QString task = QStringLiteral("ChangeTask");
    const QString same = QStringLiteral("ChangeTesk"); // same length, other name
    // If the finding that nobody observes this name were kept past addObserver, the post after the
    // registration would be lost.
    center.postNotification(task);                     // nobody observes it yet
    center.postNotification(same);
    center.addObserver(&owner, task, [&](const Notification &n) { calls << n.name; });
    center.postNotification(task);
    center.postNotification(same);
    // The text is equal but its storage differs from the literal's, so names have to be matched by
    // content. This is the second recorded call, after the post of task above.
    center.postNotification(QStringLiteral("Change") + QStringLiteral("Task")); // not a literal
    EXPECT_EQ(calls, QStringList({task, task}));

    // More names than are remembered, then the first again.
    for (int i = 0; i < 100; ++i)
        center.postNotification(QStringLiteral("Name%1").arg(i));
    // Delivery must not depend on whether the name is still remembered after a hundred others:
    // this post adds the third call.
    center.postNotification(task);
    EXPECT_EQ(calls.size(), 3);

    center.removeObserver(&owner, task);
    center.postNotification(task);
    EXPECT_EQ(calls.size(), 3);
    center.addObserver(&owner, same, [&](const Notification &n) { calls << n.name; });
    // The observer has moved from one name to the other, so this post adds the fourth entry and
    // the next one adds nothing.
    center.postNotification(same);
    center.postNotification(task);
    EXPECT_EQ(calls, QStringList({task, task, task, same}));
}

// A handler that posts its own name again while changing the observers: each post goes on with the
// observers it started with, less those removed since, and in the order they were added.
TEST(NotificationCenter, NestedPostOfTheSameNameWhileObserversChange)
{
    struct Case
    {
        const char *label;
        bool removeThird;  // removed by the first handler, before the nested post
        bool addLate;      // added by the first handler, before the nested post
        QStringList calls; // the outer post's calls enclose the nested post's
    };
    // In the "added" row the outer post calls first, which adds late and posts again. The nested
    // post calls first, second, third and late, then the outer one goes on with second and third
    // only, as late was not there when it started.
    const Case cases[] = {
        {"no change", false, false, {"first", "first", "second", "third", "second", "third"}},
        {"removed", true, false, {"first", "first", "second", "second"}},
        {"added", false, true, {"first", "first", "second", "third", "late", "second", "third"}},
        {"both", true, true, {"first", "first", "second", "late", "second"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.label);
        // A new center for each row keeps one row's removed or added observers out of the next.
        NotificationCenter center;
        int first = 0, second = 0, third = 0, late = 0;
        int depth = 0;
        QStringList calls;
        const QString name = QStringLiteral("ChangeTask");
        center.addObserver(&first, name, [&](const Notification &) {
            calls << "first";
            // The outer call sees 0 and goes on, the nested call sees 1 and returns. Without this
            // the handler would post its own name without end.
            if (depth++ > 0)
                return;
            // Done before the nested post, so third is missing both from that post and from the
            // rest of the outer one.
            if (c.removeThird)
                center.removeObserver(&third);
            if (c.addLate)
                center.addObserver(&late, name, [&](const Notification &) { calls << "late"; });
            center.postNotification(name);
        });
        center.addObserver(&second, name, [&](const Notification &) { calls << "second"; });
        center.addObserver(&third, name, [&](const Notification &) { calls << "third"; });
        center.postNotification(name);
        EXPECT_EQ(calls, c.calls);
    }
}
