#pragma once
// The comparison of sensors: the largest displacement of each against time,
// on one chart.

#include "calc/Overview.h"

#include <QDialog>

#include <memory>
#include <vector>

namespace Ui {
class frmCompare;
}

namespace rv {

class frmCompare : public QDialog {
    Q_OBJECT

public:
    struct Sensor {
        QString id;
        DisplacementSeries series;
    };
    // At most kMaxCompared sensors, each with a colour of its own.
    static constexpr int kMaxCompared = 8;
    frmCompare(const std::vector<Sensor>& sensors, QWidget* parent = nullptr);
    ~frmCompare() override;

    Ui::frmCompare* ui() const { return ui_.get(); }

private:
    std::unique_ptr<Ui::frmCompare> ui_;
};

}  // namespace rv
