#pragma once

#include "app/touchstrip/TouchBarItem.h"
#include "app/touchstrip/TQTBSlider.h"

#include <QPointer>

// The strip's completion slider, 0 to 100 percent, for the last selected task. Edits made elsewhere
// set its value so that it follows the task. One drag is one undo step.
class TouchBarItemCompletion : public TouchBarItem
{
    Q_OBJECT
public:
    TouchBarItemCompletion(const QString &identifier, MainWindowController *controller, QObject *parent = nullptr);
    ~TouchBarItemCompletion() override;

    double value() const { return m_value; }
    // Moves the slider without editing the task.
    void setValue(double percent);

    // The slider, made on first call.
    TQTBSlider *tbslider();
    // The slider was moved by the user: its value goes into the last selected task.
    void sliderChanged();
    void touchesChanged(TQTBSlider::TouchPhase phase);

protected:
    QWidget *makeView() override;

private:
    void openUndoBuffer();
    void closeUndoBuffer();
    void showCompletionInRows(bool shown);

    double m_value = 50.0;
    QPointer<TQTBSlider> m_tbslider;
    bool m_settingValue = false;
    // The drag under way: the task it edits and its completion when the touch began.
    bool m_bufferOpen = false;
    qint64 m_dragTaskID = -1;
    float m_dragStartCompletion = 0.0f;
};
