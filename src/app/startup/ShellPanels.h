#pragma once

#include "app/exchange/ExportDialog.h"
#include "ui/WindowServices.h"

#include <QFileDialog>
#include <QString>
#include <QStringList>

#include <functional>

class QWidget;
struct UnzipPanelRequest;

// The dialogs the application asks the user through. Tests give their own answers.
class ShellPanels : public AlertPanels
{
public:
    enum class Review { Save, Discard, Cancel };
    enum class DiskChange { Overwrite, SaveAs, Cancel };

    virtual ~ShellPanels() = default;
    // Files to open; empty when cancelled.
    virtual QStringList openPaths(QWidget *parent);
    // Where to save a document that has no file yet; empty when cancelled.
    virtual QString savePath(QWidget *parent, const QString &proposedName);
    // Where to unpack an archive; empty when cancelled.
    virtual QString unpackPath(QWidget *parent, const UnzipPanelRequest &request);
    // Whether to save an edited document before it closes.
    virtual Review reviewChanges(QWidget *parent, const QString &documentName);
    // The package changed on disk since the document read or saved it: save over it, save under
    // another name, or leave it.
    virtual DiskChange packageChangedOnDisk(QWidget *parent, const QString &documentName);
    // The package is marked read-only: replace it all the same, save under another name, or leave it.
    virtual DiskChange replaceReadOnlyPackage(QWidget *parent, const QString &documentName);
    // The package lies where nothing can be written (a read-only file system): replacing it cannot
    // work, so only saving under another name is offered; true for that, false for Cancel. `reason` is
    // the system's.
    virtual bool saveElsewhere(QWidget *parent, const QString &documentName, const QString &folder,
                               const QString &reason);
    // Whether to reopen the documents an earlier run left unsaved: when it ended unexpectedly, or, with
    // `keptAtEnd`, when it was ended from outside (a logout, a shutdown) and kept them as it ended.
    virtual bool offerRecovery(QWidget *parent, int documentCount, bool keptAtEnd);
    // The Export panel: file, format and content; an empty path when cancelled. The proposal is a
    // name or the document's package path.
    virtual ExportRequest exportRequest(QWidget *parent, const QString &proposedName);
    // Whether to replace files that already exist (the pages after the first of a picture export).
    virtual bool confirmReplaceFiles(QWidget *parent, const QStringList &paths);
    // Whether to throw away the unsaved changes and go back to the saved file.
    virtual bool confirmRevert(QWidget *parent, const QString &documentName);
    // The name sheet of the templates: the text typed, or null when cancelled.
    virtual QString templateName(QWidget *parent, const QString &proposedName);
    // Details, when given, stay folded behind the alert's details button.
    void alert(QWidget *parent, const QString &message, const QString &information,
               const QString &details = QString()) override;
    // Whether to go on with a change that cannot be taken back; Cancel is the default answer.
    bool confirmDestructive(QWidget *parent, const QString &message, const QString &information,
                            const QString &actionTitle) override;
};

// The save panel. A project package is a folder, which a file dialog would enter: here it is one
// file, so choosing an existing package (typing its name or opening it) asks to replace it, and no
// project is ever saved inside another one.
class PackageSaveDialog : public QFileDialog
{
public:
    PackageSaveDialog(QWidget *parent, const QString &proposedName);

    // Asked before an existing package is replaced; true replaces. The default asks in a message box.
    std::function<bool(const QString &packagePath)> confirmReplace;
    // Told why a name cannot be used (inside another package). The default shows a message box.
    std::function<void(const QString &message)> refuse;

    QString chosenPath() const { return m_chosen; }
    // The project package that holds path (path itself left out); empty when there is none.
    static QString enclosingPackage(const QString &path);
    void accept() override;

private:
    void choose(const QString &path);
    QString m_chosen;
};
