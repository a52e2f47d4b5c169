/*
 * Shows the shell's modal dialogs and turns their outcome into plain values. Each method builds
 * its dialog on the stack, blocks in exec() and returns a result; a cancelled file dialog gives an
 * empty list or string, which callers must treat as no choice. Opening needs a dialog class of its
 * own, because a project package is a folder.
 */
#include "app/ShellPanels.h"

#include "document/VLZDocument.h"
#include "platform/Localized.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>

namespace {

// Texts contain curly quotes, so the literal is read as UTF-8 before the lookup.
QString text(const char *english)
{
    return TQLocalized::string(QString::fromUtf8(english));
}

// Both conditions are needed: a plain file named "plan.vpj" is no package, nor is a folder without
// the suffix. Case is ignored, so "Plan.VPJ" counts.
bool isPackageFolder(const QString &path)
{
    const QFileInfo info(path);
    return info.isDir() && info.suffix().compare(QLatin1String("vpj"), Qt::CaseInsensitive) == 0;
}

// A package is a folder, which a file dialog would only enter: choosing one, by typing its name or
// entering it, opens it instead.
class PackageOpenDialog : public QFileDialog
{
public:
    explicit PackageOpenDialog(QWidget *parent) : QFileDialog(parent, text("Open"))
    {
        // Qt's own dialog is needed here, as a native one leaves the handling of folders to the
        // platform instead of the code below.
        setOption(QFileDialog::DontUseNativeDialog);
        setFileMode(QFileDialog::ExistingFiles);
        setNameFilters({text("Projects (*.vpj *.vpjz *.xml)"), text("All files (*)")});
        // Covers navigating into a package: the dialog closes with it instead of listing its
        // contents.
        connect(this, &QFileDialog::directoryEntered, this, [this](const QString &folder) {
            if (isPackageFolder(folder))
                choosePackage(folder);
        });
    }

    // A chosen package takes precedence, because the dialog's own selection need not be the folder
    // just entered.
    QStringList chosenPaths() const { return m_package.isEmpty() ? selectedFiles() : QStringList{m_package}; }

    void accept() override
    {
        const QStringList files = selectedFiles();
        // Covers a package that is typed or selected and then confirmed; the base class would go
        // into the folder. With several names selected the base class decides.
        if (files.size() == 1 && isPackageFolder(files.constFirst())) {
            choosePackage(files.constFirst());
            return;
        }
        QFileDialog::accept();
    }

private:
    void choosePackage(const QString &folder)
    {
        m_package = folder;
        // Ends exec() directly with Accepted; going through accept() would run the package check
        // again.
        done(QDialog::Accepted);
    }

    // Empty until a package is chosen, which is how chosenPaths() tells the two cases apart.
    QString m_package;
};

} // namespace

QStringList ShellPanels::openPaths(QWidget *parent)
{
    PackageOpenDialog dialog(parent);
    if (dialog.exec() != QDialog::Accepted)
        return {};
    return dialog.chosenPaths();
}

QString ShellPanels::savePath(QWidget *parent, const QString &proposedName)
{
    QFileDialog dialog(parent, text("Save"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilter(text("Velmora project (*.vpj)"));
    // Added only to a name without a suffix: "plan" comes back as "plan.vpj", while "plan.v2" is
    // left alone.
    dialog.setDefaultSuffix(QStringLiteral("vpj"));
    dialog.setDirectory(QDir::homePath());
    dialog.selectFile(proposedName);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

QString ShellPanels::unpackPath(QWidget *parent, const UnzipPanelRequest &request)
{
    QFileDialog dialog(parent, request.title);
    dialog.setLabelText(QFileDialog::LookIn, request.message);
    // Save mode accepts a name that doesn't exist yet, as the place to unpack to is usually still
    // to be created.
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilter(QStringLiteral("*.%1").arg(request.allowedExtension));
    dialog.setDefaultSuffix(request.allowedExtension);
    dialog.setDirectory(request.startFolder);
    dialog.selectFile(request.proposedName);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

ShellPanels::Review ShellPanels::reviewChanges(QWidget *parent, const QString &documentName)
{
    QMessageBox box(parent);
    box.setIcon(QMessageBox::Warning);
    box.setText(text("Do you want to save the changes made to the document “%1”?").arg(documentName));
    box.setInformativeText(text("Your changes will be lost if you don’t save them."));
    box.setStandardButtons(QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel);
    box.setDefaultButton(QMessageBox::Save);
    switch (box.exec()) {
    case QMessageBox::Save:
        return Review::Save;
    case QMessageBox::Discard:
        return Review::Discard;
    // Anything but an explicit Save or Discard counts as Cancel, including Escape, so dismissing
    // the box loses no changes.
    default:
        return Review::Cancel;
    }
}

void ShellPanels::alert(QWidget *parent, const QString &message, const QString &information, const QString &details)
{
    QMessageBox box(parent);
    box.setIcon(QMessageBox::Warning);
    box.setText(message);
    box.setInformativeText(information);
    // Setting a detailed text adds a button that unfolds it, so it is left out when there is
    // nothing to unfold.
    if (!details.isEmpty())
        box.setDetailedText(details);
    box.setStandardButtons(QMessageBox::Ok);
    box.exec();
}
