#pragma once

#include "ui/controls/PushButtonCells.h"

#include <QDialog>

class QPushButton;
class VLDocument;
class WorkHoursView;

// The working-hours sheet: the week editor with OK and Cancel. OK writes the week into the project
// calendar as one undo step, re-dates the project and posts "PWorkHours"; Cancel writes nothing.
class WorkHoursWindowController : public QDialog
{
    Q_OBJECT
public:
    explicit WorkHoursWindowController(VLDocument *document, QWidget *parent = nullptr);

    // Opens the sheet window-modal on the document's window (or `parent`); it deletes itself when
    // closed.
    static WorkHoursWindowController *openSheet(VLDocument *document, QWidget *parent = nullptr);

    VLDocument *document() const { return m_document; }
    WorkHoursView *workHoursView() const { return m_workHoursView; }
    QPushButton *buttonOK() const { return m_buttonOK; }
    QPushButton *buttonCancel() const { return m_buttonCancel; }

    void actionButtonOK();
    void actionButtonCancel();

private:
    VLDocument *m_document;
    WorkHoursView *m_workHoursView;
    QPushButton *m_buttonOK;
    QPushButton *m_buttonCancel;
};

// The cell of the work-hours buttons: the push-button cell with the working-hours picture, active while
// enabled and inactive while disabled.
class WorkingHoursButtonCell : public ButtonCell2
{
    Q_OBJECT
public:
    explicit WorkingHoursButtonCell(const QString &title = QString(), QWidget *parent = nullptr);
};
