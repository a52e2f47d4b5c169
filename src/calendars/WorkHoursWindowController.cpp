#include "calendars/WorkHoursWindowController.h"

#include "calendars/CalendarSheets.h"
#include "calendars/WorkHoursView.h"
#include "document/VLDocument.h"
#include "editing/UndoRedoManager.h"
#include "platform/Localized.h"
#include "platform/NotificationCenter.h"
#include "ui/controls/AppImages.h"

#include <QEvent>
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
    takeImage();
}

void WorkingHoursButtonCell::changeEvent(QEvent *event)
{
    ButtonCell2::changeEvent(event);
    // The picture follows the enabled state, and is drawn anew in a new appearance.
    if (event->type() == QEvent::EnabledChange || event->type() == QEvent::PaletteChange)
        takeImage();
}

void WorkingHoursButtonCell::takeImage()
{
    const QString name = isEnabled() ? QStringLiteral("icon_working_hours") : QStringLiteral("icon_working_hours_inactive");
    setIcon(QIcon(AppImages::image(name)));
    setIconSize(AppImages::size(name));
}
