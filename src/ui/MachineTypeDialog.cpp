#include "ui/MachineTypeDialog.h"

#include <QButtonGroup>
#include <QVBoxLayout>

#include "machine/interpolator/Initialisation.h"
#include "settings/MachineType.h"
#include "ui/ApplyTexts.h"
#include "ui/Fonts.h"
#include "ui/MainWindow.h"
#include "ui/Widgets.h"

namespace plz::ui {
namespace {

// The models the dialog offers, by their option index. The third model known
// to the settings has no calibration of its own, so it is not offered.
const char* const ModelCaptions[] = {"Plenzor - v1", "Plenzor - v1.2"};

} // namespace

MachineTypeDialog::MachineTypeDialog(MainWindow& window, QWidget* parent)
    : QDialog(parent ? parent : &window, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint), window_(window) {
    setObjectName("frmParametres");
    setFont(PlainFont());
    auto* column = new QVBoxLayout(this);
    column->setSizeConstraint(QLayout::SetFixedSize);
    auto* frame = Frame(this, "frameType", "Type");
    auto* frameColumn = new QVBoxLayout(frame);
    options_ = new QButtonGroup(frame);
    options_->setObjectName("optTypeMachine");
    for (int k = 0; k < 2; ++k)
        frameColumn->addWidget(Option(frame, ArrayName("optTypeMachine", k), ModelCaptions[k], options_, k));
    column->addWidget(frame);
    // Wide enough for the caption of every language to show in the title bar.
    column->addSpacerItem(new QSpacerItem(260, 0, QSizePolicy::Fixed, QSizePolicy::Minimum));
    auto* ok = Button(this, "cmdOK", "OK");
    ok->setDefault(true);
    ok->setMinimumWidth(90);
    column->addWidget(ok, 0, Qt::AlignHCenter);
    connect(ok, &QPushButton::clicked, this, &MachineTypeDialog::Validate);

    ApplyControlTexts(this, objectName(), window_.Texts());
    if (QAbstractButton* current = options_->button(MachineTypeOptionIndex(window_.App().MachineTypeName)))
        current->setChecked(true);
}

void MachineTypeDialog::Validate() {
    const ApplyMachineTypeResult result =
        ApplyMachineType(window_.Machine(), window_.Settings(), options_->checkedId());
    if (result == ApplyMachineTypeResult::NothingSelected) {
        accept();
        return;
    }
    window_.MachineTypeApplied();
    // A failed initialisation has been reported; the person may try again.
    if (result == ApplyMachineTypeResult::InitFailed) return;
    window_.ReloadLanguage();
    accept();
}

} // namespace plz::ui
