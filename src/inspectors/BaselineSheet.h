#pragma once

#include "model/TextBounds.h"
#include "ui/controls/TextFields.h"

#include <QDialog>

class QLabel;
class QPushButton;
class VLDocument;

// The sheet that saves the current plan as a named baseline of its own document. The name proposed is
// dated; the name stored is made unique among the document's baselines and must be a plain file name.
class NewBaselineWindowController : public QDialog, private ValidationTextFieldDelegate
{
    Q_OBJECT
public:
    // As long as any other typed name.
    static constexpr int kMaxNameLength = int(TextBounds::kName);

    NewBaselineWindowController(VLDocument *document, QWidget *parent = nullptr);
    ~NewBaselineWindowController() override;

    // Opens the sheet window-modal on `parent`; it deletes itself when it closes.
    static NewBaselineWindowController *openSheet(VLDocument *document, QWidget *parent);

    VLDocument *document() const { return m_document; }
    // The name to store for a typed text: the text made unique, or for an empty text the dated default.
    QString customName(const QString &text) const;
    void setCustomName();

    void actionButtonOK();
    void actionButtonCancel();

    QLabel *labelTitle() const { return m_labelTitle; }
    QLabel *labelDescription() const { return m_labelDescription; }
    QLabel *labelProblem() const { return m_labelProblem; }
    ValidationTextField *textFieldBaselineName() const { return m_textFieldBaselineName; }
    QPushButton *buttonOK() const { return m_buttonOK; }
    QPushButton *buttonCancel() const { return m_buttonCancel; }

private:
    bool textFieldShouldChangeTextInRange(ValidationTextField *field, int location, int length,
                                          const QString &replacement) override;
    void setTitles();

    VLDocument *m_document;
    QLabel *m_labelTitle = nullptr;
    QLabel *m_labelDescription = nullptr;
    QLabel *m_labelBaselineName = nullptr;
    QLabel *m_labelProblem = nullptr;
    ValidationTextField *m_textFieldBaselineName = nullptr;
    QPushButton *m_buttonOK = nullptr;
    QPushButton *m_buttonCancel = nullptr;
};
