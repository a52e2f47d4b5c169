#pragma once

#include "testsupport/TestSupport.h"
#include "ui/WorkProgress.h"

#include <QApplication>
#include <QEvent>
#include <QMetaObject>
#include <QPointer>
#include <QProgressBar>
#include <QProgressDialog>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace testsupport {

// Where in a work its Cancel is pressed: as the progress first shows, once the bar is half way, or
// once it stands at its end (the last stretch, just before the work's result shows).
enum class CancelPoint { First, Middle, Last };

inline const char *cancelPointName(CancelPoint at)
{
    switch (at) {
    case CancelPoint::First:
        return "first step";
    case CancelPoint::Middle:
        return "middle step";
    case CancelPoint::Last:
        return "last step";
    }
    return "";
}

// Presses the Cancel button of the work progress named `objectName`, as a person clicks it, at the
// chosen point. The work shows its progress at once and handles the events at every step meanwhile,
// so that each point is met whatever the machine's speed; the click waits in the queue until the
// work next turns the event loop, as a real one does.
class CancelProgressAt : public QObject
{
public:
    CancelProgressAt(const QString &objectName, CancelPoint at)
        : m_name(objectName), m_at(at), m_everyStep(WorkProgress::turnEveryMs(), 0)
    {
        qApp->installEventFilter(this);
    }
    // Pressed once the bar reaches `value`: a step of the work's own choosing, or each in turn.
    CancelProgressAt(const QString &objectName, int value) : CancelProgressAt(objectName, CancelPoint::Middle)
    {
        m_atValue = value;
    }
    ~CancelProgressAt() override { qApp->removeEventFilter(this); }

    // Only a progress whose text starts so is pressed (a work that shows one progress per stage, the
    // layout first, then its pages); the others are let be.
    void onlyWhereTextStarts(const QString &start) { m_textStart = start; }

    int shown = 0;
    bool pressed = false;
    // The bar's value and its end when Cancel was pressed.
    int pressedAt = -1;
    int maximum = -1;
    // The last value the bar showed: below its end when the work stopped where Cancel was heard.
    int lastValue = -1;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        auto *dialog = qobject_cast<QProgressDialog *>(watched);
        if (!dialog || event->type() != QEvent::Show || dialog->objectName() != m_name)
            return false;
        if (!m_textStart.isEmpty() && !dialog->labelText().startsWith(m_textStart))
            return false;
        if (++shown > 1)
            return false;
        if (m_at == CancelPoint::First || (m_atValue >= 0 && dialog->value() >= m_atValue)) {
            press(dialog);
            return false;
        }
        QPointer<QProgressDialog> guarded(dialog);
        if (auto *bar = dialog->findChild<QProgressBar *>()) {
            lastValue = bar->value();
            connect(bar, &QProgressBar::valueChanged, this, [this, guarded, bar](int value) {
                lastValue = value;
                const int end = bar->maximum();
                if (pressed || !guarded || end <= 0)
                    return;
                if (m_atValue >= 0 ? value >= m_atValue
                                   : (m_at == CancelPoint::Middle && value >= end / 2 && value < end)
                                         || (m_at == CancelPoint::Last && value >= end))
                    press(guarded);
            });
        }
        return false;
    }

private:
    void press(QProgressDialog *dialog)
    {
        pressed = true;
        pressedAt = dialog->value();
        maximum = dialog->maximum();
        QPointer<QProgressDialog> guarded(dialog);
        QMetaObject::invokeMethod(
            this,
            [guarded] {
                QPushButton *cancel = guarded ? guarded->findChild<QPushButton *>() : nullptr;
                ASSERT_NE(cancel, nullptr);
                QTest::mouseClick(cancel, Qt::LeftButton);
            },
            Qt::QueuedConnection);
    }

    QString m_name;
    QString m_textStart;
    CancelPoint m_at;
    int m_atValue = -1;
    ScopedValue<int> m_everyStep;
};

} // namespace testsupport
