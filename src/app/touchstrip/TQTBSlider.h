#pragma once

#include <QSlider>

#include <functional>

// The completion item's slider. It reports the phases of a touch (a mouse press held on it): began
// before the press moves the knob, so that whoever listens can note the state the drag starts from;
// moved while it is held; ended after the release; cancelled when it goes away or is disabled mid-touch.
class TQTBSlider : public QSlider
{
    Q_OBJECT
public:
    enum class TouchPhase { Began, Moved, Ended, Cancelled };
    using TouchesChangedBlock = std::function<void(TouchPhase)>;

    explicit TQTBSlider(QWidget *parent = nullptr);

    void setTouchesChangedBlock(TouchesChangedBlock block) { m_touchesChangedBlock = std::move(block); }
    bool isTouching() const { return m_touching; }

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void report(TouchPhase phase);
    void cancelTouch();

    bool m_touching = false;
    TouchesChangedBlock m_touchesChangedBlock;
};
