#include "readings/Datasheet.h"

#include "app/AppState.h"
#include "app/ErrorLog.h"
#include "readings/ReadingsPanel.h"
#include "readings/frmDatasheet.h"
#include "ui_ReadingsTab.h"

namespace rv {

Datasheet::Datasheet(AppState& s, Ui::ReadingsTab& ui, ReadingsPanel& panel, QObject* parent)
    : QObject(parent), s_(s), ui_(ui), panel_(panel) {
    connect(ui_.imgDatasheet, &QToolButton::clicked, this, &Datasheet::imgDatasheet_Click);
}

void Datasheet::imgDatasheet_Click() {
    try {
        // A value on the panel that cannot be stored keeps the user there.
        if (!panel_.SaveReadings())
            return;
        const QString id = s_.SensorsRS.Field(QStringLiteral("InstrumentID")).toString();
        // The datasheet returns to the reading shown now.
        Recordset& rs = s_.ReadingsRS;
        if (rs.IsOpen() && !rs.BOF() && !rs.EOF_())
            s_.ReadingBookmark = rs.GetBookmark();
        rs.Close();
        s_.CurrentInstrumentID = id;
        frmDatasheet sheet(s_, panel_, ui_.txtRcount->window());
        sheet.exec();
    } catch (const std::exception& e) {
        LogError(s_, e, QStringLiteral(" imgDatasheet_Click"));
    }
}

}  // namespace rv
