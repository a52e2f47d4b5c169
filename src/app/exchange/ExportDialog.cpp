/*
 * Runs the export save panel and turns what the person types and picks into an ExportRequest. The
 * constructor adds a format list and a content list to the file dialog's own layout. Picking a
 * format goes through selectFormat, which rewrites the extension in the name field and shows or
 * hides the content list. Confirming goes through accept, which settles the final path, asks
 * before replacing a file and only then fills m_request. Until that happens the request keeps its
 * empty path, which is how a caller recognises a cancelled panel.
 */
#include "app/exchange/ExportDialog.h"

#include "app/exchange/ExportFormats.h"
#include "platform/Localized.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>

namespace {

// The key is decoded as UTF-8 because some of the texts passed in contain curly quotes.
QString text(const char *english)
{
    return TQLocalized::string(QString::fromUtf8(english));
}

constexpr int kAccessoryWidth = 380;
constexpr int kRowHeight = 22;

QString nameFilter(int format)
{
    // The index must be valid here: the constructor passes a constant and selectFormat checks its
    // range first.
    const ExportFormats::FormatInfo &info = ExportFormats::formats().at(format);
    QString patterns = QStringLiteral("*.%1").arg(QLatin1String(info.extension));
    // A format without a second spelling holds an empty string, not null, so its first character
    // is tested. TIFF gives "TIFF image (*.tiff *.tif)".
    if (*info.alias)
        patterns += QStringLiteral(" *.%1").arg(QLatin1String(info.alias));
    return QStringLiteral("%1 (%2)").arg(QLatin1String(info.title), patterns);
}

} // namespace

ExportDialog::ExportDialog(QWidget *parent, const QString &proposedName) : QFileDialog(parent, text("Export file"))
{
    setObjectName(QStringLiteral("ExportDialog"));
    // The rest of the class depends on this: the layout and the name field it looks up by object
    // name belong to Qt's own dialog, not to a native one.
    setOption(QFileDialog::DontUseNativeDialog);
    // The replacement is asked for the name as corrected to the format, not the one typed.
    setOption(QFileDialog::DontConfirmOverwrite);
    setAcceptMode(QFileDialog::AcceptSave);
    setFileMode(QFileDialog::AnyFile);
    // Beside the document's own file when it has one.
    const QFileInfo proposed(proposedName);
    setDirectory(proposed.isAbsolute() ? proposed.absolutePath() : QDir::homePath());

    m_accessory = new QWidget(this);
    m_accessory->setObjectName(QStringLiteral("ExportAccessory"));
    m_accessory->setFixedSize(kAccessoryWidth, 32);
    m_labelFormat = new QLabel(QStringLiteral("&%1:").arg(text("Formats")), m_accessory);
    m_labelFormat->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_labelFormat->setForegroundRole(QPalette::PlaceholderText);
    // The ampersand only marks the shortcut letter and is not drawn, so it is left out of the
    // measurement. text() returns a copy, so the label keeps its shortcut.
    const int labelWidth = m_labelFormat->fontMetrics().horizontalAdvance(m_labelFormat->text().remove(QLatin1Char('&'))) + 20;
    m_labelFormat->setGeometry(0, 5, labelWidth, kRowHeight);

    m_format = new QComboBox(m_accessory);
    m_format->setObjectName(QStringLiteral("popupButtonFormat"));
    for (const ExportFormats::FormatInfo &info : ExportFormats::formats())
        m_format->addItem(QString::fromUtf8(info.title));
    m_format->setGeometry(labelWidth, 5, kAccessoryWidth - labelWidth - 5, kRowHeight);
    m_labelFormat->setBuddy(m_format);

    m_content = new QComboBox(m_accessory);
    m_content->setObjectName(QStringLiteral("popupButtonContentType"));
    for (const QString &key : ExportFormats::contentTitleKeys())
        m_content->addItem(TQLocalized::string(key));
    m_content->setGeometry(labelWidth, 5 + kRowHeight + 10, kAccessoryWidth - labelWidth - 5, kRowHeight);
    m_content->hide();

    if (auto *grid = qobject_cast<QGridLayout *>(layout()))
        grid->addWidget(m_accessory, grid->rowCount(), 0, 1, grid->columnCount(), Qt::AlignLeft);

    // The format list says the type: the panel's own type filter would only repeat it.
    for (const char *name : {"fileTypeCombo", "fileTypeLabel"})
        if (QWidget *widget = findChild<QWidget *>(QLatin1String(name)))
            widget->hide();
    // Connected only after the lists are filled: the first addItem already changes the current
    // index, and selectFormat needs m_content to exist. The filter, suffix and name for the first
    // format are therefore set by hand below.
    connect(m_format, &QComboBox::currentIndexChanged, this, &ExportDialog::selectFormat);
    setNameFilter(nameFilter(ExportFormats::MicrosoftProjectXML));
    setDefaultSuffix(QStringLiteral("xml"));
    selectFile(ExportFormats::pathWithExtension(QFileInfo(proposedName).completeBaseName(), ExportFormats::MicrosoftProjectXML));

    confirmReplace = [this](const QString &path) {
        QMessageBox box(this);
        box.setIcon(QMessageBox::Warning);
        box.setText(text("“%1” already exists. Do you want to replace it?").arg(QFileInfo(path).fileName()));
        box.setInformativeText(text("A file with the same name already exists in “%1”. Replacing it will overwrite its current contents.")
                                   .arg(QFileInfo(path).absolutePath()));
        QPushButton *replace = box.addButton(text("Replace"), QMessageBox::DestructiveRole);
        box.addButton(QMessageBox::Cancel);
        // Enter keeps the existing file, and only a click on Replace returns true.
        box.setDefaultButton(QMessageBox::Cancel);
        box.exec();
        return box.clickedButton() == replace;
    };
}

bool ExportDialog::contentShown() const
{
    // Asks whether the list was hidden explicitly, so the answer also holds before the panel
    // itself is on screen.
    return !m_content->isHidden();
}

QString ExportDialog::currentName() const
{
    auto *field = findChild<QLineEdit *>(QStringLiteral("fileNameEdit"));
    return field ? field->text() : QString();
}

void ExportDialog::selectFormat(int index)
{
    if (index < 0 || index >= ExportFormats::formats().size())
        return;
    const QString extension = QLatin1String(ExportFormats::formats().at(index).extension);
    const QString name = currentName();
    const QString suffix = QFileInfo(name).suffix();
    // Whatever follows the last dot counts as the old extension: "Plan.v2.xml" switched to PNG
    // becomes "Plan.v2.png".
    const QString base = suffix.isEmpty() ? name : name.left(name.size() - suffix.size() - 1);
    setNameFilter(nameFilter(index));
    setDefaultSuffix(extension);
    // An empty name stays empty, so the field never ends up holding just ".png".
    if (auto *field = findChild<QLineEdit *>(QStringLiteral("fileNameEdit")); field && !base.isEmpty())
        field->setText(QStringLiteral("%1.%2").arg(base, extension));
    const bool pages = ExportFormats::hasContentChoice(index);
    m_content->setVisible(pages);
    // The second row starts at 5 + 22 + 10 = 37 and ends at 59, so it needs the height of 64.
    m_accessory->setFixedSize(kAccessoryWidth, pages ? 64 : 32);
}

void ExportDialog::accept()
{
    const QStringList files = selectedFiles();
    if (files.size() != 1) {
        QFileDialog::accept();
        return;
    }
    if (currentName().trimmed().isEmpty())
        return;
    const QString typed = QDir(directory()).absoluteFilePath(currentName());
    if (QFileInfo(typed).isDir()) {
        // A folder typed in is where to go.
        setDirectory(typed);
        if (auto *field = findChild<QLineEdit *>(QStringLiteral("fileNameEdit")))
            field->clear();
        return;
    }
    const int format = m_format->currentIndex();
    const QString path = ExportFormats::pathWithExtension(QFileInfo(files.constFirst()).absoluteFilePath(), format);
    // Tested again because correcting the extension can turn the name into that of an existing
    // folder. The panel stays open, as it does when replacement is declined.
    if (QFileInfo(path).isDir())
        return;
    if (QFileInfo::exists(path) && !confirmReplace(path))
        return;
    m_request.path = path;
    m_request.format = format;
    // The hidden content list may still hold a choice made for an earlier format, so formats
    // without pages get 0.
    m_request.content = ExportFormats::hasContentChoice(format) ? m_content->currentIndex() : 0;
    // The request is complete before this call, since closing the panel lets the caller read it.
    done(QDialog::Accepted);
}
