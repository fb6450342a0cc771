#pragma once

#include <QWidget>

#include <memory>

class QLabel;
class QLineEdit;
class QTableView;
class QToolButton;

namespace dv {

class Prompter;
class TdmDataBase;
class TSerialNumberFRM;
class UnitRegister;
class UnitRegisterModel;

// The Unit Register page: the grid of EquipmentTable, its navigator (First,
// Prior, Next, Last, Insert, Delete, Post) and the "Unit Description" edit
// bound to the current unit. The work is UnitRegister's; this page shows it.
class UnitRegisterPage : public QWidget {
    Q_OBJECT
public:
    enum NavButton { nbFirst, nbPrior, nbNext, nbLast, nbInsert, nbDelete, nbPost };

    UnitRegisterPage(TdmDataBase &db, Prompter &prompter, QWidget *parent = nullptr);
    ~UnitRegisterPage() override;

    // The serial number entry form Insert shows (made once by the entry sequence).
    void setSerialNumberForm(TSerialNumberFRM *form) { serialForm_ = form; }

    QTableView *UnitRegisterSG = nullptr;
    QWidget *UnitRegisterNavigator = nullptr;
    QLabel *DescriptionLBL = nullptr;
    QLineEdit *DBAdvEdit1 = nullptr;
    QToolButton *navButton(NavButton button) const { return buttons_[button]; }
    UnitRegisterModel *model() const { return model_; }
    UnitRegister &unitRegister() { return *reg_; }

    // What a navigator button does: its action, then navigatorClicked.
    void navigate(NavButton button);

public Q_SLOTS:
    // Binds the grid to the equipment table (the page is being shown).
    void DisplayUnitRegister();
    void UnitRegisterNavigatorBtnInsert();
    void UnitRegisterNavigatorBtnPost();

Q_SIGNALS:
    // After every navigator button, once its action is done (MainDBNavClick).
    void navigatorClicked(int button);

private:
    void bind();
    void followCursor();
    void showCurrent();
    void updateButtons();

    TdmDataBase &db_;
    std::unique_ptr<UnitRegister> reg_;
    UnitRegisterModel *model_ = nullptr;
    TSerialNumberFRM *serialForm_ = nullptr;
    QToolButton *buttons_[7] = {};
    bool syncing_ = false;
};

} // namespace dv
