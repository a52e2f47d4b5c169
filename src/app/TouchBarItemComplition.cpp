/*
 * Turns slider movement into completion edits on the last selected task, and a whole touch drag
 * into one undo step. A change of the slider goes through sliderChanged, which writes the task and
 * posts notifications; setValue goes the other way, with m_settingValue keeping it from editing
 * the task. The start of a touch opens an undo buffer, and its end or cancellation keeps or drops
 * that buffer by comparing the task's completion with the one noted at the start.
 */
#include "app/TouchBarItemComplition.h"

#include "chart/RowOrganaizer.h"
#include "document/VLDocument.h"
#include "editing/ProjectOrginizer.h"
#include "model/Project.h"
#include "platform/NotificationCenter.h"
#include "scheduling/MileStone.h"
#include "scheduling/Task.h"

#include <cmath>
#include <optional>

namespace {

// The slider counts hundredths of a percent, so that 37.5 and 50.5 stand as they are.
constexpr int kSliderScale = 100;
constexpr int kMaximumWidth = 160;

// Null and groups both give nullopt, because neither cast matches, so callers need no null check
// of their own.
std::optional<float> completionOf(TaskProtocolMTG *task)
{
    if (auto *milestone = dynamic_cast<MileStone *>(task))
        return milestone->complited();
    if (auto *plain = dynamic_cast<Task *>(task))
        return plain->complited();
    return std::nullopt;
}

void post(const QString &name, VLDocument *document)
{
    NotificationCenter::defaultCenter().postNotification(name, QVariant(), document);
}

} // namespace

TouchBarItemComplition::TouchBarItemComplition(const QString &identifier, MainWindowController *controller,
                                               QObject *parent)
    : TouchBarItem(identifier, controller, parent)
{
    setCustomizationLabel(QStringLiteral("Completed"));
}

TouchBarItemComplition::~TouchBarItemComplition()
{
    // A buffer left open would swallow every later single change of the document.
    closeUndoBuffer();
    // Deleting null does nothing, which covers an item whose slider was never built.
    delete m_tbslider.data();
}

// Built on the first call and reused after that; the new slider starts from m_value, so a value
// set earlier is not lost.
TQTBSlider *TouchBarItemComplition::tbslider()
{
    if (!m_tbslider) {
        m_tbslider = new TQTBSlider;
        m_tbslider->setObjectName(identifier());
        m_tbslider->setToolTip(customizationLabel());
        // The range is 0 to 10000 raw; an arrow step is 100 raw, or 1 percent, and a page step
        // 1000, or 10 percent.
        m_tbslider->setRange(0, 100 * kSliderScale);
        m_tbslider->setSingleStep(kSliderScale);
        m_tbslider->setPageStep(10 * kSliderScale);
        m_tbslider->setMaximumWidth(kMaximumWidth);
        m_settingValue = true;
        m_tbslider->setValue(int(std::lround(m_value * kSliderScale)));
        m_settingValue = false;
        connect(m_tbslider, &QSlider::valueChanged, this, [this](int raw) {
            if (m_settingValue)
                return;
            // Raw 3750 becomes 37.5. It is stored first because sliderChanged reads m_value, not
            // the slider.
            m_value = double(raw) / kSliderScale;
            sliderChanged();
        });
        m_tbslider->setTouchesChangedBlock([this](TQTBSlider::TouchPhase phase) { touchesChanged(phase); });
    }
    return m_tbslider;
}

QWidget *TouchBarItemComplition::makeView()
{
    return tbslider();
}

void TouchBarItemComplition::setValue(double percent)
{
    // Kept even without a slider, for tbslider() to start from.
    m_value = percent;
    if (!m_tbslider)
        return;
    m_settingValue = true;
    // Rounded, not truncated: 0.29 * 100 is slightly under 29 in binary and would be cut to 28.
    m_tbslider->setValue(int(std::lround(percent * kSliderScale)));
    m_settingValue = false;
}

void TouchBarItemComplition::sliderChanged()
{
    VLDocument *document = this->document();
    TaskProtocolMTG *task = document ? document->projectOrginizer()->lastSelectTask() : nullptr;
    const double v = m_value;
    if (auto *milestone = dynamic_cast<MileStone *>(task)) {
        // A milestone is either done or not: 50 gives 0 and 50.01 gives 100.
        const float wanted = v > 50.0 ? 100.0f : 0.0f;
        if (milestone->complited() != wanted)
            milestone->complited(wanted);
        // Snaps the knob to the end the milestone took, so 30 goes back to 0. setValue raises
        // m_settingValue, so this does not come back here through valueChanged.
        if (v != 100.0 && v != 0.0)
            setValue(milestone->complited());
    } else if (auto *plain = dynamic_cast<Task *>(task)) {
        // Compared as float, the type written: a double such as 33.3 differs from its own float
        // and would look changed each time.
        if (plain->complited() != float(v))
            plain->complited(float(v));
    } else {
        // No task, or a group, whose completion follows its children.
        return;
    }
    // Sent even if the task already held the value; only the branch without an editable task
    // leaves earlier.
    post(QStringLiteral("TTComplation"), document);
    post(QStringLiteral("GTVCompleteTask"), document);
}

void TouchBarItemComplition::touchesChanged(TQTBSlider::TouchPhase phase)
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

void TouchBarItemComplition::openUndoBuffer()
{
    // Settles a buffer whose touch never reported an end before a new one starts.
    closeUndoBuffer();
    VLDocument *document = this->document();
    TaskProtocolMTG *task = document ? document->projectOrginizer()->lastSelectTask() : nullptr;
    const std::optional<float> start = completionOf(task);
    if (!start)
        return;
    // The ID is kept, not the pointer, and looked up again at the close, so a task replaced or
    // removed during the drag is never reached through a stale pointer.
    m_dragTaskID = task->uniqueID();
    m_dragStartCompletion = *start;
    document->project()->setLastTaskEditedID(m_dragTaskID);
    post(QStringLiteral("UndoManagerAddProjectToBuffer"), document);
    m_bufferOpen = true;
}

void TouchBarItemComplition::closeUndoBuffer()
{
    if (!m_bufferOpen)
        return;
    // Cleared before the document is checked, so a buffer whose document has gone is not tried
    // again.
    m_bufferOpen = false;
    VLDocument *document = this->document();
    if (!document || !document->project())
        return;
    // Dragging from 40 to 70 and back to 40 counts as unchanged, as does moving a milestone at 0
    // only to 30. A task no longer found counts as unchanged too.
    const std::optional<float> now = completionOf(document->project()->taskFromID(m_dragTaskID));
    // A drag that ends where it began is no edit: the snapshot is dropped.
    const bool changed = now && *now != m_dragStartCompletion;
    post(changed ? QStringLiteral("UndoManagerMoveBufferProjectToList") : QStringLiteral("UndoManagerCleanBuffer"),
         document);
}

void TouchBarItemComplition::showCompletionInRows(bool shown)
{
    VLDocument *document = this->document();
    if (auto *rows = document ? dynamic_cast<RowOrganaizer *>(document->rowOrganizer()) : nullptr)
        rows->refreshTaskInfoViewsCompletedChanged(shown);
}
