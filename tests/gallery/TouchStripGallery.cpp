/*
 * Shows three items of the strip on their own: the colour row, the resource row and the completion
 * slider. The fixture opens a window on a small document, and each test takes its item from that
 * window's manager, sets the state to be seen and puts the widget in a frame for gallery::shoot.
 * The shots are taken while the window lives, as TearDown deletes it.
 */
#include "Gallery.h"

#include "app/window/MainWindowController.h"
#include "app/touchstrip/TouchBarItemAssignments.h"
#include "app/touchstrip/TouchBarItemCompletion.h"
#include "app/touchstrip/TouchBarItemTaskColor.h"
#include "app/touchstrip/TouchBarManager.h"
#include "document/VLDocument.h"
#include "editing/ProjectOrganizer.h"
#include "model/Project.h"
#include "model/ResourceProtocolGSME.h"
#include "model/TaskProtocol.h"
#include "appearance/AppColors.h"

#include <QFrame>
#include <QScrollArea>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

// A window on a plan with one task selected that holds the second of three people.
class TouchStripGallery : public ::testing::Test
{
protected:
    void SetUp() override
    {
        document = VLDocument::initWithType(VLDocument::nativeTypeName());
        Project *project = document->project();
        for (qint64 existing : project->resourcesOrder())
            project->removeResource(existing);
        const qint64 task = project->addNewTask(kTaskKind, -1);
        for (const char *name : {"Ada", "Grace", "Linus"}) {
            const qint64 resource = project->addResource();
            project->resourceFromID(resource)->setTitleValue(QString::fromLatin1(name));
            // Only Grace is assigned, so the row has one person on and two off.
            if (QLatin1String(name) == QLatin1String("Grace"))
                project->taskFromID(task)->addResourceWithID(resource);
        }
        controller = std::make_unique<MainWindowController>();
        controller->setDocument(document.get());
        document->editingOrganizer()->setSelectedTaskID({task});
    }

    TouchBarManager *manager() const { return controller->touchBarManager(); }

    std::unique_ptr<VLDocument> document;
    // TearDown releases this pointer, since keeping it would delete the controller a second time.
    // The document outlives both, as it goes with the fixture.
    std::unique_ptr<MainWindowController> controller;
    // The window owns its controller: deleting it takes both, as closing a window does.
    void TearDown() override { delete controller.release()->window(); }
};

// The pop-up's frame around a row, as the button opens it.
QWidget *inPopupFrame(QWidget *row, QSize size)
{
    auto *frame = new QFrame;
    frame->setFrameShape(QFrame::StyledPanel);
    frame->setAutoFillBackground(true);
    auto *layout = new QVBoxLayout(frame);
    layout->setContentsMargins(1, 1, 1, 1);
    row->setFixedSize(size);
    // Adding the row makes the frame its parent, so deleting the frame deletes the row too. A row
    // of 584 by 44 with margins of 1 asks for 586 by 46, before the frame's own border.
    layout->addWidget(row);
    return frame;
}

TEST_F(TouchStripGallery, ColourRowWithOneSwatchMarked)
{
    TouchBarItemTaskColor *item = manager()->touchBarItemTaskColor();
    // Index 2 marks the third default colour, so the list needs at least three.
    item->setSelectedColor(AppColors::defaultTaskColors()[2].toQColor());
    gallery::shoot(QStringLiteral("touchstrip-colours"), [item] {
        return inPopupFrame(item->touchBarMakeItemForIdentifier(TouchBarItemTaskColor::kTaskColorsTouchItem),
                            QSize(584, 44));
    });
}

TEST_F(TouchStripGallery, ResourceRowWithTheTasksPersonOn)
{
    TouchBarItemAssignments *item = manager()->touchBarItemAssignments();
    gallery::shoot(QStringLiteral("touchstrip-resources"), [item] {
        // The row is made in its own statement, before its width is read, because C++ does not fix
        // the order in which arguments are evaluated.
        QWidget *row = item->touchBarMakeItemForIdentifier(TouchBarItemAssignments::kTaskAssignmentsTouchItems);
        return inPopupFrame(row, QSize(item->scrollView()->widget()->width(), 44));
    });
}

TEST_F(TouchStripGallery, CompletionSlider)
{
    // The slider is given no fixed size, unlike the rows, so 180 by 40 is passed to shoot instead.
    TouchBarItemCompletion *item = manager()->touchBarItemCompletion();
    gallery::shoot(
        QStringLiteral("touchstrip-slider"),
        [item] {
            item->setValue(35.0);
            auto *frame = new QFrame;
            frame->setAutoFillBackground(true);
            auto *layout = new QVBoxLayout(frame);
            layout->addWidget(item->view());
            return frame;
        },
        QSize(180, 40));
}

} // namespace
