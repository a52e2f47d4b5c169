// A cell left open in the outline does not hold the autosave back: the recovery copy is written with
// the plan as it stands, without the half-typed text, and the editor stays open.

#include "OutlineEditFixture.h"

#include <QElapsedTimer>
#include <QFileInfo>

using namespace outlineedit;

namespace {

using AutosaveWhileEditingTest = OutlineEditTest;

TEST_F(AutosaveWhileEditingTest, ARecoveryCopyIsWrittenWhileATitleIsBeingTyped)
{
    document()->setAutosaveDelay(20);
    const QString copy = document()->recoveryURL();
    ASSERT_FALSE(copy.isEmpty());
    ASSERT_TRUE(typeInto(QStringLiteral("Design"), QStringLiteral("taskCost"), QStringLiteral("7")));
    ASSERT_TRUE(document()->isDocumentEdited());
    QLineEdit *title = lineOf(open(QStringLiteral("Survey"), GanttTableColumns::kTitle));
    ASSERT_NE(title, nullptr);
    title->selectAll();
    QTest::keyClicks(title, QStringLiteral("Half-typed"));
    QElapsedTimer waited;
    waited.start();
    while ((!QFileInfo::exists(copy) || document()->isAutosaveWriting()) && waited.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    ASSERT_TRUE(QFileInfo::exists(copy));
    EXPECT_EQ(outline()->indexWidget(cell(QStringLiteral("Survey"), GanttTableColumns::kTitle)), title);
    VLDocument written;
    ASSERT_TRUE(written.readFromURL(copy));
    EXPECT_EQ(written.project()->taskFromID(ids.value(QStringLiteral("Design")))->taskCost(), 7.0);
    EXPECT_EQ(written.project()->taskFromID(ids.value(QStringLiteral("Survey")))->title(), QStringLiteral("Survey"));
}

} // namespace
