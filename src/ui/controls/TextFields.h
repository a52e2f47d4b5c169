#pragma once

#include <QPointer>

#include "ui/controls/TextFieldCells.h"

class ValidationTextField;
class VLTextField;
class TextFieldClicked;

// Asked before every change the user makes to the text.
class ValidationTextFieldDelegate
{
public:
    virtual ~ValidationTextFieldDelegate() = default;
    // The characters [location, location + length) are about to become `replacement`. A delegate that
    // keeps the default allows every change.
    virtual bool textFieldShouldChangeTextInRange(ValidationTextField *field, int location, int length,
                                                  const QString &replacement);
};

// Told about clicks and the Up and Down keys. A delegate answers clicks only when it says so.
class VLTextFieldDelegate
{
public:
    virtual ~VLTextFieldDelegate() = default;
    virtual bool respondsToTextFieldClick() const { return false; }
    virtual void textFieldClick(VLTextField *) {}
    virtual void textFieldPressKeyUp(VLTextField *) {}
    virtual void textFieldPressKeyDown(VLTextField *) {}
};

class TextFieldClickedDelegate
{
public:
    virtual ~TextFieldClickedDelegate() = default;
    virtual bool respondsToTextFieldClick() const { return false; }
    virtual void textFieldClick(TextFieldClicked *) {}
};

// A text field whose delegate allows or vetoes every edit before it happens. Text set from code is not
// asked about.
class ValidationTextField : public CellLineEdit
{
    Q_OBJECT
public:
    explicit ValidationTextField(QWidget *parent = nullptr);
    ValidationTextField(std::unique_ptr<TextFieldCellBase> cell, QWidget *parent);

    // Not owned: the delegate outlives the field or clears itself.
    void setVtfDelegate(ValidationTextFieldDelegate *delegate) { m_vtfDelegate = delegate; }
    ValidationTextFieldDelegate *vtfDelegate() const { return m_vtfDelegate; }

    // Sets the text without asking the delegate.
    void setStringValue(const QString &text);

    // The answer for a change from the last accepted text to `proposed`.
    bool shouldAccept(const QString &proposed);
    // The text before the change the delegate is asked about (text() may already hold the change).
    const QString &acceptedText() const { return m_acceptedText; }

private:
    void install();

    ValidationTextFieldDelegate *m_vtfDelegate = nullptr;
    QString m_acceptedText;
    bool m_settingFromCode = false;
};

// A validation field drawn by VLTextFieldCell that hands plain clicks and the Up and Down keys to its
// delegate. A click that the delegate takes never starts editing.
class VLTextField : public ValidationTextField
{
    Q_OBJECT
public:
    explicit VLTextField(QWidget *parent = nullptr);

    void setVlDelegate(VLTextFieldDelegate *delegate) { m_vlDelegate = delegate; }
    VLTextFieldDelegate *vlDelegate() const { return m_vlDelegate; }

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;

private:
    VLTextFieldDelegate *m_vlDelegate = nullptr;
};

// A plain text field that hands clicks to its delegate.
class TextFieldClicked : public CellLineEdit
{
    Q_OBJECT
public:
    explicit TextFieldClicked(QWidget *parent = nullptr);

    void setTfcDelegate(TextFieldClickedDelegate *delegate) { m_tfcDelegate = delegate; }
    TextFieldClickedDelegate *tfcDelegate() const { return m_tfcDelegate; }

protected:
    void mousePressEvent(QMouseEvent *event) override;

private:
    TextFieldClickedDelegate *m_tfcDelegate = nullptr;
};
