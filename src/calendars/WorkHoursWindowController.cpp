#include "calendars/WorkHoursWindowController.h"

#include "calendars/CalendarSheets.h"
#include "calendars/WorkHoursView.h"
#include "document/VLDocument.h"
#include "editing/UndoRedoManager.h"
#include "platform/Localized.h"
#include "platform/NotificationCenter.h"
#include "ui/controls/AppFonts.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

WorkHoursWindowController::WorkHoursWindowController(VLDocument *document, QWidget *parent)
    : QDialog(parent), m_document(document)
{
    setWindowTitle(TQLocalized::string(QStringLiteral("Work Hours")));
    // The undo keeper takes the step OK asks for.
    if (document)
        document->undoManager();
    m_workHoursView = new WorkHoursView(this);
    m_workHoursView->setFixedSize(840, 530);
    m_workHoursView->setDocument(document);
    m_buttonCancel = new QPushButton(TQLocalized::string(QStringLiteral("Cancel")), this);
    m_buttonOK = new QPushButton(TQLocalized::string(QStringLiteral("OK")), this);
    for (QPushButton *button : {m_buttonCancel, m_buttonOK})
        button->setFont(AppFonts::SFProTextLight12());
    m_buttonOK->setDefault(true);
    connect(m_buttonOK, &QPushButton::clicked, this, &WorkHoursWindowController::actionButtonOK);
    connect(m_buttonCancel, &QPushButton::clicked, this, &WorkHoursWindowController::actionButtonCancel);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_buttonCancel);
    buttons->addWidget(m_buttonOK);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 20, 20, 16);
    layout->addWidget(m_workHoursView);
    layout->addLayout(buttons);
}

WorkHoursWindowController *WorkHoursWindowController::openSheet(VLDocument *document, QWidget *parent)
{
    auto *sheet = new WorkHoursWindowController(document, parent ? parent : CalendarSheets::documentWindow(document));
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->setWindowModality(Qt::WindowModal);
    sheet->open();
    return sheet;
}

void WorkHoursWindowController::actionButtonOK()
{
    m_workHoursView->save();
    NotificationCenter::defaultCenter().postNotification(QStringLiteral("PWorkHours"), QVariant(), m_document);
    done(QDialog::Accepted);
}

void WorkHoursWindowController::actionButtonCancel()
{
    done(QDialog::Rejected);
}
