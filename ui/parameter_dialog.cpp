#include "parameter_dialog.h"

#include "app_info.h"
#include "core/selection.h"
#include "dialog_units.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>

namespace corvida::ui {

namespace {

// Geometry in dialog units.
constexpr int kDialogWidth = 453, kDialogHeight = 357;
constexpr int kBoxWidth = 29, kBoxHeight = 10, kBoxPitch = 10;
constexpr int kButtonWidth = 50, kButtonHeight = 14;
constexpr int kTextHeight = 8;

// A block of parameters laid out one column each, its caption line above it.
struct Block {
    int firstParameter;
    int columns;
    int columnX[8];
    int firstBoxY;
    int captionY;
};

constexpr Block kCaches{ICacheSize, 6, {16, 60, 105, 148, 193, 236}, 25, 8};
constexpr Block kProcessorBuses{CpuIBusWidth, 8, {15, 59, 103, 147, 191, 235, 279, 322}, 156, 140};
constexpr Block kMemoryBus{MemBusWidth, 4, {15, 59, 103, 147}, 225, 209};
// The 32 voltages in eight columns of four.
constexpr int kVoltageColumnX[8] = {192, 224, 256, 288, 319, 349, 380, 411};
constexpr int kVoltageRows = 4;
constexpr int kVoltageFirstBoxY = 225;
constexpr int kVoltageCaptionY = 209;

// A group box frames its column(s) with this margin around the check boxes.
constexpr int kFrameLeft = 4, kFrameTop = 8, kFrameRight = 4, kFrameBottom = 4;

} // namespace

int flatIndex(int p, int j) {
    int index = 0;
    for (int q = 0; q < p; ++q)
        index += valueCount(q);
    return index + j;
}

ParameterDialog::ParameterDialog(QWidget* parent, SelectionGrid& grid)
    : QDialog(parent), grid_(grid) {
    setWindowTitle(tr("Parameter Space Definition"));
    setModal(true);
    // The layout's units are those of an 8-point sans-serif dialog font.
    QFont dialogFont(QStringLiteral("MS Sans Serif"));
    dialogFont.setStyleHint(QFont::SansSerif);
    dialogFont.setPointSize(8);
    setFont(dialogFont);
    buildControls();

    for (int p = 0; p < kParameterCount; ++p)
        for (int j = 0; j < valueCount(p); ++j)
            boxes_[flatIndex(p, j)]->setChecked(grid_.flags[p][j] != 0);
}

void ParameterDialog::buildControls() {
    const DialogUnits du(font());
    setFixedSize(du.x(kDialogWidth), du.y(kDialogHeight));

    auto addFrame = [&](int left, int top, int right, int bottom) {
        auto* frame = new QGroupBox(this);
        frame->setGeometry(du.rect(left - kFrameLeft, top - kFrameTop,
                                   right - left + kFrameLeft + kFrameRight,
                                   bottom - top + kFrameTop + kFrameBottom));
    };
    auto addText = [&](const QString& text, int x, int y, int width) {
        auto* label = new QLabel(text, this);
        label->setGeometry(du.rect(x, y, width, kTextHeight));
        return label;
    };
    auto addBox = [&](int p, int j, int x, int y) {
        int id = kFirstCheckBoxId + flatIndex(p, j);
        auto* box = new QCheckBox(QString::fromStdString(valueLabel(p, j)), this);
        box->setObjectName(QString::number(id));
        box->setProperty("controlId", id);
        box->setGeometry(du.rect(x, y, kBoxWidth, kBoxHeight));
        boxes_[flatIndex(p, j)] = box;
    };

    // Frames first, so that the check boxes and captions stay on top of them.
    for (const Block* block : {&kCaches, &kProcessorBuses, &kMemoryBus}) {
        for (int c = 0; c < block->columns; ++c) {
            int p = block->firstParameter + c;
            int x = block->columnX[c];
            int bottom = block->firstBoxY + (valueCount(p) - 1) * kBoxPitch + kBoxHeight;
            addFrame(x, block->firstBoxY, x + kBoxWidth + 6, bottom);
        }
    }
    addFrame(kVoltageColumnX[0], kVoltageFirstBoxY, kVoltageColumnX[7] + kBoxWidth,
             kVoltageFirstBoxY + (kVoltageRows - 1) * kBoxPitch + kBoxHeight);

    for (const Block* block : {&kCaches, &kProcessorBuses, &kMemoryBus}) {
        for (int c = 0; c < block->columns; ++c) {
            int p = block->firstParameter + c;
            int x = block->columnX[c];
            addText(QString::fromUtf8(groupCaption(p)), x - kFrameLeft, block->captionY, 44);
            for (int j = 0; j < valueCount(p); ++j)
                addBox(p, j, x, block->firstBoxY + j * kBoxPitch);
        }
    }
    addText(QString::fromUtf8(groupCaption(SupplyVoltage)), kVoltageColumnX[0] - kFrameLeft,
            kVoltageCaptionY, 120);
    for (int j = 0; j < valueCount(SupplyVoltage); ++j)
        addBox(SupplyVoltage, j, kVoltageColumnX[j / kVoltageRows],
               kVoltageFirstBoxY + (j % kVoltageRows) * kBoxPitch);

    addText(tr("Simulation: The cross product of the selected parameters will be exhaustively "
               "simulated."),
            15, 286, 420);
    addText(tr("Exploration: The cross product of the selected parameters will be explored for "
               "Pareto-optimal configurations."),
            15, 300, 420);

    auto addButton = [&](const QString& text, int id, int x, int y) {
        auto* button = new QPushButton(text, this);
        button->setObjectName(QString::number(id));
        button->setAutoDefault(false);
        button->setGeometry(du.rect(x, y, kButtonWidth, kButtonHeight));
        return button;
    };
    ok_ = addButton(tr("Ok"), 1, 130, 329);
    cancel_ = addButton(tr("Cancel"), 2, 187, 329);
    clearAll_ = addButton(tr("Clr All"), kClearAllId, 393, 10);
    setAll_ = addButton(tr("Set All"), kSetAllId, 393, 28);
    ok_->setDefault(true);

    connect(ok_, &QPushButton::clicked, this, &ParameterDialog::storeAndClose);
    connect(cancel_, &QPushButton::clicked, this, &QDialog::reject);
    connect(clearAll_, &QPushButton::clicked, this, &ParameterDialog::clearAllBoxes);
    connect(setAll_, &QPushButton::clicked, this, &ParameterDialog::setAllBoxes);
}

QCheckBox* ParameterDialog::checkBox(int id) const {
    int index = id - kFirstCheckBoxId;
    if (index < 0 || index >= kValueCountTotal) return nullptr;
    return boxes_[index];
}

void ParameterDialog::setAllBoxesTo(bool checked) {
    for (QCheckBox* box : boxes_)
        box->setChecked(checked);
}

void ParameterDialog::clearAllBoxes() {
    setAllBoxesTo(false);
}

void ParameterDialog::setAllBoxes() {
    setAllBoxesTo(true);
}

void ParameterDialog::storeAndClose() {
    for (int p = 0; p < kParameterCount; ++p)
        for (int j = 0; j < valueCount(p); ++j)
            grid_.flags[p][j] = boxes_[flatIndex(p, j)]->isChecked() ? 1 : 0;

    for (int p = 0; p < kParameterCount; ++p) {
        bool any = false;
        for (int j = 0; j < valueCount(p); ++j)
            any = any || grid_.flags[p][j] != 0;
        if (!any) {
            QMessageBox::critical(this, QString::fromUtf8(kApplicationTitle),
                                  tr("Some of the parameters are undefined!"));
            return;
        }
    }
    accept();
}

} // namespace corvida::ui
