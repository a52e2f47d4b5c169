/*
 * Supplies the strip with a plain tool button captioned by the customization label, which the
 * constructor sets so that makeView finds it ready whenever the view is asked for.
 */
#include "app/TouchBarItemAssigments.h"

#include <QToolButton>

TouchBarItemAssigments::TouchBarItemAssigments(const QString &identifier, MainWindowController *controller,
                                               QObject *parent)
    : TouchBarItem(identifier, controller, parent)
{
    setCustomizationLabel(QStringLiteral("Assignments"));
}

void TouchBarItemAssigments::loadData()
{
}

void TouchBarItemAssigments::selectedAssigments()
{
}

QWidget *TouchBarItemAssigments::makeView()
{
    auto *button = new QToolButton;
    button->setText(customizationLabel());
    return button;
}
