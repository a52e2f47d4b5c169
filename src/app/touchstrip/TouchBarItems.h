#pragma once

#include "app/touchstrip/TouchBarItem.h"

#include <QPointer>
#include <QToolButton>

#include <array>

class QAction;

// The strip's look of a two-segment control: two buttons side by side.
class TouchStripSegments : public QWidget
{
    Q_OBJECT
public:
    explicit TouchStripSegments(QWidget *parent = nullptr);
    QToolButton *segment(int index) const { return m_buttons.at(size_t(index)); }

signals:
    void segmentPressed(int index);

private:
    std::array<QToolButton *, 2> m_buttons{};
};

// A one-button item of the strip: it runs the window's own action for its command, so the button
// and the menu item run the same code. It is offered when both the manager's rule for the strip and
// the action's rule allow it.
class TouchBarCommandItem : public TouchBarItem
{
    Q_OBJECT
public:
    TouchBarCommandItem(const QString &identifier, MainWindowController *controller, QObject *parent = nullptr);

    // The manager's state for the button.
    bool isItemEnabled() const { return m_enabled; }
    void setItemEnabled(bool enabled);
    // What the person can press: the manager's state and the action's.
    bool isEffectivelyEnabled() const;

    // The window's action the button runs; null without a window.
    QAction *action() const;
    QString imageName() const { return m_imageName; }

    void buttonAction();

protected:
    QWidget *makeView() override;

private:
    void applyEnabled();

    bool m_enabled = true;
    QString m_imageName;
    QPointer<QToolButton> m_button;
};

// The named command buttons; each one's identifier chooses its label, picture and command.
class TouchBarItemAddTask final : public TouchBarCommandItem { using TouchBarCommandItem::TouchBarCommandItem; };
class TouchBarItemAddMilestone final : public TouchBarCommandItem { using TouchBarCommandItem::TouchBarCommandItem; };
class TouchBarItemAddGroup final : public TouchBarCommandItem { using TouchBarCommandItem::TouchBarCommandItem; };
class TouchBarItemGroup final : public TouchBarCommandItem { using TouchBarCommandItem::TouchBarCommandItem; };
class TouchBarItemUngroup final : public TouchBarCommandItem { using TouchBarCommandItem::TouchBarCommandItem; };
class TouchBarItemMoveUp final : public TouchBarCommandItem { using TouchBarCommandItem::TouchBarCommandItem; };
class TouchBarItemMoveDown final : public TouchBarCommandItem { using TouchBarCommandItem::TouchBarCommandItem; };
class TouchBarItemMoveLeft final : public TouchBarCommandItem { using TouchBarCommandItem::TouchBarCommandItem; };
class TouchBarItemMoveRight final : public TouchBarCommandItem { using TouchBarCommandItem::TouchBarCommandItem; };
class TouchBarItemSetBaseline final : public TouchBarCommandItem { using TouchBarCommandItem::TouchBarCommandItem; };
class TouchBarItemReports final : public TouchBarCommandItem { using TouchBarCommandItem::TouchBarCommandItem; };
class TouchBarItemInfo final : public TouchBarCommandItem { using TouchBarCommandItem::TouchBarCommandItem; };

// A two-segment item: segment 0 expands, segment 1 collapses, either every group of the project
// or the selected ones. A segment is pressed, not left selected.
class TouchBarSegmentItem : public TouchBarItem
{
    Q_OBJECT
public:
    TouchBarSegmentItem(const QString &identifier, MainWindowController *controller, QObject *parent = nullptr);

    bool isControlEnabled() const { return m_controlEnabled; }
    void setControlEnabled(bool enabled);
    bool isEnabledForSegment(int segment) const;
    void setEnabled(bool enabled, int segment);

    // True for the item that acts on every group of the project.
    bool appliesToAllGroups() const { return m_allGroups; }

    void segmentAction(int segment);

protected:
    QWidget *makeView() override;

private:
    void applyEnabled();

    bool m_allGroups = false;
    bool m_controlEnabled = true;
    std::array<bool, 2> m_segmentEnabled{true, true};
    QPointer<TouchStripSegments> m_segments;
};

class TouchBarItemCollapseExpandAll final : public TouchBarSegmentItem { using TouchBarSegmentItem::TouchBarSegmentItem; };
class TouchBarItemCollapseExpand final : public TouchBarSegmentItem { using TouchBarSegmentItem::TouchBarSegmentItem; };

