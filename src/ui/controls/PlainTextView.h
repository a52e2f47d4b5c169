#pragma once

#include <QPlainTextEdit>

// The program's plain-text editor. A paste from a clipboard that offers nothing (no program owns it)
// does nothing: some Qt builds read the empty data and crash.
class VLPlainTextView : public QPlainTextEdit
{
public:
    using QPlainTextEdit::QPlainTextEdit;

    // True when the data can be pasted: it exists and offers a format.
    static bool offersSomething(const QMimeData *source);

protected:
    bool canInsertFromMimeData(const QMimeData *source) const override;
    void insertFromMimeData(const QMimeData *source) override;
    void keyPressEvent(QKeyEvent *event) override;
};
