#pragma once

#include <QFrame>

// The frame of the task inspector's note text: a rounded box (radius 4) filled with the control fill
// colour and outlined with a 0.5-point hairline in the control border colour; the text view inside
// draws over it without a background of its own.
class NoteScrollView : public QFrame
{
    Q_OBJECT
public:
    explicit NoteScrollView(QWidget *parent = nullptr);
    // The text view it frames; the frame takes ownership.
    void setDocumentView(QWidget *view);

protected:
    void paintEvent(QPaintEvent *event) override;
};
