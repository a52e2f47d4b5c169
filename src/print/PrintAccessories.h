#pragma once

#include "model/PrintSettings.h"
#include "ui/controls/LengthFormatter.h"
#include "print/PrintHeaderViews.h"
#include "print/PrintSettingsEdits.h"
#include "print/PrintScaleAccessory.h"

#include <QDoubleSpinBox>
#include <QMarginsF>
#include <QPointer>
#include <QWidget>

#include <array>
#include <functional>
#include <optional>

class PrintView;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QSpinBox;
class VLDocument;
struct PrintInfo;

// "Content": what prints (Gantt chart, outline or both) and how large, as a scale or as pages across
// and down, each setting the other.
class PrintContentAccessoryController : public PrintScaleAccessory
{
    Q_OBJECT
public:
    explicit PrintContentAccessoryController(QWidget *parent = nullptr);

    void setPrintView(PrintView *view) { m_printView = view; }
    PrintView *printView() const { return m_printView; }
    // Stores the copy, then takes its scale and the view's page counts.
    void setPrintDocument(VLDocument *document);
    void setPrintContentTypeChangeBlock(std::function<void(quint64)> block) { m_changeBlock = std::move(block); }

    quint64 printContentType() const { return m_printContentType; }
    // Re-hosts the view's content, then counts the pages again at the same scale.
    void setPrintContentType(quint64 type);
    // Clamped to 0.01 .. 10; not a number changes nothing.
    void setContentScale(double scale) override;
    double contentWidth() const { return m_contentWidth; }
    double contentHeight() const { return m_contentHeight; }
    void setContentWidth(double pages) override;
    void setContentHeight(double pages) override;
    void paperChanged() override;
    void pagesStrings();
    void stepperMax();

    QRadioButton *radioButtonGantt() const { return m_radioGantt; }
    QRadioButton *radioButtonOutline() const { return m_radioOutline; }
    QRadioButton *radioButtonGanttOutline() const { return m_radioGanttOutline; }

private:
    void changePrintContentType(QRadioButton *sender);
    void setPageCount(double pages, bool across);
    void showRadioButton();

    QPointer<PrintView> m_printView;
    std::function<void(quint64)> m_changeBlock;
    quint64 m_printContentType = 0;
    double m_contentWidth = 1.0;
    double m_contentHeight = 1.0;
    QRadioButton *m_radioGantt = nullptr;
    QRadioButton *m_radioOutline = nullptr;
    QRadioButton *m_radioGanttOutline = nullptr;
};

// "Header & Footer": the tag each of the six zones prints, or none.
class PrintHeaderFooterAccessoryController : public TQPrintAccessoryView, public TQPrintHeaderTagViewDelegate
{
    Q_OBJECT
public:
    enum Zone { kHeaderLeft, kHeaderCenter, kHeaderRight, kFooterLeft, kFooterCenter, kFooterRight };
    struct Choice
    {
        QString title;
        QString key;
    };

    explicit PrintHeaderFooterAccessoryController(QWidget *parent = nullptr);
    // The pane of a print dialog, with its tab title, for the copy and the document on screen.
    static PrintHeaderFooterAccessoryController *makeForPrint(VLDocument *document, printpanes::SettingsEdits *edits);

    // The copy, and the edits of the document on screen it was made from; the pop-ups show the copy's
    // zones.
    void setPrintDocument(VLDocument *document, printpanes::SettingsEdits *edits);
    const QList<Choice> &arrayLabel() const { return m_arrayLabel; }
    QComboBox *popUpButton(Zone zone) const { return m_popUps[size_t(zone)]; }
    // The zone list the pop-up wrote last.
    const QList<PrintHeaderItem> &container(Zone zone) const { return m_containers[size_t(zone)]; }
    // The pop-up's index for a zone list: its first item's tag, "None" for anything else.
    int selectDefaultValue(const QList<PrintHeaderItem> &list) const;
    // A pop-up's choice: one tag item, or an empty list for "None".
    void changedPopUpButton(Zone zone);

    // Only one tag is selected at a time: the one clicked last.
    void didSelectTagView(TQPrintHeaderTagView *tagView) override;
    TQPrintHeaderTagView *lastSelectedTag() const { return m_lastSelectedTag; }

private:
    void showZones();

    VLDocument *m_printDocument = nullptr;
    printpanes::SettingsEdits *m_edits = nullptr;
    QList<Choice> m_arrayLabel;
    std::array<QComboBox *, 6> m_popUps = {};
    std::array<QList<PrintHeaderItem>, 6> m_containers;
    QPointer<TQPrintHeaderTagView> m_lastSelectedTag;
};

// A margin field: metres shown and read in the locale's length units, stepping by a quarter inch or
// half a centimetre.
class MarginSpinBox : public QDoubleSpinBox
{
    Q_OBJECT
public:
    explicit MarginSpinBox(QWidget *parent = nullptr);
    QString textFromValue(double value) const override;
    double valueFromText(const QString &text) const override;
    QValidator::State validate(QString &text, int &position) const override;
    const VLLengthFormatter &formatter() const { return m_formatter; }

private:
    VLLengthFormatter m_formatter;
};

// "Page Margins": the four margins in the user's length units. A margin that would leave no paper to
// print on is refused and the field shows the margin kept.
class PageMarginsAccessoryController : public QWidget
{
    Q_OBJECT
public:
    static constexpr double kPointsPerMetre = 2834.6456693;
    enum Side { kTop, kBottom, kLeft, kRight };

    // `printInfo` is the set-up the pages are laid out by (the print view's).
    explicit PageMarginsAccessoryController(PrintInfo *printInfo, QWidget *parent = nullptr);
    // The pane of a print dialog, with its tab title, for the copy and the document on screen.
    static PageMarginsAccessoryController *makeForPrint(PrintInfo *printInfo, VLDocument *document,
                                                       printpanes::SettingsEdits *edits);

    // Stores the copy and the edits of the document on screen, then loads the copy's margins.
    void setPrintDocument(VLDocument *document, printpanes::SettingsEdits *edits);
    double margin(Side side) const { return m_margins[size_t(side)]; }
    // A margin in metres; false (and nothing written) when it is refused.
    bool setMargin(Side side, double metres);
    // All four margins at once, in points, as the printer's own page set-up gives them; false (and
    // nothing written) when they leave no room to print on the set-up's paper.
    bool setMargins(const QMarginsF &points);
    MarginSpinBox *field(Side side) const { return m_fields[size_t(side)]; }

signals:
    // A margin was written: the printable area, and so the page count, changed.
    void marginsChanged();

public:
    // The fields' limits: the paper's extent in that direction.
    double verticalLimit() const;
    double horizontalLimit() const;

private:
    double stored(Side side) const;
    static double marginOf(const PrintSettings *settings, Side side);
    void store(PrintSettings *settings, Side side, double points) const;
    void showMargin(Side side);
    // Writes a margin already checked into the copy, the document on screen and the set-up.
    void write(Side side, double metres);

    PrintInfo *m_printInfo = nullptr;
    VLDocument *m_printDocument = nullptr;
    printpanes::SettingsEdits *m_edits = nullptr;
    std::array<double, 4> m_margins = {0.0, 0.0, 0.0, 0.0};
    // The margins of the document on screen, in points, when the pane was given it.
    std::array<double, 4> m_openedMargins = {0.0, 0.0, 0.0, 0.0};
    std::array<MarginSpinBox *, 4> m_fields = {};
};
