#pragma once

#include "app/TouchBarItem.h"

// The strip's assignments item: a button that opens one toggle per resource of the project; the
// resources assigned to the last selected task are on, and a toggle assigns or unassigns one.
class TouchBarItemAssigments : public TouchBarItem
{
    Q_OBJECT
public:
    TouchBarItemAssigments(const QString &identifier, MainWindowController *controller, QObject *parent = nullptr);

    // Rebuilds the toggles from the project's resources.
    void loadData();
    // Turns on exactly the toggles of the resources the last selected task holds.
    void selectedAssigments();

protected:
    QWidget *makeView() override;
};
