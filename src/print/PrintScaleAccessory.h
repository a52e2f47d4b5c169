#pragma once

#include <QWidget>

class QDoubleSpinBox;
class QLineEdit;
class QSpinBox;
class VLDocument;
class QVBoxLayout;
namespace printpanes {
class SettingsEdits;
}

// The part of a "Content" pane the chart's and the diagram's print dialogs share: the scale, the pages
// across and down it gives, and their total, each field setting the others through the pane.
class PrintScaleAccessory : public QWidget
{
    Q_OBJECT
public:
    VLDocument *printDocument() const { return m_printDocument; }
    double contentScale() const { return m_contentScale; }
    // Clamped to the scale's limits; not a number changes nothing.
    virtual void setContentScale(double scale) = 0;
    // A page count asked for: the scale that gives it, as near as the clamp allows.
    virtual void setContentWidth(double pages) = 0;
    virtual void setContentHeight(double pages) = 0;
    // The paper, its orientation or the margins changed: the pages at the kept scale are counted and
    // shown anew, then pagesChanged.
    virtual void paperChanged() = 0;

    QDoubleSpinBox *scaleField() const { return m_scaleField; }
    QSpinBox *widthField() const { return m_widthField; }
    QSpinBox *heightField() const { return m_heightField; }
    QLineEdit *totalField() const { return m_totalField; }

signals:
    // The page counts were shown anew: the scale or the content changed.
    void pagesChanged();

protected:
    explicit PrintScaleAccessory(QWidget *parent);
    // The fields, below what `layout` already holds, then the stretch.
    void addScaleFields(QVBoxLayout *layout);
    // Clamps the scale and writes it into the copy and the document on screen; answers the clamped scale.
    double storeScale(double scale, printpanes::SettingsEdits *edits);
    // The most pages a field offers: ten times those the content needs at 100 %, from 1 to a million.
    static int pageLimit(double extent, double paper);

    VLDocument *m_printDocument = nullptr;
    double m_contentScale = 1.0;
    bool m_updatingFields = false;
    QDoubleSpinBox *m_scaleField = nullptr;
    QSpinBox *m_widthField = nullptr;
    QSpinBox *m_heightField = nullptr;
    QLineEdit *m_totalField = nullptr;
};
