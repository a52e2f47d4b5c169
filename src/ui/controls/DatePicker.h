#pragma once

#include <QDateTimeEdit>

#include <memory>

#include "platform/Date.h"
#include "ui/controls/DatePickerPopover.h"

class QToolButton;
class TFDatePicker;

// The owner of a date field: asked about every date the user enters, typed or picked in the calendar;
// it applies the date to its model and may replace it.
class TFDatePickerDelegate
{
public:
    virtual ~TFDatePickerDelegate() = default;
    virtual void datePickerCellValidateProposedDateValue(TFDatePicker *picker, Date &proposed,
                                                         double &timeInterval) = 0;
};

// The look of a date field: a rounded box in the palette's colours and the interface font.
class DatePickerCell
{
public:
    static QColor textColor(bool enabled);
    static QFont font();
    static void drawWithFrame(QPainter &painter, const QRectF &frame, bool enabled);
};

// A date field with a small calendar button at its right edge. The button opens a month calendar (with
// a clock when the field shows the time) in a popover that stays open until a click elsewhere; every
// date picked there becomes the field's date at once, through the owner's validation like a typed one.
// Dates are instants shown in the date library's calendar and time zone.
// Typing edits the text freely, as in any text field, whatever part of it is selected; the text is
// read by one rule (TypedDateText) when the edit ends (Return, leaving the field, a step, or the
// owner asking) and proposed to the owner once, or refused with the reason.
class TFDatePicker : public QDateTimeEdit, private GraphicalDatePickerDelegate
{
    Q_OBJECT
public:
    explicit TFDatePicker(QWidget *parent = nullptr);
    ~TFDatePicker() override;

    // From code: shown at once, the owner is not asked.
    void setDateValue(Date date);
    // Shows the date (when there is one) with the calendar and the steps kept to the days from
    // `earliest` to `latest`, widened to take in the date shown.
    void showDateWithin(OptionalDate date, Date earliest, Date latest);
    Date dateValue() const { return m_dateValue; }
    void setDatePickerElements(unsigned elements);
    unsigned datePickerElements() const { return m_elements; }

    void setDelegate(TFDatePickerDelegate *delegate) { m_delegate = delegate; }
    TFDatePickerDelegate *delegate() const { return m_delegate; }

    // Drawn by DatePickerCell (its text colours win) or in the plain field colours.
    void setUsesDatePickerCell(bool uses);
    bool usesDatePickerCell() const { return m_usesCell; }
    QColor currentTextColor() const;

    // Ends a typed edit: the text is read and its date proposed to the owner. False when nothing was
    // typed or the text was refused (the field shows its date again and lastRefusal() says why).
    bool finishTyping();
    bool isTyping() const { return m_typing; }
    // Whether the date being proposed to the owner now was typed (rather than picked or stepped).
    bool isProposingTypedDate() const { return m_proposingTyped; }
    // Why the last typed text gave no date; cleared when typing starts again.
    QString lastRefusal() const { return m_lastRefusal; }

    QToolButton *showPopoverButton() const { return m_showPopoverButton; }
    TFDatePickerPopoverController *datePickerViewController() const { return m_datePickerViewController.get(); }

    // The width the field takes: its content, and the button's room while the button shows.
    int fittedWidth() const;
    void sizeToFit();

signals:
    // A typed text gave no date: the reason, for the owner to show.
    void typedDateRefused(const QString &reason);

public slots:
    // Opens the calendar popover at the sender (the button by default); nothing while disabled.
    void performClick(QWidget *sender = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void changeEvent(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    QValidator::State validate(QString &input, int &pos) const override;
    void fixup(QString &input) const override;
    void stepBy(int steps) override;

private:
    void datePickerCellValidateProposedDateValue(GraphicalDatePicker *picker, Date &proposed,
                                                 double &timeInterval) override;
    // A date the user entered: through the owner, then shown.
    void proposeDateValue(Date date);
    void showDateValue();
    void applyFormat();
    void applyColours();
    void placeButton();
    void startTyping();
    void cancelTyping();

    Date m_dateValue;
    unsigned m_elements = YearMonthDayDatePickerElementFlag;
    TFDatePickerDelegate *m_delegate = nullptr;
    bool m_usesCell = true;
    bool m_showing = false;
    // A typed edit: the text and selection when it began.
    bool m_typing = false;
    bool m_proposingTyped = false;
    QString m_textBefore;
    int m_selectionStart = 0;
    int m_selectionEnd = 0;
    QString m_lastRefusal;
    QToolButton *m_showPopoverButton;
    std::unique_ptr<TFDatePickerPopoverController> m_datePickerViewController;
};
