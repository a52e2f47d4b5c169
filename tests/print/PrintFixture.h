#pragma once

#include "document/VLDocument.h"
#include "model/PrintSettings.h"
#include "model/Project.h"
#include "model/ProjectSettings.h"
#include "platform/Date.h"
#include "model/Relation.h"
#include "model/Task.h"
#include "testsupport/TestSupport.h"

#include <QFileInfo>
#include <QPrintDialog>
#include <QPrinter>
#include <QProcess>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <QStandardPaths>
#include <QString>

#include <functional>
#include <memory>

namespace printtest {

using testsupport::localDate;

// A plan of `count` tasks, ten starting each working day from Monday 2 March 2026, each two days
// long, each following the one ten places before; titled "Print plan".
inline std::unique_ptr<VLDocument> makePlan(int count, const QString &title = QStringLiteral("Print plan"))
{
    auto document = std::make_unique<VLDocument>();
    Project *project = Project::initWithDefaultsAndTitle(title, document.get());
    project->setStartDateValue(localDate(2026, 3, 2, 8, 0));
    project->setEndDateValue(localDate(2026, 3, 2, 8, 0).addingTimeInterval(double(count / 10 + 30) * 86400.0 * 1.4));
    document->projectSettings()->setHorizontalScale(72.0f);
    project->lockDrawing();
    // A new project starts with one task; these plans hold only their own.
    testsupport::removeAllTasks(project);
    QList<qint64> ids;
    for (int i = 0; i < count; ++i) {
        auto *task = dynamic_cast<Task *>(project->taskFromID(project->addNewTask(kTaskKind, -1)));
        task->setTitle(QStringLiteral("Task %1").arg(i + 1));
        const int week = (i / 10) / 5;
        const int weekday = (i / 10) % 5;
        const Date start = localDate(2026, 3, 2, 8, 0).addingTimeInterval(double(week * 7 + weekday) * 86400.0);
        task->setStartDateValue(start);
        task->setEndDateValue(start.addingTimeInterval(86400.0 + 9.0 * 3600.0));
        ids.append(task->uniqueID());
        if (i >= 10 && i % 3 == 0)
            Relation::createDefaultFrom(ids[i - 10], ids[i], 0, 0.0, document.get());
    }
    project->unlockDrawing();
    project->setTitle(title);
    return document;
}

// Prints the dialog's pages into `file` as Print to File does, and waits (up to four seconds) for the
// file to be there.
inline bool printToFile(QPrintDialog *dialog, const QString &file)
{
    dialog->printer()->setOutputFormat(QPrinter::PdfFormat);
    dialog->printer()->setOutputFileName(file);
    dialog->done(QDialog::Accepted);
    for (int i = 0; i < 200 && !QFileInfo::exists(file); ++i)
        QTest::qWait(20);
    return QFileInfo::exists(file);
}

// Answers the first T that comes up on the window, from inside whatever loop brought it up (the
// question's own, or the events an export lets through between its pages).
// The returned timer is the question's: delete it when the answer may not have come.
template <class T>
QTimer *answerWhenShown(QWidget *window, std::function<void(T *)> answer)
{
    auto *timer = new QTimer(window);
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, window, [timer, window, answer] {
        T *shown = window->findChild<T *>();
        if (!shown)
            return;
        timer->stop();
        timer->deleteLater();
        answer(shown);
    });
    timer->start();
    return timer;
}

// As above, for the first T on the window that `wanted` accepts (a progress at a given stage, say).
// It looks on every pass of the event loop rather than on a timer: a loop turned only a few times (as
// between the stages of a layout) may never come round to a timer that fell behind on a busy machine.
// The returned object is the question's: delete it when the answer may not have come.
template <class T>
QObject *answerWhenShown(QWidget *window, std::function<bool(T *)> wanted, std::function<void(T *)> answer)
{
    auto *asker = new QObject(window);
    auto look = std::make_shared<std::function<void()>>();
    *look = [asker, window, wanted, answer, self = std::weak_ptr<std::function<void()>>(look)] {
        for (T *shown : window->findChildren<T *>()) {
            if (!wanted(shown))
                continue;
            asker->deleteLater();
            answer(shown);
            return;
        }
        if (auto again = self.lock())
            QMetaObject::invokeMethod(asker, [again] { (*again)(); }, Qt::QueuedConnection);
    };
    QMetaObject::invokeMethod(asker, [look] { (*look)(); }, Qt::QueuedConnection);
    return asker;
}

inline PrintSettings *printSettings(VLDocument *document)
{
    return document->projectSettings()->printSettings().get();
}

// The text pdftotext reads from a PDF, or empty when the tool is missing.
inline QString pdfText(const QString &path)
{
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        return {};
    QProcess process;
    process.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
    process.waitForFinished(60000);
    return QString::fromUtf8(process.readAllStandardOutput());
}

// The page count pdfinfo reads, or -1 when the tool is missing.
inline int pdfPages(const QString &path)
{
    if (QStandardPaths::findExecutable(QStringLiteral("pdfinfo")).isEmpty())
        return -1;
    QProcess process;
    process.start(QStringLiteral("pdfinfo"), {path});
    process.waitForFinished(60000);
    for (const QString &line : QString::fromUtf8(process.readAllStandardOutput()).split(QLatin1Char('\n'))) {
        if (line.startsWith(QLatin1String("Pages:")))
            return line.mid(6).trimmed().toInt();
    }
    return -1;
}

} // namespace printtest
