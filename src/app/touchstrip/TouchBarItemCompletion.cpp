/*
 * Edits the completion of the last selected task with a slider. A user's move runs from
 * valueChanged through m_value into sliderChanged, which writes the task and posts the refresh
 * notifications. setValue works the other way, with m_settingValue keeping its move from coming
 * back as an edit. Touch phases frame a drag: the start opens an undo buffer and notes the task
 * and its completion, and the end compares the two completions to keep or drop the step.
 */
#include "app/touchstrip/TouchBarItemCompletion.h"

#include "chart/rows/RowOrganizer.h"
#include "document/VLDocument.h"
#include "editing/ProjectOrganizer.h"
#include "model/Project.h"
#include "platform/NotificationCenter.h"
#include "model/MileStone.h"
#include "model/Task.h"

#include <cmath>
#include <optional>

namespace {

// The slider counts hundredths of a percent, so that 37.5 and 50.5 stand as they are.
constexpr int kSliderScale = 100;
constexpr int kMaximumWidth = 160;

// Empty for null and for a task that is neither a milestone nor a plain task, since both casts
// then fail; openUndoBuffer takes that as nothing to edit.
std::optional<float> completionOf(TaskProtocolMTG *task)
{
    if (auto *milestone = dynamic_cast<MileStone *>(task))
        return milestone->completed();
    if (auto *plain = dynamic_cast<Task *>(task))
        return plain->completed();
    return std::nullopt;
}

void post(const QString &name, VLDocument *document)
{
    NotificationCenter::defaultCenter().postNotification(name, QVariant(), document);
}

} // namespace

TouchBarItemCompletion::TouchBarItemCompletion(const QString &identifier, MainWindowController *controller,
                                               QObject *parent)
    : TouchBarItem(identifier, controller, parent)
{
    setCustomizationLabel(QStringLiteral("Completed"));
}

TouchBarItemCompletion::~TouchBarItemCompletion()
{
    // A buffer left open would swallow every later single change of the document.
    closeUndoBuffer();
    // The base class holds this same slider as its view once makeView has run; its QPointer turns
    // null here, so the base destructor does not delete it again.
    delete m_tbslider.data();
}

TQTBSlider *TouchBarItemCompletion::tbslider()
{
    if (!m_tbslider) {
        m_tbslider = new TQTBSlider;
        m_tbslider->setObjectName(identifier());
        m_tbslider->setToolTip(customizationLabel());
        m_tbslider->setRange(0, 100 * kSliderScale);
        m_tbslider->setSingleStep(kSliderScale);
        m_tbslider->setPageStep(10 * kSliderScale);
        m_tbslider->setMaximumWidth(kMaximumWidth);
        m_settingValue = true;
        // Carries over a value set before the slider existed; the initial 50.0 stands at 5000.
        m_tbslider->setValue(int(std::lround(m_value * kSliderScale)));
        m_settingValue = false;
        connect(m_tbslider, &QSlider::valueChanged, this, [this](int raw) {
            if (m_settingValue)
                return;
            m_value = double(raw) / kSliderScale;
            sliderChanged();
        });
        m_tbslider->setTouchesChangedBlock([this](TQTBSlider::TouchPhase phase) { touchesChanged(phase); });
    }
    return m_tbslider;
}

QWidget *TouchBarItemCompletion::makeView()
{
    return tbslider();
}

void TouchBarItemCompletion::setValue(double percent)
{
    m_value = percent;
    if (!m_tbslider)
        return;
    // For 33.333 the slider stands at 3333. Without the flag, valueChanged would turn m_value into
    // 33.33 and write that to the task.
    m_settingValue = true;
    m_tbslider->setValue(int(std::lround(percent * kSliderScale)));
    m_settingValue = false;
}

void TouchBarItemCompletion::sliderChanged()
{
    VLDocument *document = this->document();
    TaskProtocolMTG *task = document ? document->editingOrganizer()->lastSelectTask() : nullptr;
    const double v = m_value;
    if (auto *milestone = dynamic_cast<MileStone *>(task)) {
        // A milestone is either done or not: 50.5 gives 100, while exactly 50 gives 0.
        const float wanted = v > 50.0 ? 100.0f : 0.0f;
        if (milestone->completed() != wanted)
            milestone->completed(wanted);
        // Snaps the slider to the milestone's state, so 62.5 jumps to 100; at either end it
        // already stands right.
        if (v != 100.0 && v != 0.0)
            setValue(milestone->completed());
    } else if (auto *plain = dynamic_cast<Task *>(task)) {
        // Compared as float, the type completionOf reads from the task: 33.33 as a double would
        // differ from its own float copy and cause a needless write.
        if (plain->completed() != float(v))
            plain->completed(float(v));
    } else {
        // No task, or a group, whose completion follows its children.
        return;
    }
    post(QStringLiteral("TTCompletion"), document);
    post(QStringLiteral("GTVCompleteTask"), document);
}

void TouchBarItemCompletion::touchesChanged(TQTBSlider::TouchPhase phase)
{
    switch (phase) {
    case TQTBSlider::TouchPhase::Began:
        openUndoBuffer();
        showCompletionInRows(true);
        break;
    case TQTBSlider::TouchPhase::Ended:
    case TQTBSlider::TouchPhase::Cancelled:
        // A cancelled touch ends the drag too: the step is kept and the rows show their usual labels.
        closeUndoBuffer();
        showCompletionInRows(false);
        break;
    case TQTBSlider::TouchPhase::Moved:
        break;
    }
}

void TouchBarItemCompletion::openUndoBuffer()
{
    // Ends a drag whose final phase never arrived, so two buffers are never open at once.
    closeUndoBuffer();
    VLDocument *document = this->document();
    TaskProtocolMTG *task = document ? document->editingOrganizer()->lastSelectTask() : nullptr;
    const std::optional<float> start = completionOf(task);
    if (!start)
        return;
    // The id is kept because the selection may change during the drag; closing has to judge the
    // task that was noted here.
    m_dragTaskID = task->uniqueID();
    m_dragStartCompletion = *start;
    document->project()->setLastTaskEditedID(m_dragTaskID);
    post(QStringLiteral("UndoManagerAddProjectToBuffer"), document);
    m_bufferOpen = true;
}

void TouchBarItemCompletion::closeUndoBuffer()
{
    if (!m_bufferOpen)
        return;
    // Cleared first, so a further close, such as the destructor's, posts nothing.
    m_bufferOpen = false;
    VLDocument *document = this->document();
    if (!document || !document->project())
        return;
    // If the task is gone by now, the result is empty, counts as unchanged and drops the buffer.
    const std::optional<float> now = completionOf(document->project()->taskFromID(m_dragTaskID));
    // A drag that ends where it began is no edit: the snapshot is dropped.
    const bool changed = now && *now != m_dragStartCompletion;
    post(changed ? QStringLiteral("UndoManagerMoveBufferProjectToList") : QStringLiteral("UndoManagerCleanBuffer"),
         document);
}

void TouchBarItemCompletion::showCompletionInRows(bool shown)
{
    VLDocument *document = this->document();
    if (auto *rows = document ? dynamic_cast<RowOrganizer *>(document->rowOrganizer()) : nullptr)
        rows->refreshTaskInfoViewsCompletedChanged(shown);
}
