/*
 * Builds the scrolling column of sections that inspector panes share. makeScrollingBody comes
 * first, and the Body it returns is handed to addSection, which gives each section a form from
 * makeForm.
 */
#include "inspectors/InspectorSections.h"

#include "ui/controls/ExpandedView.h"

namespace inspectorsections {

// The pane must not have a layout yet, since this one installs itself on it.
Body makeScrollingBody(QWidget *pane)
{
    auto *outer = new QVBoxLayout(pane);
    outer->setContentsMargins(0, 0, 0, 0);
    Body made;
    made.scroll = new QScrollArea(pane);
    made.scroll->setFrameShape(QFrame::NoFrame);
    made.scroll->setWidgetResizable(true);
    made.scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    made.scroll->viewport()->setAutoFillBackground(false);
    outer->addWidget(made.scroll);
    made.body = new QWidget;
    made.body->setAutoFillBackground(false);
    made.sections = new QVBoxLayout(made.body);
    made.sections->setContentsMargins(0, 0, 0, 0);
    made.sections->setSpacing(0);
    // The scroll area takes ownership of the body, whose layout has to be in place before this
    // call.
    made.scroll->setWidget(made.body);
    return made;
}

QFormLayout *makeForm(QWidget *content)
{
    auto *form = new QFormLayout(content);
    form->setContentsMargins(14, 8, 14, 10);
    form->setHorizontalSpacing(10);
    form->setVerticalSpacing(8);
    form->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    form->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    return form;
}

// The section starts without a title; the caller sets it through the returned view.
std::pair<QWidget *, QFormLayout *> addSection(const Body &body, ExpandedView *&view)
{
    view = new ExpandedView(QString(), body.body);
    auto *content = new QWidget;
    QFormLayout *form = makeForm(content);
    view->setContentView(content);
    body.sections->addWidget(view);
    return {content, form};
}

} // namespace inspectorsections
