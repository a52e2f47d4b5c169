#pragma once

#include <QByteArray>
#include <QList>
#include <QStringList>

#include <functional>
#include <vector>

// The program's arguments, split before Qt reads them. Qt takes its own options (-style=NAME,
// -platform NAME, -reverse, ...) out of the arguments it is given, so a file whose name looks like one
// would be lost. Everything after "--" is a file; before it, an argument that names an existing file
// or folder is a file, except the value that follows an option of Qt's that takes one; an argument
// not starting with "-" is a file too. Qt is given only the rest, and what it leaves of them (an
// option it does not know) is opened as a file as well, which then says that no such file exists.
class CommandLine
{
public:
    // Whether a path (as the bytes given) names anything, link or not.
    using Exists = std::function<bool(const QByteArray &path)>;
    static bool entryExists(const QByteArray &path);

    // Which of the arguments (the program's name first) Qt is given; the others are files. "--" is
    // neither.
    struct Split
    {
        QList<int> forQt;
        QList<int> files;
    };
    static Split split(const QList<QByteArray> &arguments, const Exists &exists = entryExists);

    CommandLine(int argc, char **argv);
    // What QApplication is constructed with; it keeps them for its whole life.
    int &qtArgc() { return m_qtArgc; }
    char **qtArgv() { return m_qtArgv.data(); }
    // The files in the order given, once Qt has taken its options out of qtArgv().
    QStringList files() const;

private:
    std::vector<char *> m_arguments;
    std::vector<char *> m_qtArgv;
    int m_qtArgc = 0;
    Split m_split;
};
