#pragma once

#include <QApplication>

// The program's application object. An event whose handling could not get the memory it asked for is
// dropped with a line in the log, and the program goes on: std::bad_alloc must not unwind through the
// toolkit's own frames (a dialog's event loop among them), which are not made to be left that way and
// end the program once it reaches them. The stretches that take much memory (an open, a save, an
// export) catch it nearer and fail with their reason; this is for what is left, a paint excepted.
class ShellApplication : public QApplication
{
public:
    ShellApplication(int &argc, char **argv) : QApplication(argc, argv) {}

    bool notify(QObject *receiver, QEvent *event) override;
};
