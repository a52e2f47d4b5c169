#pragma once

#include "Date.h"

#include <QByteArray>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <memory>

class QSettings;

// The user's preferences by key, kept in QSettings. Registered defaults answer for keys never written
// and are not stored. A link under the settings file's name is removed, never written through.
class UserDefaults
{
public:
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

    // Writes pending changes to the file. False when they could not be, or when the settings are kept
    // in memory only (see settingsFileRefusal).
    bool synchronize();
    // Why the settings are kept for this run only: something other than a file (a folder, a pipe, a
    // device) stands under the settings file's name or its lock's. Empty when they go to the file.
    QString settingsFileRefusal() const { return m_refusal; }

private:
    void clearBeforeWriting();

    QString m_filePath;
    QString m_refusal;
    std::unique_ptr<QSettings> m_settings;
    QVariantMap m_registered;
};
