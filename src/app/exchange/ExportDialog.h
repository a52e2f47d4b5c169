#pragma once

#include <QFileDialog>
#include <QString>

#include <functional>

class QComboBox;
class QLabel;
class QWidget;

// What the Export panel answers: the file (its extension already that of the format), the format and
// the content (ExportFormats). An empty path means cancelled.
struct ExportRequest
{
    QString path;
    int format = 0;
    int content = 0;
};

// The Export panel: a save panel with a format choice and, for pages and pictures, a content choice.
// Each panel starts from the first format and the first content.
class ExportDialog : public QFileDialog
{
    Q_OBJECT
public:
    // `proposedName` is a name, or the document's package path (the panel then opens in its folder).
    ExportDialog(QWidget *parent, const QString &proposedName);

    QWidget *accessoryView() const { return m_accessory; }
    QComboBox *popupButtonFormat() const { return m_format; }
    QComboBox *popupButtonContentType() const { return m_content; }
    bool contentShown() const;
    // The name in the panel's name field.
    QString currentName() const;

    // Asked before an existing file is replaced; true replaces. The default asks in a message box.
    std::function<bool(const QString &path)> confirmReplace;

    ExportRequest request() const { return m_request; }
    void accept() override;

private:
    void selectFormat(int index);

    QWidget *m_accessory = nullptr;
    QLabel *m_labelFormat = nullptr;
    QComboBox *m_format = nullptr;
    QComboBox *m_content = nullptr;
    ExportRequest m_request;
};
