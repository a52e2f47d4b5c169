/*
 * Sorts argument positions into two lists, gives Qt a pointer array built from one, and later
 * compares that array with the untouched originals to learn what Qt consumed. Both arrays share
 * the same char pointers. files() is meaningful only after QApplication is constructed; before
 * that, Qt's own options still count as files.
 */
#include "app/startup/CommandLine.h"

#include <QFile>

#include <algorithm>
#include <sys/stat.h>

namespace {

// Qt's options that take the next argument as their value.
bool takesValue(QByteArray option)
{
    // "--style" becomes "-style", so one table serves both spellings; "-style=fusion" matches
    // nothing and claims no following argument.
    if (option.startsWith("--"))
        option.remove(0, 1);
    static const char *const options[] = {
        "-platform", "-platformpluginpath", "-platformtheme", "-plugin", "-qwindowgeometry", "-geometry",
        "-qwindowtitle", "-title", "-qwindowicon", "-icon", "-session", "-style", "-stylesheet", "-display",
        "-name",
    };
    return std::any_of(std::begin(options), std::end(options), [&](const char *known) { return option == known; });
}

} // namespace

bool CommandLine::entryExists(const QByteArray &path)
{
    struct stat entry {};
    // lstat does not follow links, so a dangling link still counts as existing.
    return !path.isEmpty() && ::lstat(path.constData(), &entry) == 0;
}

CommandLine::Split CommandLine::split(const QList<QByteArray> &arguments, const Exists &exists)
{
    Split split;
    if (arguments.isEmpty())
        return split;
    split.forQt.append(0);
    bool options = true;
    for (int index = 1; index < arguments.size(); ++index) {
        const QByteArray &argument = arguments[index];
        // Only the first "--" is dropped; a later one is a file.
        if (options && argument == "--") {
            options = false;
        } else if (!options || !argument.startsWith('-') || exists(argument)) {
            split.files.append(index);
        } else if (takesValue(argument) && index + 1 < arguments.size() && arguments[index + 1] != "--") {
            // With "app -style fusion plan", forQt gets 0, 1, 2 and files gets 3; the value is
            // skipped without asking exists().
            split.forQt.append(index);
            split.forQt.append(++index);
        } else {
            split.forQt.append(index);
        }
    }
    return split;
}

CommandLine::CommandLine(int argc, char **argv) : m_arguments(argv, argv + argc)
{
    QList<QByteArray> arguments;
    for (char *argument : m_arguments)
        arguments.append(QByteArray(argument));
    m_split = split(arguments);
    for (int index : m_split.forQt)
        m_qtArgv.push_back(m_arguments[size_t(index)]);
    // Counted before the terminating null, which argc must exclude.
    m_qtArgc = int(m_qtArgv.size());
    m_qtArgv.push_back(nullptr);
}

QStringList CommandLine::files() const
{
    // Qt removes what it takes from its argv and leaves the rest in place.
    const auto leftByQt = [this](const char *argument) {
        // Compares addresses, not text, so equal arguments stay distinct.
        return std::find(m_qtArgv.begin() + 1, m_qtArgv.begin() + m_qtArgc, argument) != m_qtArgv.begin() + m_qtArgc;
    };
    QStringList files;
    for (size_t index = 1; index < m_arguments.size(); ++index) {
        if (m_split.files.contains(int(index)) || (m_split.forQt.contains(int(index)) && leftByQt(m_arguments[index])))
            files.append(QFile::decodeName(m_arguments[index]));
    }
    return files;
}
