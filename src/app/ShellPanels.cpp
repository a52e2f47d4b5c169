#include "app/ShellPanels.h"

#include "document/VLZDocument.h"
#include "platform/Localized.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>

namespace {

QString text(const char *english)
{
    return TQLocalized::string(QString::fromUtf8(english));
}

} // namespace

QStringList ShellPanels::openPaths(QWidget *parent)
{
    // A package is a folder: entering one chooses it, as a file manager cannot type it.
    QFileDialog dialog(parent, text("Open"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(QFileDialog::ExistingFiles);
    dialog.setNameFilters({text("Projects (*.vpj *.vpjz *.xml)"), text("Velmora projects (*.vpj *.vpjz)"),
                           text("Microsoft Project XML (*.xml)")});
    QStringList chosen;
    QObject::connect(&dialog, &QFileDialog::directoryEntered, &dialog, [&](const QString &folder) {
        if (QFileInfo(folder).suffix().compare(QLatin1String("vpj"), Qt::CaseInsensitive) == 0) {
            chosen = {folder};
            dialog.reject();
        }
    });
    if (dialog.exec() == QDialog::Accepted)
        return dialog.selectedFiles();
    return chosen;
}

QString ShellPanels::savePath(QWidget *parent, const QString &proposedName)
{
    QFileDialog dialog(parent, text("Save"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setNameFilter(text("Velmora project (*.vpj)"));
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
    default:
        return Review::Cancel;
    }
}

void ShellPanels::alert(QWidget *parent, const QString &message, const QString &information)
{
    QMessageBox box(parent);
    box.setIcon(QMessageBox::Warning);
    box.setText(message);
    box.setInformativeText(information);
    box.setStandardButtons(QMessageBox::Ok);
    box.exec();
}
