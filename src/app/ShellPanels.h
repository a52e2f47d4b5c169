#pragma once

#include <QString>
#include <QStringList>

class QWidget;
struct UnzipPanelRequest;

// The dialogs the application asks the user through. Tests give their own answers.
class ShellPanels
{
public:
    enum class Review { Save, Discard, Cancel };

    virtual ~ShellPanels() = default;
    // Files to open; empty when cancelled.
    virtual QStringList openPaths(QWidget *parent);
    // Where to save a document that has no file yet; empty when cancelled.
    virtual QString savePath(QWidget *parent, const QString &proposedName);
    // Where to unpack an archive; empty when cancelled.
    virtual QString unpackPath(QWidget *parent, const UnzipPanelRequest &request);
    // Whether to save an edited document before it closes.
    virtual Review reviewChanges(QWidget *parent, const QString &documentName);
    // Details, when given, stay folded behind the alert's details button.
    virtual void alert(QWidget *parent, const QString &message, const QString &information,
                       const QString &details = QString());
};
