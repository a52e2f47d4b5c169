/*
 * Asks for a name and stores the project's present data under it as a baseline. The constructor
 * fills the field through setCustomName, and OK sends the typed text through the same customName,
 * so the proposal and the stored name follow one rule. After a successful save PBaselineChange is
 * posted with the stored name. Both buttons end in done, which also deletes a sheet made by
 * openSheet.
 */
#include "inspectors/BaselineSheet.h"

#include "document/PackageRecords.h"
#include "document/VLDocument.h"
#include "document/WorkWithFileSystem.h"
#include "model/Project.h"
#include "platform/DateLib.h"
#include "platform/Localized.h"
#include "platform/NotificationCenter.h"
#include "appearance/AppColors.h"
#include "appearance/AppFonts.h"
#include "ui/WindowServices.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

NewBaselineWindowController::NewBaselineWindowController(VLDocument *document, QWidget *parent)
    : QDialog(parent), m_document(document)
{
    setObjectName(QStringLiteral("NewBaselineWindowController"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 18, 20, 16);
    layout->setSpacing(10);
    m_labelTitle = new QLabel(this);
    QFont heading = AppFonts::SFProTextRegular14();
    heading.setBold(true);
    m_labelTitle->setFont(heading);
    m_labelDescription = new QLabel(this);
    m_labelDescription->setWordWrap(true);
    m_labelDescription->setFont(AppFonts::SFProTextLight13());
    layout->addWidget(m_labelTitle);
    layout->addWidget(m_labelDescription);
    auto *nameRow = new QHBoxLayout;
    m_labelBaselineName = new QLabel(this);
    m_labelBaselineName->setFont(AppFonts::SFProTextLight13());
    m_textFieldBaselineName = new ValidationTextField(this);
    m_textFieldBaselineName->setMinimumWidth(240);
    nameRow->addWidget(m_labelBaselineName);
    nameRow->addWidget(m_textFieldBaselineName, 1);
    layout->addLayout(nameRow);
    m_labelProblem = new QLabel(this);
    m_labelProblem->setWordWrap(true);
    QPalette warning = m_labelProblem->palette();
    warning.setColor(QPalette::WindowText, QColor(0xc0, 0x1c, 0x1c));
    m_labelProblem->setPalette(warning);
    // Stays hidden until OK refuses a name, and is hidden again by the user's next edit of the
    // field.
    m_labelProblem->hide();
    layout->addWidget(m_labelProblem);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    m_buttonCancel = new QPushButton(this);
    m_buttonOK = new QPushButton(this);
    m_buttonOK->setDefault(true);
    buttons->addWidget(m_buttonCancel);
    buttons->addWidget(m_buttonOK);
    layout->addLayout(buttons);
    connect(m_buttonOK, &QPushButton::clicked, this, &NewBaselineWindowController::actionButtonOK);
    connect(m_buttonCancel, &QPushButton::clicked, this, &NewBaselineWindowController::actionButtonCancel);
    connect(m_textFieldBaselineName, &QLineEdit::textEdited, m_labelProblem, &QLabel::hide);

    m_textFieldBaselineName->setVtfDelegate(this);
    setTitles();
    setCustomName();
}

// The field is a child widget and is destroyed only in the QWidget base destructor, after the
// delegate part of this object has gone. Clearing the pointer first keeps the field from holding a
// dangling delegate.
NewBaselineWindowController::~NewBaselineWindowController()
{
    m_textFieldBaselineName->setVtfDelegate(nullptr);
}

NewBaselineWindowController *NewBaselineWindowController::openSheet(VLDocument *document, QWidget *parent)
{
    auto *sheet = new NewBaselineWindowController(document, parent);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->setWindowModality(Qt::WindowModal);
    // open() returns at once, so the caller gets a sheet that is still showing; the pointer is
    // valid only until the sheet closes.
    sheet->open();
    return sheet;
}

void NewBaselineWindowController::setTitles()
{
    auto text = [](const char *key) { return TQLocalized::string(QString::fromLatin1(key)); };
    setWindowTitle(text("Baseline"));
    m_labelTitle->setText(text("Add a new baseline"));
    m_labelDescription->setText(text("You can compare the current actual schedule to past baselines"));
    m_labelBaselineName->setText(QStringLiteral("%1:").arg(text("Save baseline as")));
    m_buttonOK->setText(text("OK"));
    m_buttonCancel->setText(text("Cancel"));
}

QString NewBaselineWindowController::customName(const QString &text) const
{
    if (!text.isEmpty())
        return WorkWithFileSystem::nameForBaseline(text, m_document);
    QString today = DateLib::locale().toString(DateLib::toLocal(Date::now()).date(), QLocale::ShortFormat);
    // Some locales write short dates with slashes, which a plain file name cannot hold: d/m/y
    // becomes d.m.y.
    today.replace(QLatin1Char('/'), QLatin1Char('.'));
    const QString proposed = TQLocalized::string(QStringLiteral("Baseline")) + QLatin1Char(' ') + today;
    return WorkWithFileSystem::nameForBaseline(proposed, m_document);
}

void NewBaselineWindowController::setCustomName()
{
    m_textFieldBaselineName->setStringValue(customName(QString()));
}

// Only the resulting length matters, so the location is ignored: replacing 3 characters of a
// 10-character name with 5 gives 12, which must not exceed kMaxNameLength.
bool NewBaselineWindowController::textFieldShouldChangeTextInRange(ValidationTextField *field, int, int length,
                                                                   const QString &replacement)
{
    return field->acceptedText().size() - length + replacement.size() <= kMaxNameLength;
}

void NewBaselineWindowController::actionButtonOK()
{
    const QString typed = m_textFieldBaselineName->text();
    // The name becomes a file name and is read back from it: what cannot stay one name is refused,
    // not rewritten, so the name shown is the name stored.
    if (!typed.isEmpty() && !WorkWithFileSystem::isPlainFileName(typed)) {
        m_labelProblem->setText(TQLocalized::string(
            QStringLiteral("A baseline name cannot contain “/” or “\\” or control characters, nor begin with a dot.")));
        m_labelProblem->show();
        // The sheet stays open with the typed text intact, ready for correction; nothing has been
        // saved yet.
        m_textFieldBaselineName->setFocus();
        return;
    }
    // An empty field passes the check above and gets the dated default here.
    const QString name = customName(typed);
    const Project *project = m_document ? m_document->project() : nullptr;
    const QByteArray data = project ? PackageRecords::projectData(*project, m_document) : QByteArray();
    // A missing project or a failed serialisation both show as empty data, and the short circuit
    // then keeps saveBaseline from being called at all.
    const bool saved = !data.isEmpty() && WorkWithFileSystem::saveBaseline(name, m_document, data);
    if (!saved) {
        if (AlertPanels *panels = ApplicationServices::panels())
            panels->alert(this, TQLocalized::string(QStringLiteral("Baseline")),
                          TQLocalized::string(QStringLiteral("Error")));
    } else {
        // Posted only once the baseline is stored, and with the final name, which can differ from
        // the typed one when that was already taken.
        NotificationCenter::defaultCenter().postNotification(QStringLiteral("PBaselineChange"), name, m_document);
    }
    // Reached after a failed save too, so a result of 1 means that OK was accepted, not that a
    // baseline exists; PBaselineChange tells that.
    done(1);
}

void NewBaselineWindowController::actionButtonCancel()
{
    done(0);
}
