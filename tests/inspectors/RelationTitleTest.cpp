// A long title in a relation row of the task inspector: shown as far as the row has room, with an
// ellipsis, whole in the field's tool tip, and never renamed by passing through the field.
#include "app/ShellFixture.h"

#include "app/window/VLTabBarController.h"
#include "editing/ProjectOrganizer.h"
#include "editing/UndoRedoManager.h"
#include "inspectors/TaskInspectorController.h"
#include "inspectors/TaskRelationTable.h"
#include "model/Project.h"
#include "model/Relation.h"
#include "model/TaskProtocol.h"
#include "platform/NotificationCenter.h"
#include "testsupport/TestSupport.h"

#include <QHelpEvent>
#include <QLineEdit>
#include <QTest>
#include <QToolTip>

using namespace shelltest;

namespace {

class RelationTitleTest : public ShellTest
{
};

TEST_F(RelationTitleTest, ALongTitleIsCutWithAnEllipsisAndWholeInItsToolTip)
{
    MainWindowController *controller = openUntitled();
    ASSERT_NE(controller, nullptr);
    VLDocument *document = controller->document();
    Project *project = document->project();
    testsupport::removeAllTasks(project);
    const QString title = QStringLiteral("Pour the foundations of the north wing and let them cure");
    const qint64 first = project->addNewTask(kTaskKind, -1);
    project->taskFromID(first)->title(title);
    const qint64 second = project->addNewTask(kTaskKind, first);
    ASSERT_NE(Relation::createDefaultFrom(first, second, document), nullptr);
    controller->window()->resize(1400, 800);
    controller->window()->show();
    NotificationCenter::defaultCenter().postNotification(QStringLiteral("ChangedSelectedTask"),
                                                         QVariant::fromValue(QList<qint64>{second}), document);
    testsupport::settle(4, 2);
    TaskInspectorController *inspector = controller->masterViewController()->taskInspectorController();
    ASSERT_EQ(inspector->tablePrerequisites()->rows().size(), 1);
    QLineEdit *field = inspector->tablePrerequisites()->rows().first()->titleField();
    ASSERT_TRUE(field->isVisible());
    // The row has less room than the title needs: that is the case at hand.
    ASSERT_LT(field->width(), field->fontMetrics().horizontalAdvance(title));

    // The whole title under the pointer.
    const QPoint middle = field->rect().center();
    QHelpEvent help(QEvent::ToolTip, middle, field->mapToGlobal(middle));
    QCoreApplication::sendEvent(field, &help);
    EXPECT_EQ(QToolTip::text(), title);
    QToolTip::hideText();

    // What shows is cut with an ellipsis: the field paints otherwise than a plain field cutting the
    // whole text at its edge.
    QLineEdit whole(title);
    whole.setFont(field->font());
    whole.setPalette(field->palette());
    whole.setFrame(false);
    whole.resize(field->size());
    whole.setCursorPosition(0);
    EXPECT_NE(field->grab().toImage(), whole.grab().toImage());

    // Through the field and out again: the title stays, no step is made.
    const size_t steps = document->undoManager()->undoArr().size();
    field->setFocus();
    testsupport::settle(2, 1);
    inspector->tablePrerequisites()->setFocus();
    testsupport::settle(2, 1);
    EXPECT_EQ(project->taskFromID(first)->title(), title);
    EXPECT_EQ(field->text(), title);
    EXPECT_EQ(document->undoManager()->undoArr().size(), steps);
}

} // namespace
