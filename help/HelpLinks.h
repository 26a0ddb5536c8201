#pragma once
// The three ways out of the program on the Utilities tab: the user manual,
// the maker's web site and the About window. None touches the database.

#include <QObject>
#include <QString>

class QWidget;

namespace Ui {
class HelpPanel;
}

namespace rv {

struct AppState;

// The maker's web site.
inline const QString kWebSiteAddress = QStringLiteral("https://www.quellstone.example");

class HelpLinks : public QObject {
public:
    // owner: the window the About window belongs to.
    HelpLinks(AppState& s, Ui::HelpPanel& ui, QWidget* owner, QObject* parent = nullptr);

    // Opens the manual with the user's PDF viewer (or says where it is).
    void imgHelp_Click();
    // Opens the web site in the user's browser (or says that none opened).
    void imgInternet_Click();
    // Shows the About window until its OK button is pressed.
    void imgAbout_Click();

private:
    AppState& s_;
    QWidget* owner_;
};

}  // namespace rv
