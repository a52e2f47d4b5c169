/*
 * Runs modal dialogs and turns the user's answer into a plain value such as a path, an enum or a
 * bool. The two file dialog classes treat a folder with the vpj suffix as one document, whether
 * its name is typed or the folder is entered. In the save dialog both routes end in choose(),
 * which runs the checks and stores the path that savePath() reads once exec() reports acceptance.
 * The question boxes are built, shown and read within one call, so an answer leaves nothing behind
 * for the next.
 */
#include "app/startup/ShellPanels.h"

#include "app/exchange/TemplateWindows.h"
#include "document/VLZDocument.h"
#include "platform/Localized.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>

namespace {

// The literals hold curly quotes and ellipses, hence the UTF-8 decoding. The English goes in with
// its %1 still in place and callers apply arg() to the result, so the argument never becomes part
// of the text handed over.
QString text(const char *english)
{
    return TQLocalized::string(QString::fromUtf8(english));
}

// The folder must exist, and only what follows the last dot counts, in any case: a folder
// "Plan.VPJ" passes, while a plain file "Plan.vpj", a folder "Plan.vpj.old" and a missing path do
// not.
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
        // The package handling relies on Qt's own dialog: it reports each folder entered and
        // confirms through the accept() overridden below.
        setOption(QFileDialog::DontUseNativeDialog);
        setFileMode(QFileDialog::ExistingFiles);
        setNameFilters({text("Projects (*.vpj *.vpjz *.xml)"), text("All files (*)")});
        connect(this, &QFileDialog::directoryEntered, this, [this](const QString &folder) {
            if (isPackageFolder(folder))
                choosePackage(folder);
        });
    }

    // A package taken as a whole wins over the selection, which may by then refer to something
    // inside the folder.
    QStringList chosenPaths() const { return m_package.isEmpty() ? selectedFiles() : QStringList{m_package}; }

    void accept() override
    {
        const QStringList files = selectedFiles();
        // Only a lone package is caught here; several files, or a plain folder, get the base
        // class's usual handling.
        if (files.size() == 1 && isPackageFolder(files.constFirst())) {
            choosePackage(files.constFirst());
            return;
        }
        QFileDialog::accept();
    }

private:
    void choosePackage(const QString &folder)
    {
        // Set before done(), since done() ends exec() and the caller then reads chosenPaths().
        // Going straight to done() also skips the base accept(), which would step into the folder.
        m_package = folder;
        done(QDialog::Accepted);
    }

    QString m_package;
};

} // namespace

// Walks up from the parent of path and returns the nearest package. For "/a/Old.vpj/sub/New.vpj"
// it tests "/a/Old.vpj/sub", then "/a/Old.vpj", and returns the latter. The path need not exist,
// but only folders that do exist count as packages.
QString PackageSaveDialog::enclosingPackage(const QString &path)
{
    QFileInfo info(QFileInfo(path).absolutePath());
    while (!info.isRoot() && !info.absoluteFilePath().isEmpty()) {
        if (isPackageFolder(info.absoluteFilePath()))
            return info.absoluteFilePath();
        const QString up = info.absolutePath();
        // A path that is its own parent would loop forever, so stop there.
        if (up == info.absoluteFilePath())
            break;
        info = QFileInfo(up);
    }
    return {};
}

namespace {

// Any other suffix is kept and extended: "Plan" becomes "Plan.vpj", "Plan.v2" becomes
// "Plan.v2.vpj", and "Plan.VPJ" stays as it is.
QString withPackageExtension(const QString &path)
{
    return QFileInfo(path).suffix().compare(QLatin1String("vpj"), Qt::CaseInsensitive) == 0 ? path
                                                                                             : path + QStringLiteral(".vpj");
}

} // namespace

PackageSaveDialog::PackageSaveDialog(QWidget *parent, const QString &proposedName) : QFileDialog(parent, text("Save"))
{
    // accept() finds the name field among this dialog's child widgets, which only Qt's own dialog
    // has.
    setOption(QFileDialog::DontUseNativeDialog);
    setAcceptMode(QFileDialog::AcceptSave);
    setFileMode(QFileDialog::AnyFile);
    setNameFilter(text("Velmora project (*.vpj)"));
    setDefaultSuffix(QStringLiteral("vpj"));
    setDirectory(QDir::homePath());
    selectFile(proposedName);
    // A default that callers can replace before exec(), so the question can be answered without a
    // message box. Cancel is the default button, and only a click on Replace gives true.
    confirmReplace = [this](const QString &packagePath) {
        QMessageBox box(this);
        box.setIcon(QMessageBox::Warning);
        box.setText(text("“%1” already exists. Do you want to replace it?").arg(QFileInfo(packagePath).fileName()));
        box.setInformativeText(text("A project with the same name already exists in “%1”. Replacing it will overwrite its current contents.")
                                   .arg(QFileInfo(packagePath).absolutePath()));
        QPushButton *replace = box.addButton(text("Replace"), QMessageBox::DestructiveRole);
        box.addButton(QMessageBox::Cancel);
        box.setDefaultButton(QMessageBox::Cancel);
        box.exec();
        return box.clickedButton() == replace;
    };
    refuse = [this](const QString &message) {
        QMessageBox::warning(this, text("Save"), message);
    };
    // Opening a package in the list would step into it: take it as the file chosen instead.
    connect(this, &QFileDialog::directoryEntered, this, [this](const QString &folder) {
        if (!isPackageFolder(folder))
            return;
        const QFileInfo package(folder);
        // Step back out to the folder that holds the package before asking. If the replacement is
        // refused or declined, the dialog stays open there with the package's name filled in, not
        // inside the package.
        setDirectory(package.absolutePath());
        selectFile(package.fileName());
        choose(package.absoluteFilePath());
    });
}

void PackageSaveDialog::accept()
{
    const QStringList files = selectedFiles();
    if (files.size() != 1) {
        QFileDialog::accept();
        return;
    }
    // A plain folder typed in is where to go, as in any save panel (the selection already carries
    // the default extension, so the typed text tells).
    auto *nameField = findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
    // A relative name is resolved against the folder on show, and an absolute one stays as typed.
    // Without the name field the selection stands in for the text.
    const QString typed = nameField ? QDir(directory()).absoluteFilePath(nameField->text()) : files.constFirst();
    // With a folder "Old" present, typing "Old" goes into it instead of saving "Old.vpj"; typing
    // the name of an existing package falls through to choose().
    if (QFileInfo(typed).isDir() && !isPackageFolder(typed)) {
        setDirectory(typed);
        if (nameField)
            nameField->clear();
        return;
    }
    choose(withPackageExtension(files.constFirst()));
}

// The one place that accepts a path. Each early return leaves the dialog open with m_chosen
// untouched, so the user can try another name.
void PackageSaveDialog::choose(const QString &chosen)
{
    const QString path = QFileInfo(chosen).absoluteFilePath();
    if (const QString outer = enclosingPackage(path); !outer.isEmpty()) {
        refuse(text("A project cannot be saved inside the project “%1”: choose a folder outside it.")
                   .arg(QFileInfo(outer).fileName()));
        return;
    }
    const QFileInfo info(path);
    // exists() follows links and is false for a link whose target is gone, so links are tested
    // separately.
    if (info.exists() || info.isSymLink()) {
        // A link to a package also passes isPackageFolder(), so it needs its own test to be
        // refused. This comes before the question, so the user is never asked to replace something
        // that would then be turned down.
        if (!isPackageFolder(path) || info.isSymLink()) {
            refuse(text("“%1” already exists and is not a project: choose another name.").arg(info.fileName()));
            return;
        }
        if (!confirmReplace(path))
            return;
    }
    m_chosen = path;
    // done() and not accept(): the override would run the checks and ask about replacing all over
    // again.
    done(QDialog::Accepted);
}

QStringList ShellPanels::openPaths(QWidget *parent)
{
    PackageOpenDialog dialog(parent);
    if (dialog.exec() != QDialog::Accepted)
        return {};
    return dialog.chosenPaths();
}

QString ShellPanels::savePath(QWidget *parent, const QString &proposedName)
{
    PackageSaveDialog dialog(parent, proposedName);
    if (dialog.exec() != QDialog::Accepted)
        return {};
    return dialog.chosenPath();
}

// The extension comes without its dot: "abc" gives the filter "*.abc" and the default suffix
// "abc".
QString ShellPanels::unpackPath(QWidget *parent, const UnzipPanelRequest &request)
{
    QFileDialog dialog(parent, request.title);
    dialog.setLabelText(QFileDialog::LookIn, request.message);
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
    // Standard buttons let exec() return the choice itself. Closing the box or pressing Escape
    // counts as Cancel, so the document stays open to the user's decision.
    switch (box.exec()) {
    case QMessageBox::Save:
        return Review::Save;
    case QMessageBox::Discard:
        return Review::Discard;
    default:
        return Review::Cancel;
    }
}

namespace {

// Save over the package all the same, save under another name, or leave it.
ShellPanels::DiskChange askOverwrite(QWidget *parent, const QString &message, const QString &information)
{
    QMessageBox box(parent);
    box.setIcon(QMessageBox::Warning);
    box.setText(message);
    box.setInformativeText(information);
    QPushButton *overwrite = box.addButton(text("Overwrite"), QMessageBox::DestructiveRole);
    QPushButton *saveAs = box.addButton(text("Save As…"), QMessageBox::AcceptRole);
    box.addButton(QMessageBox::Cancel);
    // Enter picks the answer that leaves the existing package alone.
    box.setDefaultButton(saveAs);
    box.exec();
    // Buttons added with their own text have no standard code for exec() to return, so the clicked
    // button is compared by pointer. Whatever is neither of these two counts as Cancel.
    if (box.clickedButton() == overwrite)
        return ShellPanels::DiskChange::Overwrite;
    if (box.clickedButton() == saveAs)
        return ShellPanels::DiskChange::SaveAs;
    return ShellPanels::DiskChange::Cancel;
}

} // namespace

ShellPanels::DiskChange ShellPanels::packageChangedOnDisk(QWidget *parent, const QString &documentName)
{
    return askOverwrite(parent,
                        text("The document “%1” was changed by another application since you opened or saved it.").arg(documentName),
                        text("Saving now replaces those changes with yours. You can also save your version under another name."));
}

ShellPanels::DiskChange ShellPanels::replaceReadOnlyPackage(QWidget *parent, const QString &documentName)
{
    return askOverwrite(parent, text("The document “%1” is read-only.").arg(documentName),
                        text("Saving now replaces the read-only package with your version. You can also save your "
                             "version under another name."));
}

bool ShellPanels::saveElsewhere(QWidget *parent, const QString &documentName, const QString &folder,
                                const QString &reason)
{
    QMessageBox box(parent);
    box.setIcon(QMessageBox::Warning);
    box.setText(text("The document “%1” cannot be saved where it is.").arg(documentName));
    // Both values go into one arg() call, so a folder whose name contains "%2" is not filled in a
    // second time, as it would be with chained calls.
    box.setInformativeText(text("Nothing can be written in the folder %1 (%2). You can save your version under "
                                "another name in a folder that can be written.")
                               .arg(QDir::toNativeSeparators(folder), reason));
    QPushButton *saveAs = box.addButton(text("Save As…"), QMessageBox::AcceptRole);
    box.addButton(QMessageBox::Cancel);
    box.setDefaultButton(saveAs);
    box.exec();
    return box.clickedButton() == saveAs;
}

bool ShellPanels::offerRecovery(QWidget *parent, int documentCount, bool keptAtEnd)
{
    QMessageBox box(parent);
    box.setIcon(QMessageBox::Question);
    box.setText(keptAtEnd ? text("Velmora was ended while documents had unsaved changes, and kept them as it ended.")
                          : text("Velmora quit unexpectedly while documents had unsaved changes."));
    // The singular has a sentence of its own without a placeholder; the count is filled in only
    // for the other.
    box.setInformativeText(
        documentCount == 1
            ? text("One document can be recovered. Recovered documents open with their unsaved changes and are saved only when you save them; documents you don’t recover are deleted.")
            : text("%1 documents can be recovered. Recovered documents open with their unsaved changes and are saved only when you save them; documents you don’t recover are deleted.")
                  .arg(documentCount));
    QPushButton *recover = box.addButton(text("Recover"), QMessageBox::AcceptRole);
    box.addButton(text("Delete"), QMessageBox::DestructiveRole);
    box.setDefaultButton(recover);
    box.exec();
    // No button here has a reject role, so Escape does not answer the question; false stands for
    // Delete.
    return box.clickedButton() == recover;
}

bool ShellPanels::confirmDestructive(QWidget *parent, const QString &message, const QString &information,
                                     const QString &actionTitle)
{
    QMessageBox box(parent);
    box.setIcon(QMessageBox::Warning);
    box.setText(message);
    box.setInformativeText(information);
    QPushButton *go = box.addButton(actionTitle, QMessageBox::DestructiveRole);
    QPushButton *cancel = box.addButton(QMessageBox::Cancel);
    box.setDefaultButton(cancel);
    // Names the button for Escape and for closing the window outright, so neither can count as
    // going on.
    box.setEscapeButton(cancel);
    box.exec();
    return box.clickedButton() == go;
}

void ShellPanels::alert(QWidget *parent, const QString &message, const QString &information, const QString &details)
{
    QMessageBox box(parent);
    box.setIcon(QMessageBox::Warning);
    box.setText(message);
    box.setInformativeText(information);
    // Setting a detailed text is what adds the details button, so an empty one is left out.
    if (!details.isEmpty())
        box.setDetailedText(details);
    box.setStandardButtons(QMessageBox::Ok);
    box.exec();
}

ExportRequest ShellPanels::exportRequest(QWidget *parent, const QString &proposedName)
{
    ExportDialog dialog(parent, proposedName);
    if (dialog.exec() != QDialog::Accepted)
        return {};
    return dialog.request();
}

bool ShellPanels::confirmReplaceFiles(QWidget *parent, const QStringList &paths)
{
    QStringList names;
    for (const QString &path : paths)
        names.append(QFileInfo(path).fileName());
    QMessageBox box(parent);
    box.setIcon(QMessageBox::Warning);
    // A single file is named in the question; several are counted there and listed by name in the
    // details. The names drop their folders, so equal names from different folders look alike.
    box.setText(paths.size() == 1 ? text("“%1” already exists. Do you want to replace it?").arg(names.constFirst())
                                  : text("%1 files already exist. Do you want to replace them?").arg(paths.size()));
    box.setInformativeText(text("The export writes one file per page. Replacing overwrites their current contents."));
    box.setDetailedText(names.join(QLatin1Char('\n')));
    QPushButton *replace = box.addButton(text("Replace"), QMessageBox::DestructiveRole);
    box.addButton(QMessageBox::Cancel);
    box.setDefaultButton(QMessageBox::Cancel);
    box.exec();
    return box.clickedButton() == replace;
}

bool ShellPanels::confirmRevert(QWidget *parent, const QString &documentName)
{
    QMessageBox box(parent);
    box.setIcon(QMessageBox::Warning);
    box.setText(text("Do you want to revert “%1” to the last saved version?").arg(documentName));
    box.setInformativeText(text("Your current changes will be lost."));
    QPushButton *revert = box.addButton(text("Revert"), QMessageBox::DestructiveRole);
    box.addButton(QMessageBox::Cancel);
    // Enter and Escape both keep the unsaved changes.
    box.setDefaultButton(QMessageBox::Cancel);
    box.exec();
    return box.clickedButton() == revert;
}

QString ShellPanels::templateName(QWidget *parent, const QString &proposedName)
{
    TemplateNameWindowController sheet(parent);
    sheet.textFieldFilename()->setText(proposedName);
    if (sheet.exec() != QDialog::Accepted)
        return {};
    QString name;
    // The callback writes into a local captured by reference, so it must not be kept beyond this
    // call. Its parameter hides the text() helper inside the lambda. If it is not run, the result
    // is null, as after a cancel.
    sheet.getNewFilename([&name](const QString &text) { name = text; });
    return name;
}
