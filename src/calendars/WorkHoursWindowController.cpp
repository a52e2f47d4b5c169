#include "calendars/WorkHoursWindowController.h"

#include "calendars/CalendarSheets.h"
#include "calendars/WorkHoursView.h"
#include "document/VLDocument.h"
#include "editing/UndoRedoManager.h"
#include "platform/Localized.h"
#include "platform/NotificationCenter.h"

#include <QPushButton>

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
    CalendarSheets::layOutSheet(this, m_workHoursView, &m_buttonOK, &m_buttonCancel);
    connect(m_buttonOK, &QPushButton::clicked, this, &WorkHoursWindowController::actionButtonOK);
    connect(m_buttonCancel, &QPushButton::clicked, this, &WorkHoursWindowController::actionButtonCancel);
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

WorkingHoursButtonCell::WorkingHoursButtonCell(const QString &title, QWidget *parent) : ButtonCell2(title, parent)
{
    setPictures(QStringLiteral("icon_working_hours"), QStringLiteral("icon_working_hours_inactive"));
}
