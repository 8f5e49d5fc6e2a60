// winInspection: the sheet "Inspection Summary" that asks whether to remove the unmeasured files
// and which bit rate to keep. It removes nothing itself; its caller does.
#pragma once

#include <string>
#include <vector>

#include <QDialog>
#include <QString>

class QComboBox;
class QLabel;
class StandardButtons;

class winInspection : public QDialog {
public:
    winInspection();

    StandardButtons* StandardButtons1() const { return standardButtons1_; }
    QLabel* lblUnknown() const { return lblUnknown_; }
    QComboBox* popRemove() const { return popRemove_; }
    QLabel* lblMultiple() const { return lblMultiple_; }
    QComboBox* popBitRates() const { return popBitRates_; }

    void StandardButtons1_CancelButtonAction();
    void StandardButtons1_OkButtonAction();

    // Fills the sheet from the counts, shows it window-modal over parent and waits for OK or
    // Cancel. After OK: removeUnknown, and keepRate when rates were offered (empty while no rate
    // is chosen). Returns true after OK; Cancel leaves both arguments as they were.
    bool Display(QWidget* parent, int unknownCount, const std::vector<std::string>& rates, bool& removeUnknown,
                 QString& keepRate);

protected:
    // Escape and the close box: as Cancel.
    void reject() override;

private:
    // Hides the sheet with the answer; location names the handler for an exception report.
    void Finish(bool doChanges, const char* location);

    StandardButtons* standardButtons1_ = nullptr;
    QLabel* lblUnknown_ = nullptr;
    QComboBox* popRemove_ = nullptr;
    QLabel* lblMultiple_ = nullptr;
    QComboBox* popBitRates_ = nullptr;
    bool m_DoChanges = false;
};
