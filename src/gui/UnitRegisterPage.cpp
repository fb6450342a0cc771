/*
 * Builds the Unit Register page over the equipment table and keeps three views in step with the
 * table's cursor: the grid's current row, the description edit and the navigator buttons' enabled
 * state. Each action is handed to UnitRegister; the page then reloads the model and calls
 * followCursor, showCurrent and updateButtons in that order. syncing_ is set while the page moves
 * the grid's selection itself, so the currentRowChanged handler does not take that for the
 * operator picking a row and move the table again.
 */
#include "gui/UnitRegisterPage.h"

#include "db/L3Data.h"
#include "db/UnitRegister.h"
#include "gui/EditSerial.h"
#include "gui/GuardedConnect.h"
#include "gui/UnitRegisterModel.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QScopedValueRollback>
#include <QStyle>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace dv {

UnitRegisterPage::UnitRegisterPage(TdmDataBase &db, Prompter &prompter, QWidget *parent)
    : QWidget(parent), db_(db), reg_(std::make_unique<UnitRegister>(db, prompter))
{
    setObjectName(QStringLiteral("UnitRegisterPage"));

    UnitRegisterNavigator = new QWidget(this);
    UnitRegisterNavigator->setObjectName(QStringLiteral("UnitRegisterNavigator"));
    auto *nav = new QHBoxLayout(UnitRegisterNavigator);
    nav->setContentsMargins(0, 0, 0, 0);
    nav->setSpacing(0);
    struct ButtonDef {
        NavButton button;
        const char *name;
        const char *tip;
        QStyle::StandardPixmap icon;
    };
    // buttons_ is indexed by the enum, and updateButtons touches every entry, so each of the seven
    // values must appear here.
    const ButtonDef buttons[] = {
        {nbFirst, "First", "First record", QStyle::SP_MediaSkipBackward},
        {nbPrior, "Prior", "Prior record", QStyle::SP_MediaSeekBackward},
        {nbNext, "Next", "Next record", QStyle::SP_MediaSeekForward},
        {nbLast, "Last", "Last record", QStyle::SP_MediaSkipForward},
        {nbInsert, "Insert", "Insert record", QStyle::SP_FileDialogNewFolder},
        {nbDelete, "Delete", "Delete record", QStyle::SP_TrashIcon},
        {nbPost, "Post", "Post edit", QStyle::SP_DialogApplyButton},
    };
    for (const ButtonDef &s : buttons) {
        auto *b = new QToolButton(UnitRegisterNavigator);
        b->setObjectName(QString::fromLatin1(s.name));
        b->setText(QString::fromLatin1(s.name));
        b->setToolTip(QString::fromLatin1(s.tip));
        b->setIcon(style()->standardIcon(s.icon));
        // Copied into the lambda so each button calls navigate with its own value.
        const NavButton which = s.button;
        guardedConnect(b, &QToolButton::clicked, this, [this, which] { navigate(which); });
        nav->addWidget(b);
        buttons_[s.button] = b;
    }
    nav->addStretch(1);

    model_ = new UnitRegisterModel(*reg_, this);
    UnitRegisterSG = new QTableView(this);
    UnitRegisterSG->setObjectName(QStringLiteral("UnitRegisterSG"));
    UnitRegisterSG->setModel(model_);
    UnitRegisterSG->setSelectionBehavior(QAbstractItemView::SelectRows);
    UnitRegisterSG->setSelectionMode(QAbstractItemView::SingleSelection);
    UnitRegisterSG->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                                    | QAbstractItemView::AnyKeyPressed);
    UnitRegisterSG->verticalHeader()->hide();
    UnitRegisterSG->verticalHeader()->setDefaultSectionSize(UnitRegisterSG->fontMetrics().height() + 6);
    UnitRegisterSG->horizontalHeader()->setMinimumSectionSize(16);
    UnitRegisterSG->horizontalHeader()->setStretchLastSection(false);

    DescriptionLBL = new QLabel(QStringLiteral("Unit Description"), this);
    DBAdvEdit1 = new QLineEdit(this);
    DBAdvEdit1->setObjectName(QStringLiteral("DBAdvEdit1"));
    DescriptionLBL->setBuddy(DBAdvEdit1);

    auto *l = new QVBoxLayout(this);
    l->addWidget(UnitRegisterNavigator);
    l->addWidget(UnitRegisterSG, 1);
    l->addWidget(DescriptionLBL);
    l->addWidget(DBAdvEdit1);

    // Typing in the edit puts the current unit into edit state.
    guardedConnect(DBAdvEdit1, &QLineEdit::textEdited, this, [this](const QString &text) {
        // The change enters UnitRegister's pending state before the model reloads, so the grid
        // shows the pending description on the current row.
        reg_->editDescription(text);
        model_->reload();
        followCursor();
        updateButtons();
    });
    guardedConnect(model_, &UnitRegisterModel::descriptionTyped, this, [this](int row, const QString &text) {
        // If moveTo fails, the cursor stays where it was and the typed text is dropped.
        if (!reg_->moveTo(row))
            return;
        reg_->editDescription(text);
        showCurrent();
        updateButtons();
    });
    // A row chosen in the grid: the pending change is saved first, or the cursor stays.
    guardedConnect(UnitRegisterSG->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
                   [this](const QModelIndex &current) {
                       Dataset &units = db_.L3EquipmentTbl;
                       // Ignored while the page moves the selection itself, for an invalid index,
                       // a closed table, or when the row is already the cursor; this keeps the
                       // selection and the cursor from chasing each other.
                       if (syncing_ || !current.isValid() || !units.active() || units.recNo() == current.row())
                           return;
                       // The result is not checked: followCursor puts the grid back on the table's
                       // actual row either way.
                       reg_->moveTo(current.row());
                       followCursor();
                       showCurrent();
                       updateButtons();
                   });
    // Any move of the table's cursor, whatever caused it, brings the grid, the edit and the
    // buttons along.
    guardedConnect(&db_.L3EquipmentTbl, &Dataset::currentChanged, this, [this] {
        followCursor();
        showCurrent();
        updateButtons();
    });
    guardedConnect(&db_.L3EquipmentTbl, &Dataset::rowsChanged, this, [this] {
        showCurrent();
        updateButtons();
    });
    bind();
}

UnitRegisterPage::~UnitRegisterPage() = default;

void UnitRegisterPage::bind()
{
    const QVector<GridColumn> columns = UnitRegisterModel::registerColumns();
    {
        // Held while the source is set, so any current-row change this causes is ignored by the
        // handler above.
        QScopedValueRollback guard(syncing_, true);
        model_->setSource(&db_.L3EquipmentTbl, columns);
    }
    for (int i = 0; i < columns.size(); ++i)
        UnitRegisterSG->setColumnWidth(i, columns.at(i).width);
    followCursor();
    showCurrent();
    updateButtons();
}

void UnitRegisterPage::DisplayUnitRegister() { bind(); }

void UnitRegisterPage::followCursor()
{
    QScopedValueRollback guard(syncing_, true);
    const Dataset &units = db_.L3EquipmentTbl;
    // There is nothing to select on a closed or empty table or while the cursor is before the
    // first record.
    if (!units.active() || model_->rowCount() == 0 || units.recNo() < 0)
        return;
    // Keeps the operator's column but never the narrow unlabelled column 0; with no current index
    // (column -1) it gives column 1.
    const int col = qMax(1, UnitRegisterSG->currentIndex().column());
    const QModelIndex idx = model_->index(units.recNo(), col);
    UnitRegisterSG->selectionModel()->setCurrentIndex(idx, QItemSelectionModel::ClearAndSelect
                                                               | QItemSelectionModel::Rows);
    UnitRegisterSG->scrollTo(idx);
}

void UnitRegisterPage::showCurrent()
{
    // The edit shows the current unit's description, unless the operator is typing it.
    const QString text = reg_->description();
    if (DBAdvEdit1->text() != text && !(DBAdvEdit1->hasFocus() && reg_->editing()))
        DBAdvEdit1->setText(text);
    // Disabled whenever there is no current unit.
    DBAdvEdit1->setEnabled(db_.L3EquipmentTbl.active() && db_.L3EquipmentTbl.recNo() >= 0);
}

void UnitRegisterPage::updateButtons()
{
    const Dataset &units = db_.L3EquipmentTbl;
    const bool active = units.active();
    // Moving and Delete need a record, Insert only an open table, and Post only a pending edit.
    const bool any = active && units.recordCount() > 0;
    for (NavButton b : {nbFirst, nbPrior, nbNext, nbLast, nbDelete})
        buttons_[b]->setEnabled(any);
    buttons_[nbInsert]->setEnabled(active);
    buttons_[nbPost]->setEnabled(reg_->editing());
}

void UnitRegisterPage::navigate(NavButton button)
{
    switch (button) {
    case nbFirst: reg_->step(UnitRegister::Step::First); break;
    case nbPrior: reg_->step(UnitRegister::Step::Prior); break;
    case nbNext: reg_->step(UnitRegister::Step::Next); break;
    case nbLast: reg_->step(UnitRegister::Step::Last); break;
    case nbInsert: UnitRegisterNavigatorBtnInsert(); break;
    case nbDelete: reg_->deleteCurrent(); break;
    case nbPost: UnitRegisterNavigatorBtnPost(); break;
    }
    // The model and views are resynced before navigatorClicked, so listeners see the finished
    // state.
    model_->reload();
    followCursor();
    showCurrent();
    updateButtons();
    Q_EMIT navigatorClicked(button);
}

void UnitRegisterPage::UnitRegisterNavigatorBtnInsert()
{
    // A description being typed is saved before the next unit is added.
    if (!reg_->post())
        return;
    // Without a form, or when it is cancelled, nothing is added; a closed table is opened so the
    // new unit has a place to go.
    if (!serialForm_ || serialForm_->exec() != QDialog::Accepted)
        return;
    if (!db_.L3EquipmentTbl.active())
        db_.L3EquipmentTbl.open();
    reg_->addUnit(serialForm_->SerialNumEDT->text());
    model_->reload();
}

void UnitRegisterPage::UnitRegisterNavigatorBtnPost()
{
    // post's result is ignored; the reload shows whatever was saved or is still pending.
    reg_->post();
    model_->reload();
}

} // namespace dv
