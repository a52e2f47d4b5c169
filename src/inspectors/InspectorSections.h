#pragma once

#include <QFormLayout>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QWidget>

#include <utility>

class ExpandedView;

// The inspectors' common frame: a scroll area filling the pane, holding a column of collapsible
// sections, each a form with labels on the right.
namespace inspectorsections {

struct Body
{
    QScrollArea *scroll = nullptr;
    QWidget *body = nullptr;
    QVBoxLayout *sections = nullptr;
};

Body makeScrollingBody(QWidget *pane);

// The form every section's content uses.
QFormLayout *makeForm(QWidget *content);

// Appends a new section to the body; returns its content and form.
std::pair<QWidget *, QFormLayout *> addSection(const Body &body, ExpandedView *&view);

} // namespace inspectorsections
