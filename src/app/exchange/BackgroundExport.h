#pragma once

#include "platform/AsideFile.h"

#include <QElapsedTimer>
#include <QFutureWatcher>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <functional>
#include <memory>

class QProgressDialog;
class QWidget;
class ReadProgress;

// One export written on a worker while the window goes on, as a save is: what the writer needs was
// taken before it starts (the plan as it was when the command was given), so an edit meanwhile is not
// in the file. The file is written under a hidden name beside the target and put in place under the
// target's name only once it is whole and the export was not cancelled, so that neither a failure nor
// a cancel leaves a part of it. After half a second a progress dialog shows over the window, with
// Cancel; the window stays usable under it.
class BackgroundExport : public QObject
{
public:
    // Writes the whole file at `path` (the hidden one), telling `progress` as it goes; false with the
    // reason, or without one once `progress` said stop. Runs on a worker: it may touch nothing the
    // window uses.
    using Writer = std::function<bool(const QString &path, ReadProgress *progress, QString *error)>;
    // Told on this thread once the export ended: the file was put in place, or why not (empty when it
    // was cancelled).
    using Finished = std::function<void(bool written, const QString &error)>;

    static constexpr int kShowAfterMs = 500;

    // Starts writing `target`. `owner` keeps the export, which outlives the window it was asked in
    // (the dialog goes with the window); the owner's end waits for it and puts a whole file in place.
    // Null, with the reason, when no file can be made beside the target.
    static BackgroundExport *start(QObject *owner, QWidget *window, const QString &target, Writer writer,
                                   Finished finished, QString *error = nullptr);
    ~BackgroundExport() override;

    // The hidden name beside the target and its leftovers' clean-up, as every write aside has them.
    static QString hiddenNameTemplate(const QString &target) { return AsideFile::hiddenNameTemplate(target); }
    static constexpr int kLeftoverAgeSecs = AsideFile::kLeftoverAgeSecs;
    static void removeLeftovers(const QString &folder) { AsideFile::removeLeftovers(folder); }

    // How long an export runs before its progress shows (tests shorten it).
    static int &showAfterMs();
    // Called on the worker with every step the write reaches, the last (all written, not yet in place)
    // included: a test holds the worker there.
    static std::function<void(int step)> &stepHookForTesting();
    // The exports under way in this process.
    static QList<BackgroundExport *> running();

    bool isRunning() const { return m_running; }
    // Stops the worker at its next step; the hidden file goes, and nothing is put in place.
    void cancel();
    bool wasCanceled() const;
    // Waits for the worker and ends the export as it would have ended.
    void waitForFinished();
    QProgressDialog *dialog() const;
    QString target() const { return m_target; }
    QString hiddenPath() const { return m_hidden; }

private:
    struct Shared;
    struct Result
    {
        bool written = false;
        QString error;
    };
    BackgroundExport(QObject *owner, QWidget *window, const QString &target, const QString &hidden);
    void tick();
    void showDialog();
    // On this thread once the worker ended: the file put in place or taken away, then `m_finished` told
    // unless `tell` is false (the owner is going).
    void conclude(bool tell);

    QPointer<QWidget> m_window;
    QPointer<QProgressDialog> m_dialog;
    QString m_target;
    QString m_hidden;
    Finished m_finished;
    std::shared_ptr<Shared> m_shared;
    QFutureWatcher<Result> m_watcher;
    QTimer m_ticks;
    QElapsedTimer m_sinceStart;
    bool m_running = false;
};
