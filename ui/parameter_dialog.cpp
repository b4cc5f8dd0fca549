/*
 * Places the controls at fixed positions in dialog units and carries the selection between the
 * loader's grid and the check boxes. The constructor copies the grid into the boxes; from then on
 * edits live in the boxes alone until storeAndClose writes them back. Boxes, identifiers and grid
 * entries are matched through flatIndex, so the order of parameters and values must stay the same
 * everywhere. A single toggled box recounts the space at once, while the bulk changes raise
 * updatingBoxes_ and recount once at their end.
 */
#include "parameter_dialog.h"

#include "app_info.h"
#include "core/selection.h"
#include "core/space_count.h"
#include "dialog_units.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QToolButton>

#include <algorithm>

namespace corvida::ui {

namespace {

// Geometry in dialog units.
constexpr int kDialogWidth = 453, kDialogHeight = 357;
constexpr int kBoxWidth = 29, kBoxHeight = 10, kBoxPitch = 10;
constexpr int kButtonWidth = 50, kButtonHeight = 14;
constexpr int kTextHeight = 8;

// A block of parameters laid out one column each, its captions above it.
struct Block {
    // Columns take consecutive parameter numbers from here, so the order of the parameter
    // constants decides which column shows which parameter.
    int firstParameter;
    int columns;
    int columnX[8];
    int firstBoxY;
};

// The values are the first parameter, the number of columns, their left edges and the top of the
// first box. Only `columns` edges are valid; here the last two of the eight are zero and must not
// be used.
constexpr Block kCaches{ICacheSize, 6, {16, 60, 105, 148, 193, 236}, 25};
constexpr Block kProcessorBuses{CpuIBusWidth, 8, {15, 59, 103, 147, 191, 235, 279, 322}, 156};
constexpr Block kMemoryBus{MemBusWidth, 4, {15, 59, 103, 147}, 225};
// The 32 voltages in eight columns of four.
constexpr int kVoltageColumnX[8] = {192, 224, 256, 288, 319, 349, 380, 411};
constexpr int kVoltageRows = 4;
constexpr int kVoltageFirstBoxY = 225;

// A group box frames its column(s) with this margin around the check boxes.
constexpr int kFrameLeft = 4, kFrameTop = 8, kFrameRight = 4, kFrameBottom = 4;

// A caption stands in the band above its group's frame, two lines high, a little narrower than
// the closest pair of columns (43 units apart) so that neighbours never touch.
constexpr int kCaptionWidth = 42, kCaptionHeight = 16;
constexpr int kVoltageCaptionWidth = 120;

QString unitOf(int p) {
    switch (p) {
    case ICacheSize:
    case ICacheLine:
    case DCacheSize:
    case DCacheLine: return QObject::tr("bytes");
    case ICacheAssoc:
    case DCacheAssoc: return QObject::tr("ways");
    case CpuIBusWidth:
    case CpuIBusAddrWidth:
    case CpuDBusWidth:
    case CpuDBusAddrWidth:
    case MemBusWidth:
    case MemBusAddrWidth: return QObject::tr("bits");
    case SupplyVoltage: return QObject::tr("V");
    default: return QString(); // the codes are named by their labels
    }
}

// The narrow captions put the unit on a second line, while the voltage's wide caption keeps it on
// the first. Users of the text in a sentence replace the line break with a space.
QString captionOf(int p) {
    const std::string_view caption = groupCaption(p);
    const QString name = QString::fromUtf8(caption.data(), static_cast<qsizetype>(caption.size()));
    const QString unit = unitOf(p);
    if (unit.isEmpty()) return name;
    return name + (p == SupplyVoltage ? QStringLiteral(" (") : QStringLiteral("\n(")) + unit +
           QStringLiteral(")");
}

} // namespace

// Adds up the value counts of the parameters before p. If the first two had 3 and 4 values, value
// 1 of parameter 2 would be at 3 + 4 + 1 = 8. The index j is not checked: one past a parameter's
// last value gives the first value of the next parameter.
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
    // The font must be set before this call, because the dialog units are derived from it. The
    // controls must exist before the loop below, since checking a box emits toggled, which updates
    // the count label.
    buildControls();

    for (int p = 0; p < kParameterCount; ++p)
        for (int j = 0; j < valueCount(p); ++j)
            boxes_[flatIndex(p, j)]->setChecked(grid_.flags[p][j] != 0);
    updateCount();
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
        // Bulk changes set the flag to hold back this recount, which reads every box, and call
        // updateCount themselves when done.
        connect(box, &QCheckBox::toggled, this, [this] {
            if (!updatingBoxes_) updateCount();
        });
    };

    // Frames first, so that the check boxes and captions stay on top of them.
    for (const Block* block : {&kCaches, &kProcessorBuses, &kMemoryBus}) {
        for (int c = 0; c < block->columns; ++c) {
            int p = block->firstParameter + c;
            int x = block->columnX[c];
            // Four values starting at 25 end at 25 + 3 * 10 + 10 = 65; with the margins the frame
            // runs from 17 to 69. Across, the first cache column's frame covers 12 to 55 and the
            // next one begins at 56.
            int bottom = block->firstBoxY + (valueCount(p) - 1) * kBoxPitch + kBoxHeight;
            addFrame(x, block->firstBoxY, x + kBoxWidth + 6, bottom);
        }
    }
    addFrame(kVoltageColumnX[0], kVoltageFirstBoxY, kVoltageColumnX[7] + kBoxWidth,
             kVoltageFirstBoxY + (kVoltageRows - 1) * kBoxPitch + kBoxHeight);

    // Captions are buttons: a click selects all of the parameter's values, or none.
    auto addCaption = [&](int p, int x, int firstBoxY, int width) {
        auto* button = new QToolButton(this);
        button->setText(captionOf(p));
        button->setAutoRaise(true);
        button->setToolButtonStyle(Qt::ToolButtonTextOnly);
        button->setToolTip(tr("Click to select every value of %1, or none; right-click for more")
                               .arg(QString(captionOf(p)).replace('\n', ' ')));
        button->setContextMenuPolicy(Qt::CustomContextMenu);
        // The caption ends just where the frame begins: for the caches it starts at 25 - 8 - 16 =
        // 1 and is 16 high, and the frame's top is at 17.
        button->setGeometry(
            du.rect(x - kFrameLeft, firstBoxY - kFrameTop - kCaptionHeight, width, kCaptionHeight));
        connect(button, &QToolButton::clicked, this, [this, p] { toggleParameter(p); });
        connect(
            button, &QWidget::customContextMenuRequested, this,
            [this, p, button](const QPoint& at) { showCaptionMenu(p, button->mapToGlobal(at)); });
        captions_[p] = button;
    };
    for (const Block* block : {&kCaches, &kProcessorBuses, &kMemoryBus}) {
        for (int c = 0; c < block->columns; ++c) {
            int p = block->firstParameter + c;
            int x = block->columnX[c];
            addCaption(p, x, block->firstBoxY, kCaptionWidth);
            for (int j = 0; j < valueCount(p); ++j)
                addBox(p, j, x, block->firstBoxY + j * kBoxPitch);
        }
    }
    addCaption(SupplyVoltage, kVoltageColumnX[0], kVoltageFirstBoxY, kVoltageCaptionWidth);
    // One font for every caption, the largest in which each line fits its button.
    QFont captionFont = font();
    // The size falls from 8 points in half-point steps, and 5 points is kept even if a line still
    // does not fit. Height is tested for two lines on every button. Each entry of captions_ must
    // be set by now, as these loops use them without a null check.
    for (qreal size = captionFont.pointSizeF(); size >= 5; size -= 0.5) {
        captionFont.setPointSizeF(size);
        const QFontMetrics metrics(captionFont);
        bool fits = true;
        for (QToolButton* button : captions_)
            for (const QString& line : button->text().split('\n'))
                fits = fits && metrics.horizontalAdvance(line) + 4 <= button->width() &&
                       metrics.height() * 2 <= button->height();
        if (fits) break;
    }
    for (QToolButton* button : captions_)
        button->setFont(captionFont);

    count_ = new QLabel(this);
    count_->setObjectName(QStringLiteral("count"));
    count_->setWordWrap(true);
    count_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    count_->setGeometry(du.rect(285, 50, 160, 72));
    // Values run down each column before moving right: value 9 goes to column 9 / 4 = 2 and row 9
    // % 4 = 1, at x 256 and y 235. The eight columns have room for 32 values, so a longer list
    // would read past kVoltageColumnX.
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
        // A push button in a dialog is auto-default unless told otherwise, and Enter would press
        // the one with the focus, such as "Clr All". With this off, Enter goes to Ok, made the
        // default below.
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

// The range check covers the whole set of boxes, not one parameter's share, so the overload taking
// p and j relies on its caller for a valid j.
QCheckBox* ParameterDialog::checkBox(int id) const {
    int index = id - kFirstCheckBoxId;
    if (index < 0 || index >= kValueCountTotal) return nullptr;
    return boxes_[index];
}

void ParameterDialog::setAllBoxesTo(bool checked) {
    updatingBoxes_ = true;
    for (QCheckBox* box : boxes_)
        box->setChecked(checked);
    updatingBoxes_ = false;
    updateCount();
}

// The flag is lowered before the recount so that later single clicks are counted again.
void ParameterDialog::setParameterBoxes(int p, bool checked) {
    updatingBoxes_ = true;
    for (int j = 0; j < valueCount(p); ++j)
        checkBox(p, j)->setChecked(checked);
    updatingBoxes_ = false;
    updateCount();
}

// A partly selected parameter is completed by the first click and emptied by the next.
void ParameterDialog::toggleParameter(int p) {
    bool all = true;
    for (int j = 0; j < valueCount(p); ++j)
        all = all && checkBox(p, j)->isChecked();
    setParameterBoxes(p, !all);
}

// exec blocks until the menu closes, so the menu can live on the stack while its actions run.
void ParameterDialog::showCaptionMenu(int p, const QPoint& at) {
    QMenu menu(this);
    menu.addAction(tr("Select All"), this, [this, p] { setParameterBoxes(p, true); });
    menu.addAction(tr("Select None"), this, [this, p] { setParameterBoxes(p, false); });
    menu.addAction(tr("Default Only"), this, [this, p] {
        updatingBoxes_ = true;
        for (int j = 0; j < valueCount(p); ++j)
            checkBox(p, j)->setChecked(j == defaultIndex(p));
        updatingBoxes_ = false;
        updateCount();
    });
    menu.exec(at);
}

namespace {

// Builds a separate grid so that counting never touches the loader's. Each row is cleared first,
// which makes the result depend on the boxes alone, whatever a new grid holds.
SelectedValues boxesSelection(const std::array<QCheckBox*, kValueCountTotal>& boxes) {
    SelectionGrid grid;
    for (int p = 0; p < kParameterCount; ++p) {
        grid.clearRow(p);
        for (int j = 0; j < valueCount(p); ++j)
            grid.select(p, j, boxes[flatIndex(p, j)]->isChecked());
    }
    return decodeSelection(grid);
}

} // namespace

uint64_t ParameterDialog::selectedSpace() const {
    return spaceSize64(boxesSelection(boxes_));
}

uint64_t ParameterDialog::refusedSpace() const {
    return refusedConfigurations(boxesSelection(boxes_));
}

// The zero case comes first because with no configurations "none refused" would hide the real
// problem, a parameter left empty.
void ParameterDialog::updateCount() {
    const QLocale locale;
    const uint64_t size = selectedSpace();
    const uint64_t refused = refusedSpace();
    QString text = tr("%1 configurations selected").arg(locale.toString(qulonglong(size)));
    if (size == 0)
        text += tr("\n(a parameter has no value)");
    else if (refused == 0)
        text += tr("\nnone refused by the platform");
    else
        text += tr("\n%1 refused by the platform (a cache smaller than one line per way)")
                    .arg(locale.toString(qulonglong(refused)));
    count_->setText(text);
}

void ParameterDialog::clearAllBoxes() {
    setAllBoxesTo(false);
}

void ParameterDialog::setAllBoxes() {
    setAllBoxesTo(true);
}

// The boxes are stored before the check, so after a refused Ok the grid can hold a parameter
// without values, and a later Cancel does not restore the old selection. Callers should rely on a
// complete grid only when the dialog was accepted.
void ParameterDialog::storeAndClose() {
    for (int p = 0; p < kParameterCount; ++p)
        for (int j = 0; j < valueCount(p); ++j)
            grid_.flags[p][j] = boxes_[flatIndex(p, j)]->isChecked() ? 1 : 0;

    QStringList undefined;
    for (int p = 0; p < kParameterCount; ++p) {
        bool any = false;
        for (int j = 0; j < valueCount(p); ++j)
            any = any || grid_.flags[p][j] != 0;
        if (!any) undefined << QString(captionOf(p)).replace('\n', ' ');
    }
    if (!undefined.isEmpty()) {
        QMessageBox box(QMessageBox::Critical, QString::fromUtf8(kApplicationTitle),
                        tr("Some of the parameters are undefined!"), QMessageBox::Ok, this);
        box.setInformativeText(tr("No value is selected for: %1.").arg(undefined.join(", ")));
        box.exec();
        // Returning without accept keeps the dialog open for the missing values to be chosen.
        return;
    }
    accept();
}

} // namespace corvida::ui
