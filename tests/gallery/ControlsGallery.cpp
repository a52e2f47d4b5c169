/*
 * Lays out the application's own widgets on four sheets and takes a picture of each. Small helpers
 * create, size and disable widgets, and the sheet functions arrange them in labelled form rows.
 * Sample values are fixed, including dates, the locales of the lengths and the seed of the colour
 * grid, so that a picture changes only when the drawing does. The sheet owns what is placed on it
 * through Qt's parent links, models included; the colour wells' delegate is a static object.
 */
#include "Gallery.h"

#include <QFormLayout>
#include <QGridLayout>
#include <QHeaderView>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include "platform/DateLib.h"
#include "testsupport/ZoneAndLocale.h"
#include "appearance/AppColors.h"
#include "ui/controls/AppImages.h"
#include "ui/controls/ButtonCells.h"
#include "ui/controls/ButtonMenu.h"
#include "ui/controls/ColorWell.h"
#include "ui/controls/ComboBoxes.h"
#include "ui/controls/DatePicker.h"
#include "ui/controls/FlippedView.h"
#include "ui/controls/ExpandedView.h"
#include "ui/controls/HyperlinkTextField.h"
#include "ui/controls/LengthFormatter.h"
#include "ui/controls/MultiSelectSegmentView.h"
#include "ui/controls/SegmentView.h"
#include "ui/controls/PopUpButtonCells.h"
#include "ui/controls/PushButtonCells.h"
#include "ui/controls/RowViews.h"
#include "ui/controls/TextFields.h"

namespace {

// Puts the widgets side by side in a plain box, which becomes their parent through the layout. The
// closing stretch keeps them at their own widths on the left.
QWidget *row(std::initializer_list<QWidget *> widgets)
{
    auto *box = new QWidget;
    auto *layout = new QHBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    for (QWidget *widget : widgets)
        layout->addWidget(widget);
    layout->addStretch();
    return box;
}

// Returns the widget with its own type, so a call can be nested in row() or its result configured
// further.
template <typename W>
W *fixed(W *widget, int width, int height)
{
    widget->setFixedSize(width, height);
    return widget;
}

// Returns a plain QWidget pointer, so it goes outermost, after the calls that need the concrete
// type.
QWidget *disabled(QWidget *widget)
{
    widget->setEnabled(false);
    return widget;
}

// A small table that shows one row delegate. The model is borrowed, and several tables can share
// it.
QTableView *rowTable(RowViewDelegate *delegate, QStandardItemModel *model)
{
    auto *table = new QTableView;
    table->setModel(model);
    RowViewDelegate::install(table, delegate);
    table->setShowGrid(false);
    table->horizontalHeader()->hide();
    table->verticalHeader()->hide();
    table->horizontalHeader()->setStretchLastSection(true);
    table->verticalHeader()->setDefaultSectionSize(20);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    // Needs the model in place. Of three rows the middle one is selected, so that the selected
    // look is seen between two plain rows.
    table->selectRow(1);
    // Three rows of 20 pixels take up 60; the rest is room for the frame.
    table->setFixedSize(150, 66);
    return table;
}

// The first half of the kit: every control of the first controls issue, enabled and disabled.
QWidget *controlsSheetOne()
{
    auto *sheet = new FlippedView;
    // Fills the sheet with its palette's background.
    sheet->setAutoFillBackground(true);
    auto *form = new QFormLayout(sheet);
    form->setContentsMargins(16, 16, 16, 16);
    form->setVerticalSpacing(10);
    form->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);

    // Makes a new box on each call, because a widget can sit in only one place and the row needs
    // an enabled and a disabled one.
    auto makeCombo = [] {
        auto *box = new LMComboBox;
        box->addItems({QStringLiteral("Euro"), QStringLiteral("US Dollar")});
        return fixed(box, 140, 22);
    };
    form->addRow(QStringLiteral("Combo boxes"), row({makeCombo(), disabled(makeCombo())}));

    auto *toggle = new ButtonCell(QStringLiteral("Selected"));
    // Qt ignores setChecked() on a button that isn't checkable, so this comes first.
    toggle->setCheckable(true);
    toggle->setChecked(true);
    auto *withImage = new AlignmentImageButtonCell(QStringLiteral("Contacts"));
    withImage->setIcon(QIcon(AppImages::image(QStringLiteral("Icon - Search"))));
    withImage->setIconSize(QSize(12, 12));
    form->addRow(QStringLiteral("Push buttons"),
                 row({fixed(new ButtonCell(QStringLiteral("Apply")), 80, 24), fixed(toggle, 80, 24),
                      fixed(new ButtonCell2(QStringLiteral("Today")), 80, 24), fixed(withImage, 110, 24),
                      disabled(fixed(new ButtonCell(QStringLiteral("Off")), 60, 24))}));

    auto *menuButton = new ButtonMenu(QStringLiteral("Add"));
    auto *menuOff = new ButtonMenu(QStringLiteral("Add"));
    menuOff->setEnabled(false);
    auto *service = new ServiceButton(QStringLiteral("Service"));
    form->addRow(QStringLiteral("Menu and service"),
                 row({fixed(menuButton, 60, 24), fixed(menuOff, 60, 24), fixed(service, 80, 24),
                      disabled(fixed(new ServiceButton(QStringLiteral("Off")), 60, 24))}));

    auto *checked = new CheckButtonCell(QStringLiteral("Checked"));
    checked->setChecked(true);
    auto *radioOn = new RadioButtonCell(QStringLiteral("Radio on"));
    radioOn->setChecked(true);
    // Checked here and disabled when the row is built, so the picture shows the mark in its
    // disabled state.
    auto *checkOff = new CustomCheckButtonCell(QStringLiteral("Disabled"));
    checkOff->setChecked(true);
    auto *right = new ChButtonCell(QStringLiteral("Working day"));
    right->setChecked(true);
    form->addRow(QStringLiteral("Check and radio"),
                 row({checked, new CheckButtonCell(QStringLiteral("Unchecked")), radioOn,
                      new RadioButtonCell(QStringLiteral("Radio off")), disabled(checkOff),
                      fixed(right, 120, 20)}));

    // The cell kind is fixed at construction. Each kind is shown enabled and disabled.
    auto makePopUp = [](PopUpButton::CellKind kind) {
        auto *button = new PopUpButton(kind);
        button->addItems({QStringLiteral("Hours"), QStringLiteral("Days")});
        return fixed(button, 120, 24);
    };
    form->addRow(QStringLiteral("Pop-up buttons"),
                 row({makePopUp(PopUpButton::CellKind::Arrows), disabled(makePopUp(PopUpButton::CellKind::Arrows)),
                      makePopUp(PopUpButton::CellKind::Plain), disabled(makePopUp(PopUpButton::CellKind::Plain))}));

    auto makeField = [](const QString &text) {
        auto *field = new ValidationTextField;
        field->setStringValue(text);
        return fixed(field, 120, 22);
    };
    // Built with an explicit cell, unlike the fields from makeField(), which use the default one.
    auto *readOnly = new ValidationTextField(std::make_unique<TextFieldCell>(), nullptr);
    readOnly->setStringValue(QStringLiteral("Read only"));
    readOnly->setReadOnly(true);
    auto *centred = new VLTextField;
    centred->setStringValue(QStringLiteral("Task title"));
    form->addRow(QStringLiteral("Text fields"),
                 row({makeField(QStringLiteral("3 days")), disabled(makeField(QStringLiteral("Disabled"))),
                      fixed(readOnly, 120, 22), fixed(centred, 120, 22)}));
    form->addRow(QStringLiteral("Search field"), row({fixed(new ContactSearchField, 200, 22)}));

    auto *link = new HyperlinkTextField;
    link->setHtml(QStringLiteral("Read the <a href=\"https://velmora.example/help\">planning guide</a> first."));
    form->addRow(QStringLiteral("Link"), row({fixed(link, 260, 20)}));

    // A Qt view doesn't own its model, so the sheet is made the parent and frees it. The three
    // tables share the model, yet each keeps its own selection.
    auto *model = new QStandardItemModel(3, 1, sheet);
    for (int r = 0; r < 3; ++r)
        model->setItem(r, 0, new QStandardItem(QStringLiteral("Row %1").arg(r + 1)));
    form->addRow(QStringLiteral("Row views"),
                 row({rowTable(new CleanRowView, model), rowTable(new ClearTableRowView, model),
                      rowTable(new TemplateRowView, model)}));
    return sheet;
}

// The text-field cells and the search field close up: text clear of the border, the placeholder
// readable on the fill.
QWidget *textFieldSheet()
{
    auto *sheet = new FlippedView;
    sheet->setAutoFillBackground(true);
    auto *form = new QFormLayout(sheet);
    form->setContentsMargins(16, 16, 16, 16);
    form->setVerticalSpacing(10);
    form->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The field takes over the cell. The concrete type is returned, so callers can still set it
    // read-only or drop its background.
    auto field = [](std::unique_ptr<TextFieldCellBase> cell, const QString &text) {
        auto *made = new ValidationTextField(std::move(cell), nullptr);
        made->setStringValue(text);
        return fixed(made, 150, 22);
    };
    form->addRow(QStringLiteral("Box cell"),
                 row({field(std::make_unique<TQTextFieldCell>(), QStringLiteral("Wall framing")),
                      disabled(field(std::make_unique<TQTextFieldCell>(), QStringLiteral("Disabled")))}));
    auto *readOnly = field(std::make_unique<TextFieldCell>(), QStringLiteral("Read only"));
    readOnly->setReadOnly(true);
    auto *noBox = field(std::make_unique<TextFieldCell>(), QStringLiteral("No background"));
    // Shows the same cell without its fill, beside the filled and the read-only one.
    noBox->setDrawsBackground(false);
    form->addRow(QStringLiteral("Plain cell"),
                 row({field(std::make_unique<TextFieldCell>(), QStringLiteral("12,5 h")), readOnly, noBox}));
    auto *centred = new VLTextField;
    centred->setStringValue(QStringLiteral("Task title"));
    form->addRow(QStringLiteral("Centred cell"), row({fixed(centred, 150, 22)}));
    // Stands beside an empty field, so that the placeholder and typed text can be compared.
    auto *typed = new ContactSearchField;
    typed->setText(QStringLiteral("Anna"));
    form->addRow(QStringLiteral("Search field"), row({fixed(new ContactSearchField, 200, 22), fixed(typed, 200, 22)}));
    return sheet;
}

// The moment shared by the date controls, 27 March 2026 at 09:30. It is fixed so that the pictures
// don't depend on the day they are taken.
Date galleryDate()
{
    DateComponents c;
    c.year = 2026;
    c.month = 3;
    c.day = 27;
    c.hour = 9;
    c.minute = 30;
    return DateLib::dateFromComponents(c);
}

// The date fields and the calendar of their popover.
QWidget *datePickerSheet()
{
    auto *sheet = new FlippedView;
    sheet->setAutoFillBackground(true);
    auto *form = new QFormLayout(sheet);
    form->setContentsMargins(16, 16, 16, 16);
    form->setVerticalSpacing(10);
    // The elements are bit flags and are set before the date.
    auto makeField = [](unsigned elements) {
        auto *field = new TFDatePicker;
        field->setDatePickerElements(elements);
        field->setDateValue(galleryDate());
        return fixed(field, 170, 22);
    };
    // Combines both flags for a field that shows date and time together.
    const unsigned dateAndTime = YearMonthDayDatePickerElementFlag | HourMinuteDatePickerElementFlag;
    form->addRow(QStringLiteral("Date fields"),
                 row({makeField(YearMonthDayDatePickerElementFlag), makeField(dateAndTime),
                      disabled(makeField(YearMonthDayDatePickerElementFlag))}));
    // The time of day on each locale's own clock: 12 hours with AM and PM, or 24.
    auto inLocale = [&makeField, dateAndTime](const char *name) {
        // Lives until the lambda returns, so the field is created and given its date while this
        // locale is in force.
        const testsupport::ZoneAndLocale locale{QLocale(QString::fromLatin1(name))};
        return makeField(dateAndTime);
    };
    form->addRow(QStringLiteral("en_US, de_DE"), row({inLocale("en_US"), inLocale("de_DE")}));
    // The date defaults to the shared one; only the long-month pickers pass their own.
    auto makePicker = [](unsigned elements, Date date = galleryDate()) {
        auto *picker = new GraphicalDatePicker;
        picker->setDatePickerElements(elements);
        picker->setDateValue(date);
        return picker;
    };
    form->addRow(QStringLiteral("Calendar"), row({makePicker(dateAndTime), makePicker(YearMonthDayDatePickerElementFlag),
                                                  makePicker(HourMinuteDatePickerElementFlag)}));
    // The longest month names of the header.
    DateComponents september = DateLib::components(galleryDate());
    // Only the month changes; day and time stay at the 27th, 09:30.
    september.month = 9;
    // The weekday read from the March date is a Friday, but 27 September 2026 is a Sunday. It is
    // cleared so that the components don't contradict each other.
    september.weekday = DateComponents::kUndefined;
    september.nanosecond = DateComponents::kUndefined;
    // Copied after the clearing, so December carries no stale weekday either.
    DateComponents december = september;
    december.month = 12;
    form->addRow(QStringLiteral("Long months"),
                 row({makePicker(dateAndTime, DateLib::dateFromComponents(september)),
                      makePicker(YearMonthDayDatePickerElementFlag, DateLib::dateFromComponents(december))}));
    return sheet;
}

// Offers the first eight default task colours with their border colours. Both lookups use value(),
// which gives a default colour for a row past the end of the list.
class GalleryColours : public DFColorWellDelegate
{
public:
    int numberOfRowsInColorWell(DFColorWell *) override { return 8; }
    VLColor colorWell(DFColorWell *, int row) override { return AppColors::defaultTaskColors().value(row); }
    VLColor colorBorderWell(DFColorWell *, int row) override { return AppColors::defaultTaskBorderColors().value(row); }
};

// The wells are handed a bare pointer to the delegate. A static object outlives each sheet that
// uses it.
GalleryColours &galleryColours()
{
    static GalleryColours colours;
    return colours;
}

// Builds a segment view with 90 pixels per title, so three titles make it 270 wide. The items go
// in before the index that refers to them. The type defaults to 0; the emphasised sample passes 1.
TQSegmentView *segments(const QStringList &titles, int selected, int type = 0)
{
    auto *view = new TQSegmentView;
    view->setFixedSize(90 * int(titles.size()), 24);
    view->resize(view->minimumSize());
    QList<TQSegmentViewItem> items;
    for (const QString &title : titles)
        items.append(TQSegmentViewItem(title));
    view->setItems(items);
    view->setSelectedIndex(selected);
    view->setSegmentType(type);
    return view;
}

// The second half of the kit: sections, the extended table, segment views, lengths and the colour well.
QWidget *controlsSheetTwo()
{
    auto *sheet = new FlippedView;
    sheet->setAutoFillBackground(true);
    auto *grid = new QGridLayout(sheet);
    grid->setContentsMargins(16, 16, 16, 16);
    grid->setHorizontalSpacing(24);

    auto *column = new QWidget;
    auto *form = new QFormLayout(column);
    form->setContentsMargins(0, 0, 0, 0);
    form->setVerticalSpacing(10);
    form->addRow(QStringLiteral("Segments"), segments({QStringLiteral("Task"), QStringLiteral("Milestone"), QStringLiteral("Group")}, 1));
    form->addRow(QStringLiteral("Emphasised"), segments({QStringLiteral("Short"), QStringLiteral("Full")}, 0, 1));
    // Kept in a variable because the helper returns an enabled view.
    auto *off = segments({QStringLiteral("Staff"), QStringLiteral("Material")}, 0);
    off->setEnabled(false);
    form->addRow(QStringLiteral("Disabled"), off);
    auto *units = new TQMultiSelectSegmentView;
    units->setFixedSize(240, 24);
    units->resize(240, 24);
    units->setItems({QStringLiteral("m"), QStringLiteral("h"), QStringLiteral("d"), QStringLiteral("w"),
                     QStringLiteral("mo"), QStringLiteral("y")});
    // Two segments stay selected together, "h" and "d", which the single-choice views above can't
    // show.
    units->selectSegment(1);
    units->selectSegment(2);
    form->addRow(QStringLiteral("Units"), units);

    auto *well = new DFColorWell;
    well->setFixedSize(44, 22);
    // The delegate is static, so its address stays good for as long as the well exists.
    well->setDelegate(&galleryColours());
    // The third default colour, which is also one of the eight the delegate offers.
    well->setColor(AppColors::defaultTaskColors().value(2));
    auto *wellOff = new DFColorWell;
    wellOff->setFixedSize(44, 22);
    wellOff->setEnabled(false);
    auto *colourGrid = new DFColorGridView;
    colourGrid->setColorWell(well);
    // The bars' lengths are drawn anew at each showing: one sequence keeps the picture the same.
    colourGrid->seedSampleLengths(3);
    // The size is taken last, once the grid has its well.
    colourGrid->setFixedSize(colourGrid->sizeHint());
    form->addRow(QStringLiteral("Colour well"), row({well, wellOff}));
    form->addRow(QStringLiteral("Colour grid"), row({colourGrid}));

    // Both locales are given outright, so the machine's own settings don't affect the text. The
    // samples are 2.5 centimetres, exactly one inch, and zero.
    const VLLengthFormatter metric(QLocale(QLocale::German, QLocale::Germany));
    const VLLengthFormatter imperial(QLocale(QLocale::English, QLocale::UnitedStates));
    auto *lengths = new QLabel(QStringLiteral("%1   %2   %3").arg(metric.stringFromMeters(0.025), imperial.stringFromMeters(0.0254),
                                                                 metric.stringFromMeters(0)));
    form->addRow(QStringLiteral("Lengths"), lengths);
    grid->addWidget(column, 0, 0, Qt::AlignTop);

    auto *sections = new QWidget;
    auto *stack = new QVBoxLayout(sections);
    stack->setContentsMargins(0, 0, 0, 0);
    auto *shownSection = new ExpandedView(QStringLiteral("Task Info"));
    shownSection->setContentView(new QLabel(QStringLiteral("Title, dates and notes")));
    auto *collapsed = new ExpandedView(QStringLiteral("Scheduling"));
    collapsed->setContentView(new QLabel(QStringLiteral("Hidden")));
    // Folds the section by way of its header, after the content is in place, so the picture has
    // one open and one folded section.
    collapsed->viewHeaderClick();
    stack->addWidget(shownSection);
    stack->addWidget(collapsed);
    // The sheet is the parent here too, since the table doesn't own its model.
    auto *model = new QStandardItemModel(3, 2, sheet);
    const char *names[] = {"Anna", "Ben", "Carla"};
    for (int r = 0; r < 3; ++r) {
        model->setItem(r, 0, new QStandardItem(QString::fromLatin1(names[r])));
        // Gives 100, 75 and 50 per cent. The last percent sign has no digit after it, so arg()
        // leaves it as text.
        model->setItem(r, 1, new QStandardItem(QStringLiteral("%1 %").arg(100 - r * 25)));
    }
    auto *table = new TableViewExtended;
    table->setModel(model);
    // Selects Ben, the middle row, once the model is set.
    table->selectRow(1);
    table->setFixedSize(240, 100);
    stack->addWidget(table);
    stack->addStretch();
    grid->addWidget(sections, 0, 1, Qt::AlignTop);
    return sheet;
}

} // namespace

TEST(ControlsGallery, SheetTwo)
{
    // The sheet is built inside the lambda, so it is created only when the gallery calls for it.
    gallery::shoot(QStringLiteral("controls-2"), [] { return controlsSheetTwo(); }, QSize(760, 440));
}

TEST(ControlsGallery, DatePicker)
{
    gallery::shoot(QStringLiteral("controls-date-picker"), [] { return datePickerSheet(); }, QSize(760, 300));
}

TEST(ControlsGallery, TextFields)
{
    gallery::shoot(QStringLiteral("controls-text-fields"), [] { return textFieldSheet(); }, QSize(560, 200));
}

TEST(ControlsGallery, SheetOne)
{
    gallery::shoot(QStringLiteral("controls-1"), [] { return controlsSheetOne(); }, QSize(760, 440));
}
