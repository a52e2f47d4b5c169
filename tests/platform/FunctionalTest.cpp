/*
 * These tests pin down the date rounding, delayed calls, main-thread queue, title character set
 * and icon lookup of the platform layer. Delayed blocks and queued operations run only when the
 * main thread's event loop turns, so those tests schedule work first, check that nothing has run
 * yet where that matters, and then pump events through waitFor. The date tests share a fixture
 * that sets DateLib's zone and locale for each test, since that setting outlives a single call.
 * The remaining tests call straight in and compare the answers.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QStringList>
#include <QThread>
#include <QVariantMap>

#include <atomic>

#include "platform/CharacterSet.h"
#include "platform/DateLib.h"
#include "platform/Functional.h"
#include "platform/OperationQueue.h"
#include "testsupport/TestSupport.h"

using testsupport::localDate;

namespace {

// Runs the event loop until the condition holds or the time is up.
bool waitFor(const std::function<bool()> &condition, int timeoutMs = 3000)
{
    QElapsedTimer timer;
    timer.start();
    // The condition is called once per pass and once more after the loop, so it must be cheap and
    // free of side effects.
    while (!condition() && timer.elapsed() < timeoutMs) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(1);
    }
    // Asking again, rather than answering false on timeout, counts a condition that came true
    // during the last pass.
    return condition();
}

// Expected hours depend on the zone, so it is fixed here instead of taken from the machine; the
// clock change test needs one that skips an hour on 31 March 2024.
class BerlinTime : public ::testing::Test
{
protected:
    void SetUp() override { DateLib::setup(QTimeZone("Europe/Berlin"), QLocale(QLocale::English)); }
    void TearDown() override { DateLib::setupCurrent(); }
};

} // namespace

TEST_F(BerlinTime, QuarterHourSnappingTable)
{
    struct Case { int h, m, s; int eh, em; };
    // Seconds are dropped before rounding, so 10:07:59 counts as 10:07 and goes down to 10:00,
    // while 10:08 goes up to 10:15. From minute 53 the hour carries, as 22:53 gives 23:00. From
    // 23:46 the result is held at 23:59, because 24:00 would fall on the next day.
    const Case cases[] = {
        {10, 7, 59, 10, 0},  {10, 8, 0, 10, 15},  {10, 53, 0, 11, 0}, {22, 55, 0, 23, 0},
        {22, 53, 0, 23, 0},  {23, 38, 0, 23, 45}, {23, 45, 30, 23, 45}, {23, 44, 0, 23, 45},
        {23, 46, 0, 23, 59}, {23, 58, 0, 23, 59}, {23, 59, 59, 23, 59}, {0, 0, 0, 0, 0},
        {0, 7, 0, 0, 0},     {9, 22, 30, 9, 15},  {9, 23, 0, 9, 30},   {9, 52, 0, 9, 45},
    };
    for (const Case &c : cases) {
        const Date snapped = Functional::dateToNearest15Minutes(localDate(2024, 6, 12, c.h, c.m, c.s));
        const DateComponents r = DateLib::components(snapped);
        EXPECT_EQ(r.day, 12) << c.h << ":" << c.m << ":" << c.s;
        EXPECT_EQ(r.hour, c.eh) << c.h << ":" << c.m << ":" << c.s;
        EXPECT_EQ(r.minute, c.em) << c.h << ":" << c.m << ":" << c.s;
        EXPECT_EQ(r.second, 0);
        EXPECT_EQ(r.nanosecond, 0);
    }
}

TEST_F(BerlinTime, QuarterHourSnappingDropsFractionsAndKeepsTheDayAcrossDaylightSaving)
{
    const Date withFraction = localDate(2024, 3, 31, 10, 7, 30).addingTimeInterval(0.75);
    EXPECT_EQ(Functional::dateToNearest15Minutes(withFraction), localDate(2024, 3, 31, 10, 0));
    // On the day the clocks skip from 02:00 to 03:00, 01:53 carries into the hour that does exist.
    const Date snapped = Functional::dateToNearest15Minutes(localDate(2024, 3, 31, 1, 53));
    EXPECT_EQ(DateLib::day(snapped), 31);
    EXPECT_EQ(DateLib::hour(snapped), 3);
    EXPECT_EQ(DateLib::minute(snapped), 0);
}

TEST(DelayedExecution, ZeroDelayRunsAtTheNextTurnNotAtOnce)
{
    bool ran = false;
    Functional::executeAfterSpecifiedTime(0, [&] { ran = true; });
    // No events have been processed since the call, so a true value here would mean the block ran
    // inside it.
    EXPECT_FALSE(ran);
    EXPECT_TRUE(waitFor([&] { return ran; }));
}

TEST(DelayedExecution, RunsOnceAfterTheDelayAndInOrder)
{
    QStringList order;
    QElapsedTimer timer;
    timer.start();
    qint64 elapsedAtLate = -1;
    Functional::executeAfterSpecifiedTime(0.05, [&] {
        order << "late";
        elapsedAtLate = timer.elapsed();
    });
    Functional::executeAfterSpecifiedTime(-1, [&] { order << "early"; }); // a negative delay is no delay
    ASSERT_TRUE(waitFor([&] { return order.size() == 2; }));
    EXPECT_EQ(order, QStringList({"early", "late"}));
    // elapsed() gives whole milliseconds, so a wait of 49.9 ms reads as 49.
    EXPECT_GE(elapsedAtLate, 49);
    // The condition never holds, so this just keeps events running for 80 ms, in which a block
    // fired twice would lengthen the list.
    waitFor([] { return false; }, 80);
    EXPECT_EQ(order.size(), 2);
}

TEST(DelayedExecution, FromAnotherThreadRunsOnTheMainThread)
{
    std::atomic<QThread *> ranOn{nullptr};
    QThread *worker = QThread::create([&] {
        Functional::executeAfterSpecifiedTime(0.001, [&] { ranOn = QThread::currentThread(); });
    });
    worker->start();
    // The main thread blocks here without processing events, so the worker has ended before the
    // callback can run on the main thread.
    worker->wait();
    delete worker;
    ASSERT_TRUE(waitFor([&] { return ranOn.load() != nullptr; }));
    EXPECT_EQ(ranOn.load(), QCoreApplication::instance()->thread());
}

TEST(MainOperationQueue, RunsOperationsInOrderLaterAndSkipsCancelledOnes)
{
    QStringList order;
    auto cancelled = std::make_shared<CNSBlockOperation>([&] { order << "cancelled"; });
    OperationQueue::mainQueue().addOperationWithBlock([&] { order << "one"; });
    OperationQueue::mainQueue().addOperation(cancelled);
    OperationQueue::mainQueue().addOperationWithBlock([&] { order << "two"; });
    // Cancelling after queueing but before any event runs shows that the flag is heeded when the
    // operation's turn comes.
    cancelled->cancel();
    EXPECT_TRUE(order.isEmpty());
    ASSERT_TRUE(waitFor([&] { return order.size() == 2; }));
    EXPECT_EQ(order, QStringList({"one", "two"}));
    // A cancelled operation still ends up finished, though its block never ran.
    EXPECT_TRUE(cancelled->isFinished());
}

TEST(MainOperationQueue, BlockOperationStartsWithStopOffAndTagZero)
{
    CNSBlockOperation operation;
    EXPECT_FALSE(operation.stop());
    EXPECT_EQ(operation.tag(), 0);
    operation.setStop(true);
    operation.setTag(-7);
    EXPECT_TRUE(operation.stop());
    EXPECT_EQ(operation.tag(), -7);
}

TEST(CloudFolder, WithoutTheServiceNothingIsCreated)
{
    EXPECT_TRUE(Functional::ubiquityContainerPath().isEmpty());
    // Hidden entries are listed too, so a new dot folder would also show up as a difference.
    const QStringList before = QDir::home().entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    Functional::iCloudDictionaryCreate();
    EXPECT_EQ(QDir::home().entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), before);
}

TEST(TitleCharacters, PunctuationSymbolsAndControlsButNoLettersDigitsOrSpaces)
{
    const CharacterSet set = CharacterSet::characterSetForTitle();
    for (char32_t in : {U'.', U'$', U',', U'!', U'/', U'+', U'€', U'\n', U'\t', U'\u0000', U'\u200B', U'\uFFFF'})
        EXPECT_TRUE(set.contains(in)) << uint(in);
    // The no-break space U+00A0 counts as a space and stays out of the set, unlike the zero-width
    // U+200B above.
    for (char32_t out : {U'a', U'Z', U'0', U'9', U' ', U'é', U'Ж', U'中', U'\u00A0'})
        EXPECT_FALSE(set.contains(out)) << uint(out);
    EXPECT_EQ(set.indexOfFirstIn(QStringLiteral("Plan 2024")), -1);
    EXPECT_EQ(set.indexOfFirstIn(QStringLiteral("Plan: A")), 4);
    EXPECT_EQ(set.removingCharacters(QStringLiteral("Re-plan (v2).")), QStringLiteral("Replan v2"));
}

TEST(BundleIcon, NameComesFromTheLastIconFileOrNothing)
{
    const QVariantMap primary{{"CFBundleIconFiles", QStringList{"small", "large"}}};
    const QVariantMap good{{"CFBundleIconName", QVariantMap{{"CFBundlePrimaryIcon", primary}}}};
    EXPECT_EQ(Functional::iconNameFromInfo(good), QStringLiteral("large"));

    const QVariantMap plainName{{"CFBundleIconName", QStringLiteral("AppIcon")}};
    const QVariantMap emptyList{
        {"CFBundleIconName", QVariantMap{{"CFBundlePrimaryIcon", QVariantMap{{"CFBundleIconFiles", QStringList{}}}}}}};
    // A number stands where the list of files belongs; like a missing key or an empty list, it
    // must give an empty name.
    const QVariantMap wrongType{
        {"CFBundleIconName", QVariantMap{{"CFBundlePrimaryIcon", QVariantMap{{"CFBundleIconFiles", 3}}}}}};
    for (const QVariantMap &info : {QVariantMap{}, plainName, emptyList, wrongType})
        EXPECT_TRUE(Functional::iconNameFromInfo(info).isEmpty());
}
