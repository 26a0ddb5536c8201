#pragma once
// Editing the site's trigger levels and reading interval: they stand for
// every sensor that has none of its own.

#include <QObject>

#include <array>

class QLineEdit;

namespace Ui {
class SiteLevelsPanel;
}

namespace rv {

struct AppState;

class SiteLevelsEditor : public QObject {
    Q_OBJECT

public:
    SiteLevelsEditor(AppState& s, Ui::SiteLevelsPanel& ui, QObject* parent = nullptr);

    // Shows the stored levels (the reading interval is 7 days unless set).
    void showSiteLevels();
    // Stores the levels typed; a box that cannot be stored is named to the
    // user, keeps the focus, and nothing is stored. False then.
    bool cmdSaveSiteLevels_Click();

private:
    std::array<QLineEdit*, 5> boxes() const;

    AppState& s_;
    Ui::SiteLevelsPanel& ui_;
};

}  // namespace rv
