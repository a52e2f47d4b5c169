/*
 * Provides the strip's command buttons and its expand/collapse pairs, both of which act by
 * triggering the window's existing actions. A command item finds its label, picture and command in
 * one table by its identifier, and its button follows both the item's own flag and the action's
 * state. A segment item keeps a flag for the whole control and one per segment. Both kinds store
 * these flags even before a view exists, and makeView applies them. On a press, both have the
 * commands validated before they trigger an action.
 */
#include "app/touchstrip/TouchBarItems.h"

#include "app/window/MainWindowController.h"
#include "app/startup/ShellImages.h"
#include "app/menus/WindowCommands.h"
#include "platform/Localized.h"

#include <QAction>
#include <QHBoxLayout>
#include <QToolButton>

namespace {

// Not a window command: action() has to test for it before it casts the number to
// WindowCommands::Command.
constexpr int kReportsCommand = -1;

struct ButtonEntry
{
    const char *identifier;
    const char *labelKey;
    const char *image;
    int command; // a WindowCommands::Command, or kReportsCommand
};

// Found by identifier, so the order of rows carries no meaning. An identifier has to match the
// string the item is constructed with exactly, and labelKey is the English key that gets
// translated.
const ButtonEntry kButtons[] = {
    {"touchBarItemAddTask", "Add Task", "tb_add_task", WindowCommands::AddTask},
    {"touchBarItemAddMilestone", "Add Milestone", "tb_add_milestone", WindowCommands::AddMilestone},
    {"touchBarItemAddGroup", "Add Group", "tb_add_group", WindowCommands::AddGroup},
    {"touchBarItemGroupe", "Group create", "tb_group", WindowCommands::Group},
    {"touchBarItemUngroupe", "Ungroup", "tb_ungroup", WindowCommands::Ungroup},
    {"touchBarItemMoveUp", "Move Up", "tb_move_up", WindowCommands::MoveUp},
    {"touchBarItemMoveDown", "Move Down", "tb_move_down", WindowCommands::MoveDown},
    {"touchBarItemMoveLeft", "Move Left", "tb_move_left", WindowCommands::MoveLeft},
    {"touchBarItemMoveRight", "Move Right", "tb_move_right", WindowCommands::MoveRight},
    {"touchBarItemSetBaseline", "Set Baseline", "tb_set_baseline", WindowCommands::SetBaseline},
    {"touchBarItemReports", "Reports", "tb_reports", kReportsCommand},
    {"touchBarItemInfo", "Inspectors", "tb_inspectors", WindowCommands::Inspectors},
};

const ButtonEntry *buttonEntry(const QString &identifier)
{
    for (const ButtonEntry &entry : kButtons) {
        if (identifier == QLatin1String(entry.identifier))
            return &entry;
    }
    return nullptr;
}

// A picture when the images hold one, else the label itself.
void dress(QToolButton *button, const QString &image, const QString &label)
{
    const QPixmap picture = shellimages::image(image);
    if (picture.isNull()) {
        button->setToolButtonStyle(Qt::ToolButtonTextOnly);
        button->setText(label);
    } else {
        button->setToolButtonStyle(Qt::ToolButtonIconOnly);
        button->setIcon(QIcon(picture));
    }
    button->setToolTip(label);
}

} // namespace

// ---- command buttons ----

TouchBarCommandItem::TouchBarCommandItem(const QString &identifier, MainWindowController *controller, QObject *parent)
    : TouchBarItem(identifier, controller, parent)
{
    const ButtonEntry *entry = buttonEntry(identifier);
    Q_ASSERT(entry);
    // Q_ASSERT vanishes in release builds, so an unknown identifier can still arrive here. Such an
    // item gets no label or picture, and action() returns null, which keeps its button disabled.
    if (!entry)
        return;
    setCustomizationLabel(QString::fromUtf8(entry->labelKey));
    m_imageName = QString::fromLatin1(entry->image);
}

QAction *TouchBarCommandItem::action() const
{
    const ButtonEntry *entry = buttonEntry(identifier());
    MainWindowController *controller = windowController();
    if (!entry || !controller)
        return nullptr;
    if (entry->command == kReportsCommand)
        return controller->reportsAction();
    WindowCommands *commands = controller->commands();
    return commands ? commands->action(WindowCommands::Command(entry->command)) : nullptr;
}

void TouchBarCommandItem::setItemEnabled(bool enabled)
{
    m_enabled = enabled;
    applyEnabled();
}

bool TouchBarCommandItem::isEffectivelyEnabled() const
{
    const QAction *command = action();
    // Both sides have to agree: setItemEnabled(true) on an item whose action is off still yields
    // false.
    return m_enabled && command && command->isEnabled();
}

void TouchBarCommandItem::applyEnabled()
{
    // Until makeView has run there is no button and only the flag changes.
    if (m_button)
        m_button->setEnabled(isEffectivelyEnabled());
}

void TouchBarCommandItem::buttonAction()
{
    MainWindowController *controller = windowController();
    // The actions' states may lag one turn behind a change; their rule is asked again first.
    if (controller && controller->commands())
        controller->commands()->validate();
    // QAction::trigger does nothing on a disabled action, so a press that the fresh validation
    // rules out ends here without effect.
    if (QAction *command = action())
        command->trigger();
}

QWidget *TouchBarCommandItem::makeView()
{
    auto *button = new QToolButton;
    button->setObjectName(identifier());
    dress(button, m_imageName, customizationLabel());
    connect(button, &QToolButton::clicked, this, [this] { buttonAction(); });
    // The button is the connection's context, so the link ends with the button even though the
    // action lives on. It is made only if the action exists at this moment.
    if (QAction *command = action())
        connect(command, &QAction::changed, button, [this] { applyEnabled(); });
    m_button = button;
    applyEnabled();
    return button;
}

// ---- segments ----

TouchStripSegments::TouchStripSegments(QWidget *parent) : QWidget(parent)
{
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // Side by side with no gap: the pair reads as one control.
    layout->setSpacing(0);
    // The position in these arrays is the segment number used by the signal and by
    // TouchBarSegmentItem: 0 expands, 1 collapses.
    const char *images[] = {"tb_expand", "tb_collapse"};
    const char *labels[] = {"Expand", "Collapse"};
    for (int index = 0; index < 2; ++index) {
        auto *button = new QToolButton(this);
        button->setObjectName(QString::fromLatin1(images[index]));
        // dress() shows its text as given, so the label is translated here; setCustomizationLabel
        // translates its key itself.
        dress(button, QString::fromLatin1(images[index]), TQLocalized::string(QString::fromLatin1(labels[index])));
        // The index is captured by value, because the loop variable is gone when a click arrives.
        connect(button, &QToolButton::clicked, this, [this, index] { emit segmentPressed(index); });
        layout->addWidget(button);
        m_buttons[size_t(index)] = button;
    }
}

// The identifier decides the scope: touchBarItemCollapseExpandAll uses the ExpandAll and
// CollapseAll commands, any other identifier Expand and Collapse.
TouchBarSegmentItem::TouchBarSegmentItem(const QString &identifier, MainWindowController *controller, QObject *parent)
    : TouchBarItem(identifier, controller, parent),
      m_allGroups(identifier == QLatin1String("touchBarItemCollapseExpandAll"))
{
    setCustomizationLabel(QStringLiteral("Expand and Collapse"));
}

void TouchBarSegmentItem::setControlEnabled(bool enabled)
{
    m_controlEnabled = enabled;
    applyEnabled();
}

bool TouchBarSegmentItem::isEnabledForSegment(int segment) const
{
    // Tells only the segment's own flag: it can be true while the whole control is disabled.
    // Numbers other than 0 and 1 give false.
    return segment >= 0 && segment < 2 && m_segmentEnabled.at(size_t(segment));
}

void TouchBarSegmentItem::setEnabled(bool enabled, int segment)
{
    if (segment < 0 || segment >= 2)
        return;
    m_segmentEnabled[size_t(segment)] = enabled;
    applyEnabled();
}

void TouchBarSegmentItem::applyEnabled()
{
    if (!m_segments)
        return;
    // In Qt a disabled parent keeps its children disabled whatever their own setting, so the
    // segments' flags survive and show again once the control is enabled.
    m_segments->setEnabled(m_controlEnabled);
    for (int segment = 0; segment < 2; ++segment)
        m_segments->segment(segment)->setEnabled(m_segmentEnabled.at(size_t(segment)));
}

void TouchBarSegmentItem::segmentAction(int segment)
{
    if (segment < 0 || segment >= 2)
        return;
    const bool collapse = segment == 1;
    MainWindowController *controller = windowController();
    WindowCommands *commands = controller ? controller->commands() : nullptr;
    if (commands) {
        // Done before triggering, because an action whose state is out of date could ignore the
        // press or run when it should not.
        commands->validate();
        using C = WindowCommands;
        // Segment 1 on the all-groups item gives CollapseAll, segment 0 on the other gives Expand.
        const C::Command command = m_allGroups ? (collapse ? C::CollapseAll : C::ExpandAll)
                                               : (collapse ? C::Collapse : C::Expand);
        // The action's own rule turns it off when nothing would change (nothing selected, say).
        commands->action(command)->trigger();
    }
    // What the press did stays shown, even where the groups' refresh said otherwise.
    setEnabled(collapse, 0);
    // After Collapse, segment 0 is on and segment 1 off, leaving only Expand to press; after
    // Expand it is the reverse.
    setEnabled(!collapse, 1);
}

QWidget *TouchBarSegmentItem::makeView()
{
    auto *segments = new TouchStripSegments;
    segments->setObjectName(identifier());
    segments->setToolTip(customizationLabel());
    connect(segments, &TouchStripSegments::segmentPressed, this, &TouchBarSegmentItem::segmentAction);
    m_segments = segments;
    // The flags may have been set while no view existed; without this call the new buttons would
    // all start enabled.
    applyEnabled();
    return segments;
}
