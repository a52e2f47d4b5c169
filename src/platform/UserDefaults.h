#pragma once

#include "Date.h"

#include <QByteArray>
#include <QSet>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <memory>

class QObject;

// The user's preferences by key, in an INI file (read with QSettings, written here). Registered
// defaults answer for keys never written and are not stored. A change is written soon after it is made
// (and at the latest when the defaults go), beside the file and moved in only once whole, so a full
// disk or a failed write leaves the file as it was; a link under its name is replaced, never written
// through, and a file that cannot be read is never written over.
class UserDefaults
{
public:
    // Posted when the settings could not be written: once, until a write succeeds again. Its object is
    // what a person is told: the reason, and what became of the settings. The changes stay and are
    // written with the next one.
    static inline const QString kWriteFailedNotification = QStringLiteral("UserDefaultsWriteFailed");
    // Posted once, from the event loop, when the settings are kept for this run only (see
    // settingsFileRefusal); its object as above.
    static inline const QString kKeptForThisRunNotification = QStringLiteral("UserDefaultsKeptForThisRun");

    // The application's settings (organisation and application name of the QCoreApplication).
    static UserDefaults &standardUserDefaults();
    // Points the standard defaults at a settings file of its own (tests); an empty path goes back.
    static void setStandardFileForTesting(const QString &iniFilePath);

    UserDefaults();
    explicit UserDefaults(const QString &iniFilePath);
    ~UserDefaults();
    UserDefaults(const UserDefaults &) = delete;
    UserDefaults &operator=(const UserDefaults &) = delete;

    void registerDefaults(const QVariantMap &defaults);

    QVariant objectForKey(const QString &key) const;
    void setObject(const QVariant &value, const QString &key);
    void removeObjectForKey(const QString &key);
    bool contains(const QString &key) const;

    bool boolForKey(const QString &key) const;
    qint64 integerForKey(const QString &key) const;
    double doubleForKey(const QString &key) const;
    QString stringForKey(const QString &key) const;
    OptionalDate dateForKey(const QString &key) const;
    QByteArray dataForKey(const QString &key) const;

    void setBool(bool value, const QString &key);
    void setInteger(qint64 value, const QString &key);
    void setDouble(double value, const QString &key);
    void setString(const QString &value, const QString &key);
    void setDate(Date value, const QString &key);
    void setData(const QByteArray &value, const QString &key);

    // Writes pending changes to the file. False when they could not be (see lastWriteError), or when
    // the settings are kept in memory only (see settingsFileRefusal).
    bool synchronize();
    // Why the last write of the settings failed; empty once one succeeds.
    QString lastWriteError() const { return m_lastWriteError; }
    // Why the settings are kept for this run only: the settings file cannot be read (it is kept as it
    // is, never written over), or something other than a file (a folder, a pipe, a device) stands under
    // its name or its lock's. Empty when they go to the file.
    QString settingsFileRefusal() const { return m_refusal; }
    // Makes every read of an existing settings file fail with the error `code` (0: read it again).
    static void failReadsForTesting(int code);

    // The INI text QSettings reads back as `values` (keys as normalizedKey gives them).
    static QByteArray iniText(const QVariantMap &values);
    // A key as QSettings keeps it: no empty parts between, before or after slashes.
    static QString normalizedKey(const QString &key);

private:
    struct FileStamp
    {
        qint64 size = -1;
        qint64 modified = 0;
        quint64 inode = 0;
        bool operator==(const FileStamp &) const = default;
    };
    static FileStamp stampOf(const QString &path);
    void readFile();
    void refuse(const QString &reason);
    void changed(const QString &key);
    bool write();

    QString m_filePath;
    QString m_refusal;
    QVariantMap m_values;
    QVariantMap m_registered;
    // Keys set or removed since the last write: laid over the file when another program changed it.
    QSet<QString> m_changed;
    // The file as it was last read or written here.
    FileStamp m_stamp;
    QString m_lastWriteError;
    bool m_failureTold = false;
    bool m_refusalTold = false;
    bool m_writeScheduled = false;
    // Context of the write scheduled after a change: it goes with the defaults.
    std::unique_ptr<QObject> m_writeContext;
};
