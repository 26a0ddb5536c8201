#include "logger/SlugImport.h"

#include "app/AppState.h"
#include "app/ErrorLog.h"
#include "logger/LoggerFile.h"
#include "logger/LoggerRules.h"
#include "logger/frmSlugData.h"
#include "platform/Errors.h"
#include "readings/ReadingsPanel.h"

#include <QComboBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QIntValidator>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

namespace rv {

SlugImport::SlugImport(AppState& s, Widgets ui, ReadingsPanel& panel, QObject* parent)
    : QObject(parent), s_(s), ui_(ui), panel_(panel) {
    connect(ui_.imgAddSlugData, &QToolButton::clicked, this, &SlugImport::imgAddSlugData_Click);

    // The interval list sits beside the "Import" image: hours between the
    // readings the import window marks to begin with.
    auto* box = new QWidget(ui_.tools->parentWidget());
    box->setObjectName(QStringLiteral("fraSlugInt"));
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    auto* caption = new QLabel(QStringLiteral("&Interval (h):"), box);
    caption->setObjectName(QStringLiteral("lblSlugInt"));
    cboSlugInt_ = new QComboBox(box);
    cboSlugInt_->setObjectName(QStringLiteral("cboSlugInt"));
    cboSlugInt_->setEditable(true);
    cboSlugInt_->setValidator(new QIntValidator(0, 87600, cboSlugInt_));
    cboSlugInt_->addItems({QStringLiteral("1"), QStringLiteral("8"), QStringLiteral("24")});
    cboSlugInt_->setCurrentIndex(2);
    cboSlugInt_->setToolTip(QStringLiteral("Hours between the logger readings marked for import"));
    caption->setBuddy(cboSlugInt_);
    layout->addWidget(caption);
    layout->addWidget(cboSlugInt_);
    ui_.tools->addWidget(box, 2, 2, Qt::AlignLeft | Qt::AlignVCenter);
}

void SlugImport::imgAddSlugData_Click() {
    try {
        // What was typed on the panel is stored first.
        if (!panel_.SaveReadings())
            return;
        // The sensor the rows will be appended to.
        s_.CurrentInstrumentID = s_.SensorsRS.Field(QStringLiteral("InstrumentID")).toString();
        // The logger file.
        const auto chosen = s_.prompts->OpenFileName(QStringLiteral("Import DataFiles"), QString(),
                                                     QStringLiteral("Text (*.txt *.TXT)"));
        if (!chosen || chosen->isEmpty())
            return;
        const QString path = *chosen;
        // A file not named for the sensor is taken only if the user says so.
        if (!loggerFileNameMatches(path, s_.CurrentInstrumentID)) {
            const Answer a = s_.prompts->MsgBox(
                QStringLiteral("WARNING:") + vbCrLf + QFileInfo(path).fileName() +
                    QStringLiteral(" is not a match for the current sensor of ") + s_.CurrentInstrumentID + vbCrLf +
                    QStringLiteral("Are you sure you want to append this data to the database?") + vbCrLf + vbCrLf +
                    QStringLiteral("This may cause undesirable results including corruption and "
                                   "loss of database"),
                Buttons::YesNo, Icon::Exclamation, QStringLiteral("Quellstone's ROCKVISOR"), Answer::No);
            if (a != Answer::Yes)
                return;
        }
        // The file is read; one that cannot be is named and nothing is imported.
        try {
            OpenSlugData(s_, path);
        } catch (const std::exception& e) {
            LogError(s_, e, QStringLiteral(" imgAddSlugData_Click"));
            s_.prompts->MsgBox(QStringLiteral("The file ") + QFileInfo(path).fileName() +
                                   QStringLiteral(" could not be read; nothing was imported.") + vbCrLf +
                                   QString::fromUtf8(e.what()),
                               Buttons::OK, Icon::Exclamation, QStringLiteral("Quellstone's ROCKVISOR"));
            return;
        }
        // An empty choice or a vanished file is told; otherwise the import window opens.
        if (s_.NoSlugData) {
            s_.prompts->MsgBox(QStringLiteral("There was no data found for this sensor."), Buttons::OK,
                               Icon::Information);
            return;
        }
        frmSlugData form(s_, panel_, cboSlugInt_, ui_.imgAddSlugData->window());
        form.exec();
    } catch (const std::exception& e) {
        s_.SlugData.reset();
        LogError(s_, e, QStringLiteral(" imgAddSlugData_Click"));
    }
}

}  // namespace rv
