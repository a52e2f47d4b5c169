/*
 * Checks the popover that splits an amount in seconds over five unit fields, largest unit first,
 * and puts the amount together again when one field is edited. The fixture plays the host:
 * present() hands over the amount and two callbacks, which record what is stored and count
 * reloads. Tests then edit fields and compare the callbacks, the texts and the notifications.
 */
#include "CellsFixture.h"

#include "table/cells/DurationEffortSettingsViewController.h"

#include <QLineEdit>

using namespace cellstest;

namespace {
// A working day of eight hours: 8 * 3600 seconds.
constexpr double kDay = 28800.0;
}

class UnitPopoverTest : public CellsTest
{
protected:
    // A host as the task inspector would be: the amount, its setter and its reload.
    void present(double amount, bool canBeMinus)
    {
        popover = std::make_unique<DurationEffortSettingsViewController>();
        popover->setDocument(document.get());
        popover->setPropertyForChange(amount);
        popover->setCanBeMinus(canBeMinus);
        popover->setSetValue([this](double value) { stored.append(value); },
                             DurationEffortSettingsViewController::SetOperation::Duration);
        popover->setReload([this] { ++reloads; }, DurationEffortSettingsViewController::ReloadKind::DurationCell);
        popover->show();
    }
    QStringList shown() const
    {
        QStringList texts;
        for (int i = 0; i < 5; ++i)
            texts << popover->field(i)->text();
        return texts;
    }
    void typeInto(int index, const QString &text)
    {
        // setText() does not end an edit, so the end is reported by hand; that is what triggers
        // the store.
        popover->field(index)->setText(text);
        popover->controlTextDidEndEditing(index);
    }

    std::unique_ptr<DurationEffortSettingsViewController> popover;
    QList<double> stored;
    int reloads = 0;
};

TEST_F(UnitPopoverTest, SplitsAndStoresAmountsInTheUnits)
{
    const struct
    {
        double amount;
        bool canBeMinus;
        int field;
        QString typed;
        QStringList before;
        double storedAmount;
        // The amount is rebuilt from the fields, then split afresh: 7 days become 1 week and 2
        // days, 10 hours 1 day and 2. What no field shows is lost: 5400 shows 1 hour and stores
        // 3600. A minus is dropped unless allowed, and 99999 in the largest unit is capped at
        // 72000000, which is 2500 days.
        QStringList after;
    } cases[] = {
        {3 * kDay, false, 3, QStringLiteral("7"), {"0", "0", "0", "3", "0"}, 7 * kDay, {"0", "0", "1", "2", "0"}},
        {0, false, 4, QStringLiteral("10"), {"0", "0", "0", "0", "0"}, 36000, {"0", "0", "0", "1", "2"}},
        {5400, false, 3, QStringLiteral("0"), {"0", "0", "0", "0", "1"}, 3600, {"0", "0", "0", "0", "1"}},
        {0, false, 3, QStringLiteral("-3"), {"0", "0", "0", "0", "0"}, 3 * kDay, {"0", "0", "0", "3", "0"}},
        {-30000, true, 4, QStringLiteral("0"), {"0", "0", "0", "-1", "0"}, -kDay, {"0", "0", "0", "-1", "0"}},
        {0, false, 0, QStringLiteral("99999"), {"0", "0", "0", "0", "0"}, 72000000, {"10", "5", "0", "0", "0"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.amount);
        present(c.amount, c.canBeMinus);
        EXPECT_EQ(shown(), c.before);
        NotificationRecorder recorder(document.get(), {"GTVDurationTask"});
        typeInto(c.field, c.typed);
        // Stops here if nothing was stored, since front() needs an element.
        ASSERT_EQ(stored.size(), 1);
        EXPECT_DOUBLE_EQ(stored.front(), c.storedAmount);
        EXPECT_EQ(shown(), c.after);
        EXPECT_EQ(reloads, 1);
        EXPECT_EQ(recorder.posts, QStringList{"GTVDurationTask"});
        // The fixture lasts for the whole loop, so both records are reset for the next case.
        stored.clear();
        reloads = 0;
    }
}

TEST_F(UnitPopoverTest, FieldsRefuseLongAndForeignTexts)
{
    present(0, false);
    QLineEdit *days = popover->field(3);
    // The field starts with "0"; selecting it lets the typed digits replace it.
    days->selectAll();
    QTest::keyClicks(days, QStringLiteral("123456"));
    EXPECT_EQ(days->text(), QStringLiteral("12345"));
    days->clear();
    QTest::keyClicks(days, QStringLiteral("x"));
    EXPECT_EQ(days->text(), QString());
    // The minus can be typed even though negative amounts are off here; the sign is dropped only
    // when the edit ends.
    QTest::keyClicks(days, QStringLiteral("-2"));
    EXPECT_EQ(days->text(), QStringLiteral("-2"));
}

TEST_F(UnitPopoverTest, ClosingAnnouncesTheConnectionBuffer)
{
    present(kDay, false);
    // Created after present(), so only what closing posts is recorded.
    NotificationRecorder recorder(document.get(), {"TTConnectBuffer"});
    EXPECT_TRUE(popover->isShowPopOver());
    popover->close();
    EXPECT_FALSE(popover->isShowPopOver());
    EXPECT_EQ(recorder.posts, QStringList{"TTConnectBuffer"});
}
