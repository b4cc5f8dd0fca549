#pragma once
// The "Parameter Space Definition" dialog: one check box per legal value of each of the 19
// parameters, edited over the loader's selection grid. "Ok" stores every box into the grid and
// closes only when each parameter has at least one value selected. Each parameter's caption
// (with its unit) selects all or none of its values; a line counts the configurations selected
// and those the platform would refuse.

#include "core/parameters.h"

#include <QDialog>

#include <array>
#include <cstdint>

class QCheckBox;
class QLabel;
class QPushButton;
class QToolButton;

namespace corvida {
struct SelectionGrid;
}

namespace corvida::ui {

// Control identifiers of the check boxes: 1200 + the flat index (parameter by parameter, value
// by value); of the two buttons that change every box at once.
constexpr int kFirstCheckBoxId = 1200;
constexpr int kValueCountTotal = 114;
constexpr int kClearAllId = 1401;
constexpr int kSetAllId = 1402;

// Flat index of value j of parameter p (0 to 113).
int flatIndex(int p, int j);

class ParameterDialog : public QDialog {
    Q_OBJECT
  public:
    ParameterDialog(QWidget* parent, SelectionGrid& grid);

    // The check box with control identifier `id` (1200 to 1313), or nullptr.
    QCheckBox* checkBox(int id) const;
    QCheckBox* checkBox(int p, int j) const { return checkBox(kFirstCheckBoxId + flatIndex(p, j)); }
    QPushButton* clearAllButton() const { return clearAll_; }
    QPushButton* setAllButton() const { return setAll_; }
    QPushButton* okButton() const { return ok_; }
    QPushButton* cancelButton() const { return cancel_; }

    // The caption button above parameter p's values: a click selects all of them, or none when
    // all are selected already; its menu offers all, none and the default.
    QToolButton* captionButton(int p) const { return captions_[p]; }
    // The live count of the configurations the boxes select, and of those the platform refuses.
    QLabel* countLabel() const { return count_; }
    uint64_t selectedSpace() const;
    uint64_t refusedSpace() const;

    void clearAllBoxes();
    void setAllBoxes();
    void setParameterBoxes(int p, bool checked);
    // Stores the boxes into the grid, then closes with OK unless a parameter has no value; in that
    // case it says so and stays open (the grid keeps what was stored).
    void storeAndClose();

  private:
    void buildControls();
    void setAllBoxesTo(bool checked);
    void updateCount();
    void toggleParameter(int p);
    void showCaptionMenu(int p, const QPoint& at);

    SelectionGrid& grid_;
    std::array<QCheckBox*, kValueCountTotal> boxes_{};
    std::array<QToolButton*, kParameterCount> captions_{};
    QLabel* count_ = nullptr;
    bool updatingBoxes_ = false;
    QPushButton* clearAll_ = nullptr;
    QPushButton* setAll_ = nullptr;
    QPushButton* ok_ = nullptr;
    QPushButton* cancel_ = nullptr;
};

} // namespace corvida::ui
