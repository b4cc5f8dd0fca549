/*
 * Drives the parameter dialog through its buttons, captions and check boxes and compares three
 * views of one selection: the boxes, the SelectionGrid behind them and the counts the dialog
 * shows. Clicks on boxes, captions, Clr All and Set All change only the boxes. OK first copies the
 * boxes into the grid and then checks it, so even a refused OK has overwritten the grid, while
 * Cancel writes nothing. checkedCount and flagCount measure the two sides separately, which is how
 * the tests tell these cases apart. refusedByEnumeration supplies a brute-force count to hold
 * against the dialog's own.
 */
#include "core/configuration.h"
#include "core/selection.h"
#include "core/space_count.h"
#include "message_box_catcher.h"
#include "ui/dialog_units.h"
#include "ui/parameter_dialog.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

using namespace corvida;
using namespace corvida::ui;

namespace {

// Walks the flat control ids, 1200 to 1313, and asks the widgets themselves, so the result can
// differ from the grid until OK is pressed.
int checkedCount(const ParameterDialog& d) {
    int n = 0;
    for (int id = kFirstCheckBoxId; id < kFirstCheckBoxId + kValueCountTotal; ++id)
        n += d.checkBox(id)->isChecked() ? 1 : 0;
    return n;
}

// Scans the whole array, including the flags past a row's value count, so a stray flag that no box
// shows still raises the result. A flag counts once whatever its non-zero value is.
int flagCount(const SelectionGrid& g) {
    int n = 0;
    for (const auto& row : g.flags)
        for (uint8_t f : row)
            n += f != 0 ? 1 : 0;
    return n;
}

// Refused configurations of a selection by walking every cache combination it spans.
uint64_t refusedByEnumeration(const SelectionGrid& grid) {
    const SelectedValues v = decodeSelection(grid);
    uint64_t refused = 0;
    // Only the six cache values of c change in the walk; the buses and the voltage stay at their
    // defaults, which relies on isRealisable depending on the caches alone.
    Configuration c = defaultConfiguration();
    for (uint32_t a = 0; a < v[ICacheSize].count; ++a)
        for (uint32_t b = 0; b < v[ICacheLine].count; ++b)
            for (uint32_t e = 0; e < v[ICacheAssoc].count; ++e)
                for (uint32_t f = 0; f < v[DCacheSize].count; ++f)
                    for (uint32_t g = 0; g < v[DCacheLine].count; ++g)
                        for (uint32_t h = 0; h < v[DCacheAssoc].count; ++h) {
                            c[ICacheSize] = v[ICacheSize].values[a];
                            c[ICacheLine] = v[ICacheLine].values[b];
                            c[ICacheAssoc] = v[ICacheAssoc].values[e];
                            c[DCacheSize] = v[DCacheSize].values[f];
                            c[DCacheLine] = v[DCacheLine].values[g];
                            c[DCacheAssoc] = v[DCacheAssoc].values[h];
                            refused += isRealisable(c) ? 0 : 1;
                        }
    // Every refused cache combination is refused again for each choice of the remaining
    // parameters, so those are multiplied in and not walked: one refused combination with two
    // voltages and single bus values gives 1 * 2 = 2. A row without a value makes the product 0.
    uint64_t rest = 1;
    for (int p = CpuIBusWidth; p < kParameterCount; ++p)
        rest *= v[p].count;
    return refused * rest;
}

} // namespace

// Each slot builds its own grid and dialog, so no selection carries over from one test to the
// next. The grid is declared before the dialog because the dialog writes to it on OK, and so it
// must outlive the dialog.
class ParameterDialogTest : public QObject {
    Q_OBJECT
  private slots:
    // Ids run on without a gap from one parameter to the next: ICacheSize has ten values, 1200 to
    // 1209, so ICacheLine starts at 1210. A changed value count therefore shifts the ids of all
    // later parameters, and the rows down to SupplyVoltage would show it.
    void controlIdsFollowTheFlatOrder_data() {
        QTest::addColumn<int>("parameter");
        QTest::addColumn<int>("firstId");
        QTest::addColumn<int>("lastId");
        QTest::addColumn<QString>("firstLabel");
        QTest::addColumn<QString>("lastLabel");
        QTest::newRow("ICacheSize") << 0 << 1200 << 1209 << "128"
                                    << "64K";
        QTest::newRow("ICacheLine") << 1 << 1210 << 1214 << "4"
                                    << "64";
        QTest::newRow("DCacheAssoc") << 5 << 1235 << 1239 << "1"
                                     << "16";
        QTest::newRow("CpuIBusWidth") << 6 << 1240 << 1243 << "4"
                                      << "32";
        QTest::newRow("CpuIBusCode") << 7 << 1244 << 1246 << "Bi"
                                     << "In";
        QTest::newRow("CpuDBusAddrCode") << 13 << 1265 << 1267 << "Bi"
                                         << "In";
        QTest::newRow("MemBusAddrCode") << 17 << 1279 << 1281 << "Bi"
                                        << "In";
        QTest::newRow("SupplyVoltage") << 18 << 1282 << 1313 << "1.0"
                                       << "4.1";
    }
    void controlIdsFollowTheFlatOrder() {
        QFETCH(int, parameter);
        QFETCH(int, firstId);
        QFETCH(int, lastId);
        QFETCH(QString, firstLabel);
        QFETCH(QString, lastLabel);
        SelectionGrid grid;
        ParameterDialog d(nullptr, grid);
        int last = valueCount(parameter) - 1;
        // A box can be reached by parameter and value index or by flat id; both ways must give the
        // same widget, compared here by pointer.
        QCOMPARE(d.checkBox(parameter, 0), d.checkBox(firstId));
        QCOMPARE(d.checkBox(parameter, last), d.checkBox(lastId));
        QCOMPARE(d.checkBox(firstId)->text(), firstLabel);
        QCOMPARE(d.checkBox(lastId)->text(), lastLabel);
        // The id is stored twice, as the controlId property and as the object name that findChild
        // searches by.
        QCOMPARE(d.checkBox(firstId)->property("controlId").toInt(), firstId);
        QCOMPARE(d.findChild<QCheckBox*>(QString::number(lastId)), d.checkBox(lastId));
    }

    void hasEveryControlOnce() {
        SelectionGrid grid;
        ParameterDialog d(nullptr, grid);
        QCOMPARE(d.findChildren<QCheckBox*>().size(), qsizetype(kValueCountTotal));
        // 1199 and 1314 are the ids just outside the range; they must give null and not a
        // neighbouring widget.
        QVERIFY(d.checkBox(1199) == nullptr);
        QVERIFY(d.checkBox(1314) == nullptr);
        QCOMPARE(d.windowTitle(), QString("Parameter Space Definition"));
        QCOMPARE(d.clearAllButton()->text(), QString("Clr All"));
        QCOMPARE(d.clearAllButton()->objectName(), QString("1401"));
        QCOMPARE(d.setAllButton()->text(), QString("Set All"));
        QCOMPARE(d.setAllButton()->objectName(), QString("1402"));
        QCOMPARE(d.okButton()->text(), QString("Ok"));
        QCOMPARE(d.cancelButton()->text(), QString("Cancel"));
    }

    void layoutFollowsTheDialogUnitsOfItsFont() {
        SelectionGrid grid;
        ParameterDialog d(nullptr, grid);
        // The expected rectangles are converted with the dialog's own font, so the test holds for
        // whichever font the platform supplies.
        DialogUnits du(d.font());
        QCOMPARE(d.size(), QSize(du.x(453), du.y(357)));
        QCOMPARE(d.checkBox(1200)->geometry(), du.rect(16, 25, 29, 10));
        QCOMPARE(d.checkBox(1209)->geometry(), du.rect(16, 115, 29, 10)); // 64K, tenth of ten
        QCOMPARE(d.checkBox(1240)->geometry(), du.rect(15, 156, 29, 10));
        QCOMPARE(d.checkBox(1268)->geometry(), du.rect(15, 225, 29, 10));
        // Voltages fill columns of four, top to bottom. The last one has index 31 = 7 * 4 + 3,
        // which is the fourth box of the eighth column, at 225 + 3 * 10 = 255.
        QCOMPARE(d.checkBox(1282)->geometry(), du.rect(192, 225, 29, 10)); // 1.0
        QCOMPARE(d.checkBox(1286)->geometry(), du.rect(224, 225, 29, 10)); // 1.4 opens column 2
        QCOMPARE(d.checkBox(1313)->geometry(), du.rect(411, 255, 29, 10)); // 4.1
        QCOMPARE(d.okButton()->geometry(), du.rect(130, 329, 50, 14));
        QCOMPARE(d.cancelButton()->geometry(), du.rect(187, 329, 50, 14));
        QCOMPARE(d.clearAllButton()->geometry(), du.rect(393, 10, 50, 14));
        QCOMPARE(d.setAllButton()->geometry(), du.rect(393, 28, 50, 14));

        // No two check boxes overlap and all of them lie inside the dialog.
        QList<QCheckBox*> boxes = d.findChildren<QCheckBox*>();
        // The inner loop starts after a, so each pair is compared once and no box is compared with
        // itself.
        for (int a = 0; a < boxes.size(); ++a) {
            QVERIFY(d.rect().contains(boxes[a]->geometry()));
            for (int b = a + 1; b < boxes.size(); ++b)
                QVERIFY2(!boxes[a]->geometry().intersects(boxes[b]->geometry()),
                         qPrintable(boxes[a]->text() + " / " + boxes[b]->text()));
        }
    }

    void opensWithTheGridsSelection() {
        SelectionGrid grid;
        ParameterDialog d(nullptr, grid);
        // A fresh grid selects one default value for each of the 19 parameters.
        QCOMPARE(checkedCount(d), 19);
        QStringList checked;
        for (int p = 0; p < kParameterCount; ++p)
            for (int j = 0; j < valueCount(p); ++j)
                if (d.checkBox(p, j)->isChecked()) checked << d.checkBox(p, j)->text();
        QCOMPARE(checked, QStringList({"32K", "16", "1", "32K", "16", "1", "32", "Bi", "32", "Bi",
                                       "32", "Bi", "32", "Bi", "32", "Bi", "32", "Bi", "2.8"}));

        // Any other grid shows as it is; flags beyond a row's count are not boxes at all.
        grid.flags[ICacheSize][0] = 1;
        // The 7 shows that any non-zero flag checks its box, not just 1. Index 3 of CpuIBusCode
        // lies past its three values; used as an offset it would reach id 1244 + 3 = 1247, a box
        // of the next parameter. So only two of the three new flags show, and 19 + 2 = 21.
        grid.flags[SupplyVoltage][31] = 7;
        grid.flags[CpuIBusCode][3] = 1;
        ParameterDialog other(nullptr, grid);
        QVERIFY(other.checkBox(1200)->isChecked());
        QVERIFY(other.checkBox(1313)->isChecked());
        QVERIFY(!other.checkBox(1247)->isChecked()); // the next row's first box
        QCOMPARE(checkedCount(other), 21);
    }

    // Follows the grid through both buttons: Clr All leaves its 19 flags alone, the refused OK
    // empties it, and Cancel afterwards does not bring the old selection back.
    void clearAllThenOkIsRefusedAndCancelKeepsTheEmptyGrid() {
        SelectionGrid grid;
        ParameterDialog d(nullptr, grid);
        d.show();
        QTest::mouseClick(d.clearAllButton(), Qt::LeftButton);
        QCOMPARE(checkedCount(d), 0);
        QCOMPARE(flagCount(grid), 19); // the buttons leave the grid alone

        // The catcher must exist before the click. OK shows its message modally, so mouseClick
        // returns only after the catcher's timer, running in the box's own event loop, has closed
        // it.
        MessageBoxCatcher catcher;
        QTest::mouseClick(d.okButton(), Qt::LeftButton);
        QCOMPARE(catcher.texts, QStringList{"Some of the parameters are undefined!"});
        QCOMPARE(catcher.captions, QStringList{"Corvida"});
        QCOMPARE(catcher.icons.value(0), QMessageBox::Critical);
        QVERIFY(d.isVisible());
        QCOMPARE(flagCount(grid), 0);

        QTest::mouseClick(d.cancelButton(), Qt::LeftButton);
        QVERIFY(!d.isVisible());
        QCOMPARE(d.result(), int(QDialog::Rejected));
        QCOMPARE(flagCount(grid), 0);
        // The size is a product over the parameters, so one without values is enough to make it 0.
        QCOMPARE(spaceSize(decodeSelection(grid)), 0u);
    }

    void oneEmptyRowIsReportedOnce() {
        SelectionGrid grid;
        ParameterDialog d(nullptr, grid);
        d.show();
        // Index 0 is the only value this parameter has by default, so its row is now empty, while
        // the extra cache size is a valid change made in the same go.
        d.checkBox(MemBusAddrCode, 0)->setChecked(false);
        d.checkBox(ICacheSize, 0)->setChecked(true);
        MessageBoxCatcher catcher;
        QTest::mouseClick(d.okButton(), Qt::LeftButton);
        QCOMPARE(catcher.texts.size(), 1);
        QVERIFY(d.isVisible());
        // Stored before being checked: the new value is in, the empty row is empty.
        QCOMPARE(grid.flags[ICacheSize][0], uint8_t(1));
        QCOMPARE(grid.flags[MemBusAddrCode][0], uint8_t(0));

        // Any one value repairs the row; it need not be the default that was removed.
        d.checkBox(MemBusAddrCode, 2)->setChecked(true);
        QTest::mouseClick(d.okButton(), Qt::LeftButton);
        // Still one text from the first attempt, so the second OK showed no box.
        QCOMPARE(catcher.texts.size(), 1);
        QCOMPARE(d.result(), int(QDialog::Accepted));
        QCOMPARE(grid.flags[MemBusAddrCode][2], uint8_t(1));
    }

    void setAllThenOkStoresEveryValue() {
        SelectionGrid grid;
        ParameterDialog d(nullptr, grid);
        d.show();
        QTest::mouseClick(d.setAllButton(), Qt::LeftButton);
        QCOMPARE(checkedCount(d), kValueCountTotal);
        // Here the catcher proves that no message appears, and it would keep the test from hanging
        // on one that did.
        MessageBoxCatcher catcher;
        QTest::mouseClick(d.okButton(), Qt::LeftButton);
        QVERIFY(catcher.texts.isEmpty());
        QCOMPARE(d.result(), int(QDialog::Accepted));
        QVERIFY(!d.isVisible());
        QCOMPARE(flagCount(grid), kValueCountTotal);
        // The flags past a row's value count have no box and must stay 0 after storing, or
        // flagCount would exceed the number of boxes.
        for (int p = 0; p < kParameterCount; ++p)
            for (int j = valueCount(p); j < kMaxValueCount; ++j)
                QCOMPARE(grid.flags[p][j], uint8_t(0));
    }

    // Picks the first and last voltage without anything between them, so a selection that was
    // stored as a range would fail.
    void voltageExtremesOnly() {
        SelectionGrid grid;
        ParameterDialog d(nullptr, grid);
        d.show();
        d.checkBox(SupplyVoltage, defaultIndex(SupplyVoltage))->setChecked(false);
        // The click is aimed near the left edge, where the indicator sits; without a position
        // mouseClick takes the centre of the widget, which may lie beyond the area a check box
        // reacts to.
        QTest::mouseClick(d.checkBox(1282), Qt::LeftButton, {}, QPoint(5, 5));
        QTest::mouseClick(d.checkBox(1313), Qt::LeftButton, {}, QPoint(5, 5));
        QTest::mouseClick(d.okButton(), Qt::LeftButton);
        QCOMPARE(d.result(), int(QDialog::Accepted));
        SelectedValues values = decodeSelection(grid);
        QCOMPARE(values[SupplyVoltage].count, 2u);
        // Voltages are held as integers in tenths of a volt: 10 is 1.0 V and 41 is 4.1 V.
        QCOMPARE(values[SupplyVoltage].values[0], 10);
        QCOMPARE(values[SupplyVoltage].values[1], 41);
        // 18 untouched defaults plus the two voltages.
        QCOMPARE(flagCount(grid), 20);
    }

    // The label and both totals must follow each change at once, without OK, whether it comes from
    // a mouse click, setChecked, a caption or Set All.
    void liveCountFollowsTheBoxesAndTheCaptions() {
        SelectionGrid grid;
        ParameterDialog d(nullptr, grid);
        d.show();
        QCOMPARE(d.countLabel()->text(),
                 QString("1 configurations selected\nnone refused by the platform"));
        QTest::mouseClick(d.checkBox(1282), Qt::LeftButton, {}, QPoint(5, 5)); // 1.0 V
        d.checkBox(ICacheSize, 0)->setChecked(true);                           // 128 bytes
        // Two voltages times two i$ sizes, with one value for everything else.
        QCOMPARE(d.selectedSpace(), uint64_t(4));
        QVERIFY(d.countLabel()->text().startsWith("4 configurations selected"));

        // A click on a caption selects every value of its parameter; 16 ways of 16-byte lines
        // do not fit in 128 bytes.
        QTest::mouseClick(d.captionButton(ICacheAssoc), Qt::LeftButton);
        QCOMPARE(d.selectedSpace(), uint64_t(20));
        // All five associativities make 2 * 2 * 5 = 20. A 128-byte cache has room for 128 / 16 = 8
        // lines, so only 16 ways is refused, once for each of the two voltages.
        QCOMPARE(d.refusedSpace(), uint64_t(2));
        QCOMPARE(d.countLabel()->text(),
                 QString("20 configurations selected\n2 refused by the platform (a cache "
                         "smaller than one line per way)"));
        // A second click selects none.
        QTest::mouseClick(d.captionButton(ICacheAssoc), Qt::LeftButton);
        for (int j = 0; j < valueCount(ICacheAssoc); ++j)
            QVERIFY(!d.checkBox(ICacheAssoc, j)->isChecked());
        // One parameter without values brings the whole count to 0, however many the others have.
        QCOMPARE(d.selectedSpace(), uint64_t(0));
        QVERIFY(d.countLabel()->text().contains("a parameter has no value"));
        QTest::mouseClick(d.setAllButton(), Qt::LeftButton);
        // The expected value is built from a grid with every row selected. The full product no
        // longer fits in 32 bits, hence spaceSize64 here and not spaceSize.
        QCOMPARE(d.selectedSpace(), spaceSize64(decodeSelection([] {
                     SelectionGrid all;
                     for (int p = 0; p < kParameterCount; ++p)
                         all.selectAll(p);
                     return all;
                 }())));
        QCOMPARE(flagCount(grid), 19); // counting never touches the grid
    }

    // The columns hold value indices, not values: index 8 of the sizes is 32K and index 2 of the
    // lines is 16. With a 128-byte cache, 6 of the 25 line and way pairs need more than 128 bytes,
    // such as 32-byte lines with 8 ways, which take 256.
    void refusedCountMatchesEnumeration_data() {
        QTest::addColumn<QList<int>>("sizes"); // value indices, for both caches
        QTest::addColumn<QList<int>>("lines");
        QTest::addColumn<QList<int>>("assocs");
        QTest::addColumn<int>("voltages");
        QTest::newRow("default") << QList<int>{8} << QList<int>{2} << QList<int>{0} << 1;
        QTest::newRow("smallest cache, every line and way")
            << QList<int>{0} << QList<int>{0, 1, 2, 3, 4} << QList<int>{0, 1, 2, 3, 4} << 1;
        QTest::newRow("mixed, three voltages")
            << QList<int>{0, 1, 3, 9} << QList<int>{1, 4} << QList<int>{0, 2, 4} << 3;
        QTest::newRow("everything") << QList<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}
                                    << QList<int>{0, 1, 2, 3, 4} << QList<int>{0, 1, 2, 3, 4} << 32;
    }
    void refusedCountMatchesEnumeration() {
        QFETCH(QList<int>, sizes);
        QFETCH(QList<int>, lines);
        QFETCH(QList<int>, assocs);
        QFETCH(int, voltages);
        SelectionGrid grid;
        // Both caches point at the same index lists, so i$ and d$ always get the same selection.
        const std::pair<int, QList<int>*> rows[] = {{ICacheSize, &sizes},   {ICacheLine, &lines},
                                                    {ICacheAssoc, &assocs}, {DCacheSize, &sizes},
                                                    {DCacheLine, &lines},   {DCacheAssoc, &assocs}};
        for (auto [p, indices] : rows) {
            // A new grid already holds its defaults; without clearing the row they would be
            // counted along with the test's values.
            grid.clearRow(p);
            for (int j : *indices)
                grid.select(p, j);
        }
        grid.clearRow(SupplyVoltage);
        for (int j = 0; j < voltages; ++j)
            grid.select(SupplyVoltage, j);
        // For the row "everything" this walks 250 * 250 = 62500 cache combinations; the 32
        // voltages enter only as a factor.
        const uint64_t expected = refusedByEnumeration(grid);
        QCOMPARE(refusedConfigurations(decodeSelection(grid)), expected);
        ParameterDialog d(nullptr, grid);
        // The dialog must arrive at the same number from its boxes as soon as it is built, with no
        // click needed.
        QCOMPARE(d.refusedSpace(), expected);
    }

    // The unit stands on a second line. Code captions have none, and the voltage caption keeps its
    // unit on the same line.
    void captionsCarryUnitsAndNeverOverlap() {
        SelectionGrid grid;
        ParameterDialog d(nullptr, grid);
        QCOMPARE(d.captionButton(ICacheSize)->text(), QString("i$ size\n(bytes)"));
        QCOMPARE(d.captionButton(DCacheAssoc)->text(), QString("d$ assoc\n(ways)"));
        QCOMPARE(d.captionButton(CpuDBusAddrWidth)->text(), QString("m-d$ a width\n(bits)"));
        QCOMPARE(d.captionButton(CpuDBusAddrCode)->text(), QString("m-d$ a code"));
        QCOMPARE(d.captionButton(SupplyVoltage)->text(), QString("Supply Voltage (V)"));
        QList<QWidget*> others;
        for (QCheckBox* box : d.findChildren<QCheckBox*>())
            others << box;
        for (int p = 0; p < kParameterCount; ++p) {
            QToolButton* caption = d.captionButton(p);
            const QFontMetrics metrics(caption->font());
            for (const QString& line : caption->text().split('\n'))
                QVERIFY2(metrics.horizontalAdvance(line) < caption->width(), qPrintable(line));
            // Room for two lines is asked of every caption, even those that use only one.
            QVERIFY(metrics.height() * 2 <= caption->height());
            QVERIFY(d.rect().contains(caption->geometry()));
            for (QWidget* other : others)
                QVERIFY2(!caption->geometry().intersects(other->geometry()),
                         qPrintable(caption->text()));
            // Adding the caption after its own check means later captions are compared with it, so
            // every pair of captions is covered once.
            others << caption;
        }
        QVERIFY(!d.countLabel()->geometry().intersects(d.setAllButton()->geometry()));
    }

    // The main text stays fixed; the parameters without a value go into the informative text.
    void undefinedParametersAreNamedAfterTheMessage() {
        SelectionGrid grid;
        ParameterDialog d(nullptr, grid);
        d.show();
        QTest::mouseClick(d.setAllButton(), Qt::LeftButton);
        // After Set All the row is already full, so this one click on the caption empties it.
        QTest::mouseClick(d.captionButton(ICacheSize), Qt::LeftButton);
        QTest::mouseClick(d.captionButton(CpuDBusAddrCode), Qt::LeftButton);
        MessageBoxCatcher catcher;
        QTest::mouseClick(d.okButton(), Qt::LeftButton);
        QCOMPARE(catcher.texts, QStringList{"Some of the parameters are undefined!"});
        // The names come in parameter order, and the line break of a caption becomes a space: "i$
        // size\n(bytes)" is listed as "i$ size (bytes)".
        QCOMPARE(catcher.infos,
                 QStringList{"No value is selected for: i$ size (bytes), m-d$ a code."});
        QVERIFY(d.isVisible());
    }

    void cancelLeavesTheGridAsItWas() {
        SelectionGrid grid;
        ParameterDialog d(nullptr, grid);
        d.show();
        QTest::mouseClick(d.setAllButton(), Qt::LeftButton);
        QTest::mouseClick(d.cancelButton(), Qt::LeftButton);
        QCOMPARE(d.result(), int(QDialog::Rejected));
        QCOMPARE(flagCount(grid), 19);
        // Index 18 is the default voltage, 1.0 + 18 * 0.1 = 2.8 V.
        QCOMPARE(grid.flags[SupplyVoltage][18], uint8_t(1));
    }
};

// Widgets need a QApplication, which this main creates. The moc file is included below because the
// Q_OBJECT class is defined in this source file.
QTEST_MAIN(ParameterDialogTest)
#include "parameter_dialog_test.moc"
