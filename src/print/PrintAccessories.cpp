/*
 * Lets the user set scale, pages, content, headers, footers and margins for a print. A change is
 * written to the print document's settings first and then, where SettingsEdits gives an on-screen
 * document, to that one's settings too, followed by follow(). The scale pane works in a circle: a
 * page count is turned into a scale, the scale goes to the view, and the view's columns and rows
 * come back into the fields. Writing to a field from code must not count as a user's change, so
 * the panes use a flag, a signal blocker or a signal that only users trigger. setPrintDocument()
 * connects a pane to its document and fills its fields.
 */
#include "print/PrintAccessories.h"

#include "document/VLDocument.h"
#include "model/ProjectSettings.h"
#include "platform/Localized.h"
#include "print/PrintInfo.h"
#include "print/PrintOrganizer.h"
#include "print/PrintView.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

using printpanes::printSettings;

// ---- Scale and pages --------------------------------------------------------------------------------

PrintScaleAccessory::PrintScaleAccessory(QWidget *parent) : QWidget(parent) {}

// Creates the fields that pagesStrings() and stepperMax() write to without a null check, so a
// subclass has to call this in its constructor. The handlers do nothing while m_updatingFields is
// set, which tells the pane's own updates from the user's.
void PrintScaleAccessory::addScaleFields(QVBoxLayout *layout)
{
    auto *form = new QFormLayout;
    m_scaleField = new QDoubleSpinBox(this);
    // Shown as a percentage; the limits are those of the scale.
    m_scaleField->setRange(PrintInfo::kMinimumScale * 100.0, PrintInfo::kMaximumScale * 100.0);
    // The field holds whole percents while m_contentScale keeps the exact value: 0.4567 shows as
    // 46 %. Without the flag, that rounded 46 would come back through valueChanged and replace the
    // scale with 0.46.
    m_scaleField->setDecimals(0);
    m_scaleField->setSuffix(QStringLiteral(" %"));
    // Reports a value only when typing is finished. Otherwise typing 150 would rescale the content
    // at 1, at 15 and again at 150.
    m_scaleField->setKeyboardTracking(false);
    form->addRow(TQLocalized::string(QStringLiteral("Content scaling")), m_scaleField);
    connect(m_scaleField, &QDoubleSpinBox::valueChanged, this, [this](double percent) {
        if (!m_updatingFields)
            setContentScale(percent / 100.0);
    });

    form->addRow(new QLabel(TQLocalized::string(QStringLiteral("Pages")), this));
    m_widthField = new QSpinBox(this);
    m_heightField = new QSpinBox(this);
    for (QSpinBox *field : {m_widthField, m_heightField}) {
        field->setMinimum(1);
        field->setKeyboardTracking(false);
    }
    form->addRow(TQLocalized::string(QStringLiteral("Width")), m_widthField);
    form->addRow(TQLocalized::string(QStringLiteral("Height")), m_heightField);
    connect(m_widthField, &QSpinBox::valueChanged, this, [this](int value) {
        if (!m_updatingFields)
            setContentWidth(value);
    });
    connect(m_heightField, &QSpinBox::valueChanged, this, [this](int value) {
        if (!m_updatingFields)
            setContentHeight(value);
    });
    m_totalField = new QLineEdit(this);
    m_totalField->setReadOnly(true);
    form->addRow(TQLocalized::string(QStringLiteral("Total")), m_totalField);
    layout->addLayout(form);
    layout->addStretch(1);
}

// Returns the scale as clamped, and callers have to go on with that value. The on-screen settings
// are touched only when there is a print copy and the scale really differs, so setting the same
// scale again, as paperChanged() does, causes no follow().
double PrintScaleAccessory::storeScale(double scale, printpanes::SettingsEdits *edits)
{
    scale = PrintInfo::clampedScale(scale);
    if (PrintSettings *copy = printSettings(m_printDocument)) {
        copy->setNsScalingFactor(scale);
        if (PrintSettings *onScreen = printSettings(edits ? edits->document() : nullptr);
            onScreen && onScreen->nsScalingFactor() != scale) {
            onScreen->setNsScalingFactor(scale);
            edits->follow();
        }
    }
    return scale;
}

// The highest count a page field offers: ten times the pages the extent fills at full size. An
// extent of 2000 on paper of 500 gives 2000 / 500 * 10 = 40. Paper of 0 makes the quotient
// infinite or NaN, which gives 1, and the upper clamp keeps the conversion to int in range.
int PrintScaleAccessory::pageLimit(double extent, double paper)
{
    const double most = std::trunc(extent / paper * 10.0);
    return std::isfinite(most) ? int(std::clamp(most, 1.0, 1.0e6)) : 1;
}

// ---- Content ----------------------------------------------------------------------------------------

PrintContentAccessoryController::PrintContentAccessoryController(QWidget *parent) : PrintScaleAccessory(parent)
{
    auto *layout = new QVBoxLayout(this);
    // A lone "&" would mark a shortcut letter.
    m_radioGanttOutline = new QRadioButton(
        TQLocalized::string(QStringLiteral("Gantt Chart & Outline")).replace(QLatin1Char('&'), QStringLiteral("&&")), this);
    m_radioGantt = new QRadioButton(TQLocalized::string(QStringLiteral("Gantt Chart")), this);
    m_radioOutline = new QRadioButton(TQLocalized::string(QStringLiteral("Outline")), this);
    auto *group = new QButtonGroup(this);
    for (QRadioButton *button : {m_radioGanttOutline, m_radioGantt, m_radioOutline}) {
        group->addButton(button);
        layout->addWidget(button);
        // A switch toggles two buttons, one off and one on; only the one going on is acted upon,
        // so the type changes once.
        connect(button, &QRadioButton::toggled, this, [this, button](bool on) {
            if (on && !m_updatingFields)
                changePrintContentType(button);
        });
    }

    addScaleFields(layout);
}

// The type is read from the view and merely shown, without going through setPrintContentType().
// The limits come last because stepperMax() takes in the page counts that setContentScale() has
// just fetched. Without settings the scale starts at 1.0.
void PrintContentAccessoryController::setPrintDocument(VLDocument *document)
{
    m_printDocument = document;
    if (PrintView *view = m_printView) {
        m_printContentType = view->printContentType();
        showRadioButton();
    }
    const PrintSettings *settings = printSettings(document);
    setContentScale(settings ? settings->nsScalingFactor() : 1.0);
    stepperMax();
}

// Type 0 is the outline, 1 the chart and 2 both; another number leaves the buttons as they are.
// setChecked() emits toggled, and the flag keeps that from starting a second change of type.
void PrintContentAccessoryController::showRadioButton()
{
    m_updatingFields = true;
    QRadioButton *on = m_printContentType == 0 ? m_radioOutline
        : m_printContentType == 1             ? m_radioGantt
        : m_printContentType == 2             ? m_radioGanttOutline
                                              : nullptr;
    if (on)
        on->setChecked(true);
    m_updatingFields = false;
}

void PrintContentAccessoryController::changePrintContentType(QRadioButton *sender)
{
    if (sender == m_radioGantt)
        setPrintContentType(1);
    else if (sender == m_radioOutline)
        setPrintContentType(0);
    else if (sender == m_radioGanttOutline)
        setPrintContentType(2);
}

// The block hears of the type first, because the steps after it read the view's frame and page
// counts. Setting the unchanged scale again is what brings the new columns and rows into the
// fields.
void PrintContentAccessoryController::setPrintContentType(quint64 type)
{
    if (m_changeBlock)
        m_changeBlock(type);
    m_printContentType = type;
    showRadioButton();
    stepperMax();
    setContentScale(m_contentScale);
}

// The one place where the scale changes: settings, view, m_contentScale and fields are brought
// into line here, in that order. setPageCount() also ends up here when a page count asks for
// another scale.
void PrintContentAccessoryController::setContentScale(double scale)
{
    // A request without a value (0 pages of nothing) leaves the scale as it is.
    if (std::isnan(scale))
        scale = m_contentScale;
    scale = storeScale(scale, m_printView ? &m_printView->settingsEdits() : nullptr);
    if (m_printView)
        m_printView->printInfo().scalingFactor = scale;
    m_contentScale = scale;
    pagesStrings();
    if (m_printView) {
        // These pass the view's own counts, so setPageCount() finds no difference, sets no new
        // scale and the mutual calls end. They also replace a requested count with the one that
        // really came out.
        setContentWidth(double(m_printView->columns()));
        setContentHeight(double(m_printView->rows()));
    }
}

// The view works out its page range first, since setContentScale() reads its columns and rows
// afterwards. The scale itself stays as it was.
void PrintContentAccessoryController::paperChanged()
{
    if (m_printView)
        m_printView->knowsPageRange();
    stepperMax();
    setContentScale(m_contentScale);
}

void PrintContentAccessoryController::setContentWidth(double pages)
{
    setPageCount(pages, true);
}

void PrintContentAccessoryController::setContentHeight(double pages)
{
    setPageCount(pages, false);
}

// Finds the scale at which the content fills the wanted pages in one direction; the other
// direction follows from that scale. Without a view the number is only kept and shown.
void PrintContentAccessoryController::setPageCount(double pages, bool across)
{
    (across ? m_contentWidth : m_contentHeight) = pages;
    if (m_printView) {
        const double current = double(across ? m_printView->columns() : m_printView->rows());
        // Equal counts must not set a scale. Several scales give the same number of pages, and the
        // one the user chose would be lost.
        if (pages != current) {
            // For 2 pages of 500 and an extent of 2000 the exact fit is 500 / (2000 / 2) = 0.5.
            // Taking off 0.02 gives 0.48, so the content is 960 long and ends inside the second
            // page instead of spilling onto a third.
            const QSizeF printable = PrintOrganizer::printListSize(m_printView->printInfo());
            const QRectF content = m_printView->printFrame();
            const double paper = across ? printable.width() : printable.height();
            const double extent = across ? content.width() : content.height();
            // 0 pages of no content has no scale: NaN, which leaves the scale alone.
            setContentScale(paper / (extent / pages) - 0.02);
        }
    }
    pagesStrings();
}

void PrintContentAccessoryController::pagesStrings()
{
    m_updatingFields = true;
    m_scaleField->setValue(m_contentScale * 100.0);
    // The maximum has to rise before the value is set, or the spin box would cut the value down:
    // 55 pages under a maximum of 40 would show as 40. It is only raised here; stepperMax() can
    // lower it.
    m_widthField->setMaximum(std::max({m_widthField->maximum(), int(m_contentWidth), 1}));
    m_heightField->setMaximum(std::max({m_heightField->maximum(), int(m_contentHeight), 1}));
    m_widthField->setValue(int(m_contentWidth));
    m_heightField->setValue(int(m_contentHeight));
    // Fifteen digits keep a large total written out; the default of six would turn 1234567 into
    // 1.23457e+06.
    m_totalField->setText(QString::number(m_contentWidth * m_contentHeight, 'g', 15));
    // Lowered before the signal goes out, so a listener that sets one of these fields is not
    // ignored.
    m_updatingFields = false;
    emit pagesChanged();
}

// Fits the limits to the current content and paper. The current count is always allowed, since a
// maximum below it would change the field's value; the flag keeps any such change from setting a
// scale.
void PrintContentAccessoryController::stepperMax()
{
    if (!m_printView)
        return;
    const QSizeF printable = PrintOrganizer::printListSize(m_printView->printInfo());
    const QRectF content = m_printView->printFrame();
    m_updatingFields = true;
    m_widthField->setMaximum(std::max(pageLimit(content.width(), printable.width()), int(m_contentWidth)));
    m_heightField->setMaximum(std::max(pageLimit(content.height(), printable.height()), int(m_contentHeight)));
    m_updatingFields = false;
}

// ---- Header & Footer -------------------------------------------------------------------------------

PrintHeaderFooterAccessoryController::PrintHeaderFooterAccessoryController(QWidget *parent)
    : TQPrintAccessoryView(parent)
{
    const QString keys[] = {PrintSettingsHeader::kNoneIdentifier,         PrintSettingsHeader::kPrintTimeIdentifier,
                            PrintSettingsHeader::kProjectTitleIdentifier, PrintSettingsHeader::kPageNumberIdentifier,
                            PrintSettingsHeader::kLastEditTimeIdentifier, PrintSettingsHeader::kPathFileIdentifier,
                            PrintSettingsHeader::kPageCountIdentifier};
    const char *titles[] = {"None", "Print time", "Project title", "Page number", "Last edit time", "Path file",
                            "Page count"};
    // Keys and titles are paired by position, and the same position is the index in each pop-up.
    // Entry 0 has to stay "None", because changedPopUpButton() stores an empty list for it.
    for (int i = 0; i < 7; ++i)
        m_arrayLabel.append({TQLocalized::string(QString::fromLatin1(titles[i])), keys[i]});

    auto *layout = new QVBoxLayout(this);
    const char *bands[] = {"Header", "Footer"};
    for (int band = 0; band < 2; ++band) {
        auto *box = new QGroupBox(TQLocalized::string(QString::fromLatin1(bands[band])), this);
        auto *grid = new QGridLayout(box);
        for (int column = 0; column < 3; ++column) {
            auto *popUp = new QComboBox(box);
            for (const Choice &choice : std::as_const(m_arrayLabel))
                popUp->addItem(choice.title);
            // Zones run left, centre, right through the header as 0 to 2 and through the footer as
            // 3 to 5, so the footer's centre is 1 * 3 + 1 = 4. band() and zoneList() take the
            // number apart again.
            const auto zone = Zone(band * 3 + column);
            m_popUps[size_t(zone)] = popUp;
            grid->addWidget(popUp, 0, column);
            // activated comes only from the user's choice, not from setCurrentIndex(), so
            // showZones() can fill the pop-ups without writing anything back.
            connect(popUp, &QComboBox::activated, this, [this, zone] { changedPopUpButton(zone); });
        }
        layout->addWidget(box);
    }
    layout->addStretch(1);
}

void PrintHeaderFooterAccessoryController::setPrintDocument(VLDocument *document, printpanes::SettingsEdits *edits)
{
    m_printDocument = document;
    m_edits = edits;
    showZones();
}

// Only the first item of a zone is looked at. An empty list, an item of another type or an unknown
// key shows as "None", but the stored list stays as it is until the user picks something.
int PrintHeaderFooterAccessoryController::selectDefaultValue(const QList<PrintHeaderItem> &list) const
{
    if (list.isEmpty() || list.first().value(QStringLiteral("type")).toString() != QLatin1String("tags"))
        return 0;
    const QString key = list.first().value(QStringLiteral("contents")).toString();
    for (qsizetype i = 0; i < m_arrayLabel.size(); ++i) {
        if (m_arrayLabel.at(i).key == key)
            return int(i);
    }
    return 0;
}

namespace {

// Gives the header for zones 0 to 2 and the footer for 3 to 5, or null without settings. The
// settings keep ownership.
PrintSettingsHeader *band(PrintSettings *settings, int zone)
{
    if (!settings)
        return nullptr;
    return zone < 3 ? settings->header().get() : settings->footer().get();
}

const QList<PrintHeaderItem> &zoneList(const PrintSettingsHeader &header, int zone)
{
    switch (zone % 3) {
    case 0:
        return header.lefts();
    case 1:
        return header.centers();
    default:
        return header.rights();
    }
}

// Has to split the zones exactly as zoneList() does, or a choice would be stored in one place and
// shown from another.
void setZoneList(PrintSettingsHeader &header, int zone, const QList<PrintHeaderItem> &list)
{
    switch (zone % 3) {
    case 0:
        header.setLefts(list);
        break;
    case 1:
        header.setCenters(list);
        break;
    default:
        header.setRights(list);
        break;
    }
}

} // namespace

void PrintHeaderFooterAccessoryController::showZones()
{
    PrintSettings *settings = printSettings(m_printDocument);
    for (int zone = 0; zone < 6; ++zone) {
        const PrintSettingsHeader *header = band(settings, zone);
        m_popUps[size_t(zone)]->setCurrentIndex(header ? selectDefaultValue(zoneList(*header, zone)) : 0);
    }
}

// Stores the choice as a list of one tag, or as an empty list for "None". A pop-up with no current
// entry reports -1, which counts as "None" too.
void PrintHeaderFooterAccessoryController::changedPopUpButton(Zone zone)
{
    const int index = std::max(0, m_popUps[size_t(zone)]->currentIndex());
    QList<PrintHeaderItem> list;
    if (index != 0)
        list.append(PrintSettingsHeader::tagItem(m_arrayLabel.at(index).key));
    if (PrintSettingsHeader *copy = band(printSettings(m_printDocument), zone))
        setZoneList(*copy, zone, list);
    m_containers[size_t(zone)] = list;
    // Without edits the document is null and so is onScreen, which is why m_edits needs no check
    // of its own inside. Picking the same entry again changes nothing on screen.
    if (PrintSettingsHeader *onScreen = band(printSettings(m_edits ? m_edits->document() : nullptr), zone);
        onScreen && zoneList(*onScreen, zone) != list) {
        setZoneList(*onScreen, zone, list);
        m_edits->follow();
    }
}

// Keeps at most one tag selected by clearing the previous one. Selecting the same tag twice leaves
// it selected, and a null tag just clears the last.
void PrintHeaderFooterAccessoryController::didSelectTagView(TQPrintHeaderTagView *tagView)
{
    if (m_lastSelectedTag && m_lastSelectedTag != tagView)
        m_lastSelectedTag->setIsSelected(false);
    m_lastSelectedTag = tagView;
}

// ---- Page Margins ----------------------------------------------------------------------------------

MarginSpinBox::MarginSpinBox(QWidget *parent) : QDoubleSpinBox(parent)
{
    // The value is in metres, and the spin box rounds it to its decimals. With the default of two,
    // a margin of 0.0191 m would become 0.02 m.
    setDecimals(6);
    setKeyboardTracking(false);
    // "1.91 cm", not "1.905 cm": a hundredth of the unit is finer than a printer keeps to.
    m_formatter.setMaximumFractionDigits(2);
    // A quarter inch, or half a centimetre.
    setSingleStep(m_formatter.isMetric() ? 0.005 : 0.006349999999980597);
}

QString MarginSpinBox::textFromValue(double value) const
{
    // Every margin in one unit, whether under a centimetre or over: never "5 mm" beside "1.5 cm".
    return m_formatter.stringFromMeters(value, m_formatter.isMetric() ? VLLengthFormatter::Unit::Centimetre
                                                                       : VLLengthFormatter::Unit::Inch);
}

// The counterpart of textFromValue(): the text is in centimetres or inches while the value stays
// in metres, so "1.91 cm" becomes 0.0191.
double MarginSpinBox::valueFromText(const QString &text) const
{
    return m_formatter.metersFromString(text);
}

QValidator::State MarginSpinBox::validate(QString &, int &) const
{
    // Any text reads as a length.
    return QValidator::Acceptable;
}

PageMarginsAccessoryController::PageMarginsAccessoryController(PrintInfo *printInfo, QWidget *parent)
    : QWidget(parent), m_printInfo(printInfo)
{
    auto *form = new QFormLayout(this);
    const char *captions[] = {"Top", "Bottom", "Left", "Right"};
    // The index serves as caption position, field position and Side at once, so the captions have
    // to keep the order of the enum. The first two sides are limited by the paper's height, the
    // others by its width.
    for (int side = 0; side < 4; ++side) {
        auto *field = new MarginSpinBox(this);
        field->setMinimum(0.0);
        field->setMaximum(side < 2 ? verticalLimit() : horizontalLimit());
        m_fields[size_t(side)] = field;
        form->addRow(TQLocalized::string(QString::fromLatin1(captions[side])), field);
        // A refused margin is not stored, so showMargin() puts the last accepted one back in the
        // field.
        connect(field, &QDoubleSpinBox::valueChanged, this, [this, side](double metres) {
            if (!setMargin(Side(side), metres))
                showMargin(Side(side));
        });
    }
}

double PageMarginsAccessoryController::verticalLimit() const
{
    return m_printInfo ? m_printInfo->paperSize().height() / kPointsPerMetre : 0.0;
}

double PageMarginsAccessoryController::horizontalLimit() const
{
    return m_printInfo ? m_printInfo->paperSize().width() / kPointsPerMetre : 0.0;
}

double PageMarginsAccessoryController::stored(Side side) const
{
    return marginOf(printSettings(m_printDocument), side);
}

double PageMarginsAccessoryController::marginOf(const PrintSettings *settings, Side side)
{
    if (!settings)
        return 0.0;
    switch (side) {
    case kTop:
        return settings->nsTopMargin();
    case kBottom:
        return settings->nsBottomMargin();
    case kLeft:
        return settings->nsLeftMargin();
    case kRight:
        return settings->nsRightMargin();
    }
    return 0.0;
}

// Takes points and expects settings that are not null; its callers check that first.
void PageMarginsAccessoryController::store(PrintSettings *settings, Side side, double points) const
{
    switch (side) {
    case kTop:
        settings->setNsTopMargin(points);
        break;
    case kBottom:
        settings->setNsBottomMargin(points);
        break;
    case kLeft:
        settings->setNsLeftMargin(points);
        break;
    case kRight:
        settings->setNsRightMargin(points);
        break;
    }
}

void PageMarginsAccessoryController::setPrintDocument(VLDocument *document, printpanes::SettingsEdits *edits)
{
    m_printDocument = document;
    m_edits = edits;
    // The opening margins are noted before the loop below overwrites the copy, and come from the
    // on-screen settings where there are any. write() compares against them later.
    const PrintSettings *onScreen = printSettings(edits ? edits->document() : nullptr);
    for (Side side : {kTop, kBottom, kLeft, kRight})
        m_openedMargins[size_t(side)] = onScreen ? marginOf(onScreen, side) : stored(side);
    // The set-up holds the margins as they can be used; the copy takes them too.
    for (Side side : {kLeft, kRight, kTop, kBottom}) {
        double points = stored(side);
        if (m_printInfo) {
            points = side == kTop ? m_printInfo->topMargin
                : side == kBottom ? m_printInfo->bottomMargin
                : side == kLeft   ? m_printInfo->leftMargin
                                  : m_printInfo->rightMargin;
        }
        m_margins[size_t(side)] = points / kPointsPerMetre;
        if (PrintSettings *copy = printSettings(document))
            store(copy, side, points);
        showMargin(side);
    }
}

// Answers false, with nothing written, for a negative or non-finite margin or one that leaves no
// room to print. Without a print set-up only the first two are tested.
bool PageMarginsAccessoryController::setMargin(Side side, double metres)
{
    if (!std::isfinite(metres) || metres < 0.0)
        return false;
    const double points = metres * kPointsPerMetre;
    // The opposite margin and the paper's extent in this direction must leave room to print.
    if (m_printInfo) {
        const bool vertical = side == kTop || side == kBottom;
        const double opposite = side == kTop ? m_printInfo->bottomMargin
            : side == kBottom                ? m_printInfo->topMargin
            : side == kLeft                  ? m_printInfo->rightMargin
                                             : m_printInfo->leftMargin;
        const QSizeF paper = m_printInfo->paperSize();
        if (!PrintInfo::marginsLeaveRoom(points, opposite, vertical ? paper.height() : paper.width()))
            return false;
    }
    write(side, metres);
    return true;
}

// All four are checked together before any is written. On paper 800 high, going from top 100 and
// bottom 600 to top 600 and bottom 100 is fine as a whole, but one side at a time would pass
// through 1200.
bool PageMarginsAccessoryController::setMargins(const QMarginsF &points)
{
    if (m_printInfo) {
        const QSizeF paper = m_printInfo->paperSize();
        if (!PrintInfo::marginsLeaveRoom(points.top(), points.bottom(), paper.height())
            || !PrintInfo::marginsLeaveRoom(points.left(), points.right(), paper.width()))
            return false;
    }
    const std::pair<Side, double> sides[] = {
        {kTop, points.top()}, {kBottom, points.bottom()}, {kLeft, points.left()}, {kRight, points.right()}};
    // write() emits marginsChanged for each side, so a listener can see new margins beside old
    // ones until the loop is through.
    for (const auto &[side, value] : sides) {
        write(side, value / kPointsPerMetre);
        showMargin(side);
    }
    return true;
}

void PageMarginsAccessoryController::write(Side side, double metres)
{
    double points = metres * kPointsPerMetre;
    // The fields hold their margins rounded: one stepped back to where it began is the margin it
    // began as, to the last digit.
    constexpr double kSamePoints = 0.01;
    // Six decimals of a metre are off by at most half a millionth, about 0.0014 points, well under
    // this limit. A single step of the field is many points, so a real change is not mistaken for
    // a return.
    if (std::abs(points - m_openedMargins[size_t(side)]) < kSamePoints) {
        points = m_openedMargins[size_t(side)];
        metres = points / kPointsPerMetre;
    }
    if (PrintSettings *copy = printSettings(m_printDocument)) {
        store(copy, side, points);
        if (PrintSettings *onScreen = printSettings(m_edits ? m_edits->document() : nullptr)) {
            store(onScreen, side, points);
            m_edits->follow();
        }
    }
    if (m_printInfo) {
        double &margin = side == kTop ? m_printInfo->topMargin
            : side == kBottom          ? m_printInfo->bottomMargin
            : side == kLeft            ? m_printInfo->leftMargin
                                       : m_printInfo->rightMargin;
        margin = points;
    }
    // Kept in metres for the fields, while settings and set-up hold points. The signal comes last,
    // when all of them agree on this side.
    m_margins[size_t(side)] = metres;
    emit marginsChanged();
}

// The blocker keeps setValue() from reaching setMargin() through valueChanged, which would write
// the field's rounded value over the exact margin.
void PageMarginsAccessoryController::showMargin(Side side)
{
    MarginSpinBox *field = m_fields[size_t(side)];
    const QSignalBlocker quiet(field);
    field->setValue(m_margins[size_t(side)]);
}

// The pane has no parent yet, so the caller has to give it one or delete it.
PrintHeaderFooterAccessoryController *PrintHeaderFooterAccessoryController::makeForPrint(VLDocument *document,
                                                                                        printpanes::SettingsEdits *edits)
{
    auto *pane = new PrintHeaderFooterAccessoryController();
    pane->setPrintDocument(document, edits);
    // The title reads as written; whoever makes it a tab text escapes its "&" there.
    pane->setWindowTitle(TQLocalized::string(QStringLiteral("Header & Footer")));
    return pane;
}

// The set-up is kept by pointer and written to with each accepted margin, so it has to outlive the
// pane. It goes to the constructor because the field limits need the paper size before
// setPrintDocument() fills in the values.
PageMarginsAccessoryController *PageMarginsAccessoryController::makeForPrint(PrintInfo *printInfo,
                                                                            VLDocument *document,
                                                                            printpanes::SettingsEdits *edits)
{
    auto *pane = new PageMarginsAccessoryController(printInfo);
    pane->setPrintDocument(document, edits);
    pane->setWindowTitle(TQLocalized::string(QStringLiteral("Page Margins")));
    return pane;
}
