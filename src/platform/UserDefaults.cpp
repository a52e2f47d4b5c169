#include "UserDefaults.h"

#include "Log.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

#include <cstdio>

namespace {

// Far above anything the program writes (ten recent paths, a window frame per saved package, lists of
// columns and tool bar items), and the bound of any text read from a file: QSettings reads the whole
// file at the start, and a value of tens of megabytes, read as a list at each comma, took gigabytes.
constexpr qint64 kMaxFileBytes = 1048576;

// Where QSettings() keeps the application's settings: an INI file named after the application in a
// folder named after the organisation, in the user's configuration folder.
QString applicationSettingsPath()
{
    QString organization = QCoreApplication::organizationName();
    if (organization.isEmpty())
        organization = QStringLiteral("Unknown Organization");
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QLatin1Char('/') + organization
        + QLatin1Char('/') + QCoreApplication::applicationName() + QStringLiteral(".conf");
}

// A settings file larger than the program ever writes is moved aside before anything reads it, and the
// settings start afresh; the log says where it went, so that it can be looked at or put back.
void setAsideIfTooLarge(const QString &path)
{
    const QFileInfo info(path);
    if (!info.isFile() || info.size() <= kMaxFileBytes)
        return;
    const QString aside = path + QStringLiteral(".set-aside");
    // rename() replaces one set aside before, and moves a link rather than what it leads to.
    if (std::rename(QFile::encodeName(path).constData(), QFile::encodeName(aside).constData()) == 0)
        TQPrintLog::printLog(QStringLiteral("The settings file %1 is larger than %2 bytes; it was moved to %3 and "
                                            "the settings start afresh.")
                                 .arg(path)
                                 .arg(kMaxFileBytes)
                                 .arg(aside));
    else
        TQPrintLog::printLog(QStringLiteral("The settings file %1 is larger than %2 bytes and could not be moved aside.")
                                 .arg(path)
                                 .arg(kMaxFileBytes));
}

std::unique_ptr<UserDefaults> &standardInstance()
{
    static std::unique_ptr<UserDefaults> instance;
    return instance;
}

QString &standardFile()
{
    static QString path;
    return path;
}

} // namespace

UserDefaults &UserDefaults::standardUserDefaults()
{
    auto &instance = standardInstance();
    if (!instance)
        instance = standardFile().isEmpty() ? std::make_unique<UserDefaults>()
                                            : std::make_unique<UserDefaults>(standardFile());
    return *instance;
}

void UserDefaults::setStandardFileForTesting(const QString &iniFilePath)
{
    standardFile() = iniFilePath;
    standardInstance().reset();
}

UserDefaults::UserDefaults()
{
    setAsideIfTooLarge(applicationSettingsPath());
    m_settings = std::make_unique<QSettings>();
}

UserDefaults::UserDefaults(const QString &iniFilePath)
{
    setAsideIfTooLarge(iniFilePath);
    m_settings = std::make_unique<QSettings>(iniFilePath, QSettings::IniFormat);
}

UserDefaults::~UserDefaults() = default;

void UserDefaults::registerDefaults(const QVariantMap &defaults)
{
    for (auto it = defaults.cbegin(); it != defaults.cend(); ++it)
        m_registered.insert(it.key(), it.value());
}

QVariant UserDefaults::objectForKey(const QString &key) const
{
    if (m_settings->contains(key))
        return m_settings->value(key);
    return m_registered.value(key);
}

void UserDefaults::setObject(const QVariant &value, const QString &key)
{
    if (!value.isValid())
        m_settings->remove(key);
    else
        m_settings->setValue(key, value);
}

void UserDefaults::removeObjectForKey(const QString &key)
{
    m_settings->remove(key);
}

bool UserDefaults::contains(const QString &key) const
{
    return m_settings->contains(key) || m_registered.contains(key);
}

bool UserDefaults::boolForKey(const QString &key) const
{
    const QVariant value = objectForKey(key);
    // An INI file gives every value back as text.
    if (value.typeId() == QMetaType::QString) {
        const QString text = value.toString().trimmed().toLower();
        if (text == QLatin1String("true") || text == QLatin1String("yes"))
            return true;
        bool ok = false;
        const double number = text.toDouble(&ok);
        return ok && number != 0.0;
    }
    return value.toBool();
}

qint64 UserDefaults::integerForKey(const QString &key) const
{
    const QVariant value = objectForKey(key);
    bool ok = false;
    const qint64 integer = value.toLongLong(&ok);
    if (ok)
        return integer;
    const double number = value.toDouble(&ok);
    if (ok && number >= -9.2e18 && number <= 9.2e18)
        return qint64(number);
    if (value.typeId() == QMetaType::QString) {
        const QString text = value.toString().trimmed().toLower();
        return text == QLatin1String("true") || text == QLatin1String("yes") ? 1 : 0;
    }
    return value.typeId() == QMetaType::Bool && value.toBool() ? 1 : 0;
}

double UserDefaults::doubleForKey(const QString &key) const
{
    const QVariant value = objectForKey(key);
    bool ok = false;
    const double number = value.toDouble(&ok);
    return ok ? number : 0.0;
}

QString UserDefaults::stringForKey(const QString &key) const
{
    const QVariant value = objectForKey(key);
    if (!value.isValid() || !value.canConvert<QString>())
        return {};
    return value.toString();
}

OptionalDate UserDefaults::dateForKey(const QString &key) const
{
    const QVariant value = objectForKey(key);
    if (value.typeId() == QMetaType::QDateTime) {
        const QDateTime dateTime = value.toDateTime();
        if (dateTime.isValid())
            return Date::fromQDateTime(dateTime);
    }
    return std::nullopt;
}

QByteArray UserDefaults::dataForKey(const QString &key) const
{
    const QVariant value = objectForKey(key);
    if (value.typeId() == QMetaType::QByteArray)
        return value.toByteArray();
    return {};
}

void UserDefaults::setBool(bool value, const QString &key)
{
    m_settings->setValue(key, value);
}

void UserDefaults::setInteger(qint64 value, const QString &key)
{
    m_settings->setValue(key, value);
}

void UserDefaults::setDouble(double value, const QString &key)
{
    m_settings->setValue(key, value);
}

void UserDefaults::setString(const QString &value, const QString &key)
{
    m_settings->setValue(key, value);
}

void UserDefaults::setDate(Date value, const QString &key)
{
    m_settings->setValue(key, value.toQDateTime().toUTC());
}

void UserDefaults::setData(const QByteArray &value, const QString &key)
{
    m_settings->setValue(key, value);
}

bool UserDefaults::synchronize()
{
    m_settings->sync();
    return m_settings->status() == QSettings::NoError;
}
