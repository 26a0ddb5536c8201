/*
 * Moves one sensor's details between the current row of the shared SensorsRS and the
 * identification and installation tabs. fillfields copies each column into its box, then emits
 * sensorShown and redraws the readings summary. savefields goes the other way. It checks numbers,
 * dates, E and the trigger levels, writes what passes and calls Update. It then emits
 * sensorStored, writes the levels to their own store, and returns false when a box was refused, so
 * that callers keep the user on the sensor. ConfigureForm and showHeadOption fit the boxes to the
 * site profile and to the head position. shown_ and summaryOf_ remember which sensor, and which
 * state of its readings, is on screen.
 */
#include "sensors/SensorRecord.h"

#include "app/AppState.h"
#include "app/ErrorLog.h"
#include "calc/AnchorLocations.h"
#include "calc/CalcReltoRoof.h"
#include "calc/Overview.h"
#include "platform/BoxColour.h"
#include "platform/Errors.h"
#include "platform/KeyFilter.h"
#include "sensors/SensorRules.h"
#include "store/Monitoring.h"
#include "store/NumberFormat.h"
#include "store/ReadingTable.h"
#include "store/RunRecordsets.h"
#include "ui_FilterPanel.h"
#include "ui_IdentificationTab.h"
#include "ui_InstallationTab.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>

#include <array>
#include <cmath>

namespace rv {

namespace {

// A null column becomes an empty string.
QString fieldText(const Recordset& rs, const QString& name) {
    const QVariant v = rs.Field(name);
    return v.isNull() ? QString() : v.toString();
}

// The readings of a sensor as a few lines and a table of the latest
// displacement of each anchor and load of each segment.
QString readingsSummaryHtml(const ReadingSpan& span, const LatestValues& latest, const QString& noLoads,
                            bool eAssumed) {
    // The default QLocale gives the counts and values the user's digit grouping and decimal mark.
    const QLocale locale;
    // The summary stops at the first missing stage: no readings, fewer than two plotted readings,
    // or no computed movement. Each stage has its own closing line.
    if (span.count == 0)
        return QStringLiteral("No readings yet.");
    QString html = QStringLiteral("<p>") + locale.toString(span.count) +
                   (span.count == 1 ? QStringLiteral(" reading") : QStringLiteral(" readings"));
    if (!span.first.isEmpty())
        html += QStringLiteral(", from ") + programDateTimeText(span.first).toHtmlEscaped() + QStringLiteral(" to ") +
                programDateTimeText(span.last).toHtmlEscaped();
    html += QStringLiteral(".</p>");
    if (latest.plotted < 2)
        return html + QStringLiteral("<p>No movement is computed: fewer than 2 readings are marked Plot Temporal.</p>");
    html += QStringLiteral("<p>Latest reading marked Plot Temporal: ") +
            programDateTimeText(latest.fullDate).toHtmlEscaped() + QStringLiteral("</p>");
    const ReadingValues& v = latest.values;
    // The table is drawn when any anchor or the welded ring has a displacement; loads alone do not
    // bring it up.
    bool anyDisp = v.weldedRing.has_value();
    for (const auto& d : v.disp)
        anyDisp = anyDisp || d.has_value();
    if (!anyDisp)
        return html + QStringLiteral("<p>Its movement is not computed: a channel of it or of the first plotted "
                                     "reading is not a number.</p>");
    // Two decimals in the locale's form, so 3.14159 becomes "3.14".
    const auto number = [&](double value) { return locale.toString(value, 'f', 2); };
    html += QStringLiteral("<table cellspacing=\"0\" cellpadding=\"2\"><tr><th align=\"left\"></th>"
                           "<th align=\"right\">Displacement (mm)</th><th width=\"24\"></th>"
                           "<th align=\"left\"></th><th align=\"right\">Load (kN)</th></tr>");
    // Indices 1 to 5 of disp and load are read as anchors and segments 1 to 5. A row is skipped
    // when it has neither value, and a missing value leaves its cell empty.
    for (std::size_t k = 1; k <= 5; ++k) {
        if (!v.disp[k] && !v.load[k])
            continue;
        html += QStringLiteral("<tr><td>Anchor %1</td><td align=\"right\">").arg(k) +
                (v.disp[k] ? number(*v.disp[k]) : QString()) + QStringLiteral("</td><td></td><td>");
        if (v.load[k])
            html += QStringLiteral("Segment %1</td><td align=\"right\">").arg(k) + number(*v.load[k]);
        else
            html += QStringLiteral("</td><td>");
        html += QStringLiteral("</td></tr>");
    }
    if (v.weldedRing)
        html += QStringLiteral("<tr><td>Welded ring</td><td align=\"right\">") + number(*v.weldedRing) +
                QStringLiteral("</td></tr>");
    html += QStringLiteral("</table>");
    // A note under the table says why loads are missing, or that E was taken as 205 GPa.
    if (!latest.loads)
        html += QStringLiteral("<p>Loads are not computed: ") + noLoads.toHtmlEscaped() + QStringLiteral(".</p>");
    else if (eAssumed)
        html += QStringLiteral("<p>Loads with E of 205 GPa (no E is given).</p>");
    return html;
}

std::array<QLineEdit*, 5> nodeBoxes(const SensorWidgets& ui) {
    return {ui.id.txtNode_1, ui.id.txtNode_2, ui.id.txtNode_3, ui.id.txtNode_4, ui.id.txtNode_5};
}

}  // namespace

SensorRecord::SensorRecord(AppState& s, const SensorWidgets& ui, QObject* parent) : QObject(parent), s_(s), ui_(ui) {
    connect(ui_.inst.cmdSave, &QPushButton::clicked, this, &SensorRecord::cmdSave_Click);
    // A stored bolt changes its movement and loads.
    connect(this, &SensorRecord::sensorStored, this, &SensorRecord::showReadingsSummary);
    connect(ui_.id.cboDestroyed, &QComboBox::activated, this, &SensorRecord::cboDestroyed_Click);
    // Each handler returns the key to let it through, or 0 to drop it.
    new KeyPressFilter(ui_.id.cboDestroyed, [this](int k) { return cboDestroyed_KeyPress(k); });
    for (QLineEdit* box : nodeBoxes(ui_))
        new KeyPressFilter(box, [this](int k) { return txtNode_KeyPress(k); });
    new KeyPressFilter(ui_.inst.txtRecess, [this](int k) { return txtRecess_KeyPress(k); });
    // The length and E take the keys of a number, as the node boxes do.
    new KeyPressFilter(ui_.id.txtLengthofCable, &numberKeyFilter);
    new KeyPressFilter(ui_.id.txtE, &numberKeyFilter);
}

// Empties every box of both tabs and resets the count and the position label; fillfields uses it
// when the recordset has no rows.
void SensorRecord::clearFields() {
    for (QLineEdit* box :
         {ui_.id.txtSensor, ui_.id.txtDateID, ui_.id.txtTypeID, ui_.id.txtSensorNo, ui_.id.txtFamily,
          ui_.id.txtLengthofCable, ui_.inst.txtSensor2, ui_.inst.txtLevel, ui_.inst.txtLocation, ui_.inst.txtBorehole,
          ui_.inst.txtInstallDate, ui_.inst.txtInstallBy, ui_.inst.txtPurpose, ui_.inst.txtRecess, ui_.id.txtE})
        box->clear();
    ui_.inst.txtNotes->clear();
    ui_.id.lblReadingsSummary->clear();
    // Clearing the key means the next showReadingsSummary reads the readings again.
    summaryOf_.clear();
    for (QLineEdit* box : levelBoxes())
        box->clear();
    // Index -1 leaves no cross-section chosen.
    ui_.id.cboXarea->setCurrentIndex(-1);
    for (QLineEdit* box : nodeBoxes(ui_))
        box->clear();
    ui_.filter.txtSCount->setText(QStringLiteral("0"));
    ui_.selector.txtSnav->setText(QStringLiteral("No records"));
    // With shown_ empty, the first sensor shown afterwards resets the bookmark again.
    shown_.clear();
    s_.ReadingBookmark = 0;
}

void SensorRecord::showHeart(bool dead) {
    ui_.id.imgheart->setPixmap(QIcon(dead ? QStringLiteral(":/icons/dead.svg") : QStringLiteral(":/icons/alive.svg"))
                                   .pixmap(ui_.id.imgheart->size()));
}

void SensorRecord::fillfields() {
    Recordset& rs = s_.SensorsRS;
    // With no rows the boxes are emptied. With rows but the cursor off them, only the message is
    // shown and the boxes keep what they showed.
    if (rs.RecordCount() <= 0) {
        clearFields();
        return;
    }
    if (rs.BOF() || rs.EOF_()) {
        s_.prompts->MsgBox(QStringLiteral("Either you are at the first record or the last record."), Buttons::OK,
                           Icon::Exclamation, QStringLiteral("Cannot Fill Fields"));
        return;
    }
    attempt([&] {
        // A reading bookmark is a row of one sensor's table: it means nothing
        // once another sensor is shown.
        const QString id = fieldText(rs, QStringLiteral("InstrumentID"));
        if (id != shown_) {
            shown_ = id;
            s_.ReadingBookmark = 0;
        }
    });
    attempt([&] { ui_.id.txtSensor->setText(fieldText(rs, QStringLiteral("InstrumentID"))); });
    attempt([&] { ui_.id.txtDateID->setText(fieldText(rs, QStringLiteral("DateID"))); });
    attempt([&] { ui_.id.txtTypeID->setText(fieldText(rs, QStringLiteral("TypeID"))); });
    attempt([&] { ui_.id.txtSensorNo->setText(fieldText(rs, QStringLiteral("SensorNo"))); });
    attempt([&] { ui_.id.txtFamily->setText(fieldText(rs, QStringLiteral("Family"))); });
    attempt([&] { ui_.id.txtE->setText(fieldText(rs, QStringLiteral("Eval"))); });
    // A cross-section that is not in the list is still shown as text, with no item chosen.
    attempt([&] {
        const QString size = fieldText(rs, QStringLiteral("Xarea"));
        const int index = ui_.id.cboXarea->findText(size);
        if (index >= 0) {
            ui_.id.cboXarea->setCurrentIndex(index);
        } else {
            ui_.id.cboXarea->setCurrentIndex(-1);
            ui_.id.cboXarea->setCurrentText(size);
        }
    });
    attempt([&] { ui_.filter.txtSCount->setText(QString::number(rs.RecordCount())); });
    attempt([&] { ui_.id.txtLengthofCable->setText(fieldText(rs, QStringLiteral("LengthofCable"))); });
    attempt([&] {
        // The position label reads, for example, "3 of 40".
        ui_.selector.txtSnav->setText(QString::number(rs.AbsolutePosition()) + QStringLiteral(" of ") +
                                      QString::number(rs.RecordCount()));
    });
    attempt([&] { ui_.inst.txtSensor2->setText(fieldText(rs, QStringLiteral("InstrumentID"))); });
    attempt([&] { ui_.inst.txtLevel->setText(fieldText(rs, QStringLiteral("Level"))); });
    attempt([&] { ui_.inst.txtLocation->setText(fieldText(rs, QStringLiteral("Location"))); });
    attempt([&] { ui_.inst.txtBorehole->setText(fieldText(rs, QStringLiteral("Borehole"))); });
    attempt([&] { ui_.inst.txtInstallDate->setText(programDateText(fieldText(rs, QStringLiteral("InstallDate")))); });
    attempt([&] { ui_.inst.txtInstallBy->setText(fieldText(rs, QStringLiteral("InstallBy"))); });
    attempt([&] { ui_.inst.txtPurpose->setText(fieldText(rs, QStringLiteral("Purpose"))); });
    attempt([&] { ui_.inst.txtNotes->setPlainText(fieldText(rs, QStringLiteral("Notes"))); });
    attempt([&] { ui_.inst.txtRecess->setText(fieldText(rs, QStringLiteral("Recess"))); });
    attempt([&] { showLevels(fieldText(rs, QStringLiteral("InstrumentID"))); });
    // A null or zero HeadLocation means the head is at the toe (Option2); any other value means
    // the collar. savefields stores the Option1 state the same way.
    attempt([&] {
        const QVariant head = rs.Field(QStringLiteral("HeadLocation"));
        const bool collar = !head.isNull() && head.toLongLong() != 0;
        ui_.id.Option1->setChecked(collar);
        ui_.id.Option2->setChecked(!collar);
    });
    const auto nodes = nodeBoxes(ui_);
    for (int i = 0; i < 5; ++i)
        attempt([&] {
            nodes[static_cast<std::size_t>(i)]->setText(fieldText(rs, QStringLiteral("NodeLocation%1").arg(i + 1)));
        });

    attempt([&] { SetSensorType(s_, fieldText(rs, QStringLiteral("SensorType"))); });
    // showAnchorLocations comes after the node boxes are filled, and before ConfigureForm, which
    // reads the anchor texts it writes.
    attempt([&] { showAnchorLocations(); });
    attempt([&] {
        const QString destroyed = fieldText(rs, QStringLiteral("Destroyed"));
        // findText gives -1 for a value not in the list, and that leaves no choice shown.
        ui_.id.cboDestroyed->setCurrentIndex(ui_.id.cboDestroyed->findText(destroyed));
        const bool dead = destroyed == QStringLiteral("Yes");
        showHeart(dead);
        // The destruction date is shown only for a destroyed sensor.
        ui_.id.txtDestructionDate->setText(dead ? fieldText(rs, QStringLiteral("DestructionDate")) : QString());
    });

    attempt([&] { SetSensorType(s_, fieldText(rs, QStringLiteral("SensorType"))); });
    attempt([&] { ConfigureForm(); });
    // sensorShown lets the selector list bring this sensor's place up to date.
    attempt([&] { emit sensorShown(fieldText(rs, QStringLiteral("InstrumentID"))); });
    // Shown anew (another sensor, or the database replaced by a restore).
    summaryOf_.clear();
    // Because summaryOf_ was just cleared, the summary is read again unless its label is hidden.
    showReadingsSummary();
}

void SensorRecord::showReadingsSummary() {
    QLabel* label = ui_.id.lblReadingsSummary;
    // Hidden on another tab: read on coming back to it.
    if (!label->isVisibleTo(label->window())) {
        // Clearing the key also stops the cache check below from skipping the read when the label
        // is shown again.
        summaryOf_.clear();
        return;
    }
    QString html;
    try {
        const Recordset& rs = s_.SensorsRS;
        // With no open row or no connection, the label is emptied.
        if (rs.IsOpen() && !rs.BOF() && !rs.EOF_() && s_.DBConnection) {
            const QString id = fieldText(rs, QStringLiteral("InstrumentID"));
            QString noLoads;
            bool eAssumed = false;
            const SensorBolt bolt = currentSensorBolt(s_, &noLoads, &eAssumed);
            // Counting a million readings takes a moment: not again while nothing of them changed.
            const long long changes = s_.DBConnection->tableChanges(id);
            // The key joins the id, the table's change count and the bolt's inputs, as in
            // "1042|17|" followed by the inputs. A change in any of them, or a negative count,
            // leads to a new read.
            const QString of = id + QLatin1Char('|') + QString::number(changes) + QLatin1Char('|') + boltInputs(bolt);
            if (changes >= 0 && of == summaryOf_)
                return;
            // The key is cleared before reading, so a read that throws leaves no key behind and
            // the next call tries again.
            summaryOf_.clear();
            html = readingsSummaryHtml(readReadingSpan(*s_.DBConnection, id),
                                       latestPlottedValues(*s_.DBConnection, id, bolt), noLoads, eAssumed);
            summaryOf_ = of;
        }
    } catch (const std::exception&) {
        // A sensor without its reading table, or a database that cannot be read now.
        html = QStringLiteral("The readings cannot be read.");
    }
    // Every path except the two early returns ends here, including the error text.
    label->setText(html);
}

// Several methods index the boxes by this order: typedLevels, showLevels, and the refusals in
// savefields through firstRefused.
std::array<QLineEdit*, 5> SensorRecord::levelBoxes() const {
    return {ui_.inst.txtAlertDisp, ui_.inst.txtAlarmDisp, ui_.inst.txtAlertLoad, ui_.inst.txtAlarmLoad,
            ui_.inst.txtReadingInterval};
}

// The texts of the five level boxes are collected as typed, in the order of levelBoxes, for
// checkTypedLevels.
TypedLevels SensorRecord::typedLevels() const {
    TypedLevels typed;
    const auto boxes = levelBoxes();
    for (std::size_t b = 0; b < boxes.size(); ++b)
        typed.text[b] = boxes[b]->text();
    return typed;
}

// The sensor's own levels fill the boxes. The site's effective levels, worked out from an empty
// set of own levels, become the placeholders.
void SensorRecord::showLevels(const QString& id) {
    const TriggerLevels own = readSensorLevels(*s_.DBConnection, id);
    const TriggerLevels site = effectiveLevels({}, readSiteLevels(*s_.DBConnection));
    const std::array<std::optional<double>, 5> values = {own.alertDisp, own.alarmDisp, own.alertLoad, own.alarmLoad,
                                                         own.interval};
    const std::array<std::optional<double>, 5> siteValues = {site.alertDisp, site.alarmDisp, site.alertLoad,
                                                             site.alarmLoad, site.interval};
    const auto boxes = levelBoxes();
    for (std::size_t b = 0; b < boxes.size(); ++b) {
        // QString::number gives the shortest form, so 2.5 shows as "2.5" and 30 as "30".
        boxes[b]->setText(values[b] ? QString::number(*values[b]) : QString());
        // An empty box stands for the site's level, which it shows greyed.
        boxes[b]->setPlaceholderText(siteValues[b] ? QString::number(*siteValues[b]) : QString());
    }
}

// The head text and the five anchor texts are written in the order CalcReltoRoof returns them.
void SensorRecord::showAnchorLocations() {
    const AnchorResult r = CalcReltoRoof(s_);
    ui_.inst.txtHead->setText(r.head);
    const std::array<QLineEdit*, 5> anchors = {ui_.inst.txtRelSGanchor_1, ui_.inst.txtRelSGanchor_2,
                                               ui_.inst.txtRelSGanchor_3, ui_.inst.txtRelSGanchor_4,
                                               ui_.inst.txtRelSGanchor_5};
    for (std::size_t i = 0; i < 5; ++i)
        anchors[i]->setText(r.anchors[i]);
}

namespace {

// Whether the stored value of a column differs from the one about to be
// stored (numbers by value, texts as text, a null as an empty text).
bool differs(const Recordset& rs, const QString& column, const QVariant& value) {
    // A stored 1.2 and a new 1.2000000001 do not differ, and a null stored number always differs
    // from a number. Texts compare exactly, so a stored "1.2" and a new "1.20" differ.
    const QVariant stored = rs.Field(column);
    if (value.typeId() == QMetaType::Double)
        return stored.isNull() || std::abs(stored.toDouble() - value.toDouble()) > 1e-9;
    return (stored.isNull() ? QString() : stored.toString()) != value.toString();
}

}  // namespace

bool SensorRecord::savefields() {
    Recordset& rs = s_.SensorsRS;
    // Nothing to store, or a read-only database, counts as stored, so the caller may move on.
    if (rs.RecordCount() <= 0 || s_.ReadOnly)
        return true;
    // What cannot be stored is refused before anything is written; the rest of
    // the record is stored, the refused text stays on screen and the user is
    // kept on the sensor (false) to correct it. A value left as it was stored
    // (by an older program, say) is not the user's doing and is never refused.
    QWidget* refused = nullptr;  // the first box refused, which gets the focus
    QStringList refusals;        // one line per box refused
    bool geometryEdited = false;
    // onRow is fixed before any write. It decides whether an unchanged text may be accepted, and
    // how a failure is reported.
    const bool onRow = !rs.BOF() && !rs.EOF_();
    // A box whose text, ignoring surrounding spaces, equals the stored column is taken as
    // unchanged.
    auto shownAsStored = [&](const QString& column, const QString& text) {
        return onRow && text.trimmed() == fieldText(rs, column).trimmed();
    };
    auto refuse = [&](QWidget* box, const QString& line) {
        refusals << line;
        if (!refused)
            refused = box;
    };
    // A number box: its number as stored text (empty stays empty), or nothing
    // when it is refused.
    auto numberText = [&](QLineEdit* box, const QString& column, const QString& caption,
                          Picture picture) -> std::optional<QString> {
        const QString typed = box->text();
        // An empty box is stored as empty text, and a number is stored in the picture's format.
        // Anything else returns nothing, so its column is not written, and it is refused unless it
        // is the stored text.
        if (typed.trimmed().isEmpty())
            return QString();
        if (const auto value = boxNumber(typed))
            return formatNumber(*value, picture);
        if (!shownAsStored(column, typed))
            refuse(box, QStringLiteral("The ") + caption + QStringLiteral(" \"") + typed.trimmed() +
                            QStringLiteral("\" is not a number and was not saved."));
        return std::nullopt;
    };
    try {
        if (!onRow)
            s_.prompts->MsgBox(QStringLiteral("Either you are at the first record or the last record."), Buttons::OK,
                               Icon::Exclamation, QStringLiteral("Cannot Save Fields"));

        // E: a number by the one rule (empty is 0, as a new box is read); a
        // number far from that of bolt steel is most likely a slip (2050 for
        // 205) and is stored only once the user confirms it.
        double e = 0.0;
        bool storeE = true;
        if (!ui_.id.txtE->text().trimmed().isEmpty()) {
            const auto typed = boxNumber(ui_.id.txtE->text());
            storeE = typed.has_value();
            e = typed.value_or(0.0);
            if (!storeE && !shownAsStored(QStringLiteral("Eval"), ui_.id.txtE->text()))
                refuse(ui_.id.txtE, QStringLiteral("The E \"") + ui_.id.txtE->text().trimmed() +
                                        QStringLiteral("\" is not a number and was not saved."));
        }
        // The question is asked only for a non-empty E that parses, is unusual by unusualModulus
        // and differs from the stored value, so an unchanged unusual E is not asked about again.
        if (storeE && unusualModulus(e) && !ui_.id.txtE->text().trimmed().isEmpty() && onRow &&
            differs(rs, QStringLiteral("Eval"), e)) {
            const Answer sure = s_.prompts->MsgBox(
                QStringLiteral("E = ") + ui_.id.txtE->text().trimmed() +
                    QStringLiteral(" GPa is outside the usual range of bolt steel (150 to 250 GPa).") + vbCrLf +
                    QStringLiteral("Are you sure?"),
                Buttons::YesNo, Icon::Question, QStringLiteral("Quellstone's Rockvisor"), Answer::No);
            if (sure != Answer::Yes) {
                // Declining keeps the stored E and sends the focus to the E box, with no refusal
                // line in the message.
                storeE = false;
                if (!refused)
                    refused = ui_.id.txtE;
            }
        }

        // Without a current row the first write fails into the trap below.
        rs.SetField(QStringLiteral("DateID"), ui_.id.txtDateID->text().trimmed());
        rs.SetField(QStringLiteral("TypeID"), ui_.id.txtTypeID->text().trimmed());
        rs.SetField(QStringLiteral("SensorNo"), ui_.id.txtSensorNo->text().trimmed());
        rs.SetField(QStringLiteral("Family"), ui_.id.txtFamily->text().trimmed());
        // A length counts toward geometryEdited only when it is written and its text differs from
        // the stored text.
        if (const auto length = numberText(ui_.id.txtLengthofCable, QStringLiteral("LengthofCable"),
                                           QStringLiteral("length of the VIREVOZA"), Picture::TwoDecimals)) {
            geometryEdited |= differs(rs, QStringLiteral("LengthofCable"), *length);
            rs.SetField(QStringLiteral("LengthofCable"), *length);
        }
        if (storeE)
            rs.SetField(QStringLiteral("Eval"), e);
        rs.SetField(QStringLiteral("Xarea"), ui_.id.cboXarea->currentText());
        rs.SetField(QStringLiteral("Level"), ui_.inst.txtLevel->text().trimmed());
        rs.SetField(QStringLiteral("Location"), ui_.inst.txtLocation->text().trimmed());
        rs.SetField(QStringLiteral("Borehole"), ui_.inst.txtBorehole->text().trimmed());
        // The install date is kept in the program's date form, so that the
        // date filter finds the bolt; a text that is not such a date is refused.
        const QString typedDate = ui_.inst.txtInstallDate->text().trimmed();
        // An empty box gives a valid optional holding a null QDate, which is stored as empty text.
        // A text that filterDate rejects gives an empty optional.
        const auto installDate = typedDate.isEmpty() ? std::optional<QDate>(QDate()) : filterDate(typedDate);
        if (installDate) {
            rs.SetField(QStringLiteral("InstallDate"),
                        installDate->isValid() ? installDate->toString(QStringLiteral("yyyy/MM/dd")) : QString());
        } else if (typedDate != programDateText(fieldText(rs, QStringLiteral("InstallDate"))).trimmed()) {
            refuse(ui_.inst.txtInstallDate, QStringLiteral("The install date \"") + typedDate +
                                                QStringLiteral("\" is not a valid date and was not saved.") + vbCrLf +
                                                QStringLiteral("Please type a date in the format yyyy/mm/dd"));
        }
        rs.SetField(QStringLiteral("InstallBy"), ui_.inst.txtInstallBy->text().trimmed());
        rs.SetField(QStringLiteral("Purpose"), ui_.inst.txtPurpose->text().trimmed());
        rs.SetField(QStringLiteral("Notes"), ui_.inst.txtNotes->toPlainText().trimmed());
        // The recess is a number (an empty box is no recess and is refused too).
        if (const auto recess = boxNumber(ui_.inst.txtRecess->text())) {
            rs.SetField(QStringLiteral("Recess"), *recess);
        } else if (!shownAsStored(QStringLiteral("Recess"), ui_.inst.txtRecess->text())) {
            WriteLog(s_, QStringLiteral("Err #13: Type mismatch G_savefields"));
            refuse(ui_.inst.txtRecess, QStringLiteral("The head recess \"") + ui_.inst.txtRecess->text().trimmed() +
                                           QStringLiteral("\" is not a number and was not saved."));
        }
        // true stands for the head at the collar, matching how fillfields reads a non-zero value.
        rs.SetField(QStringLiteral("HeadLocation"), ui_.id.Option1->isChecked());
        const auto nodes = nodeBoxes(ui_);
        for (int i = 0; i < 5; ++i) {
            const QString column = QStringLiteral("NodeLocation%1").arg(i + 1);
            if (const auto node = numberText(nodes[static_cast<std::size_t>(i)], column,
                                             QStringLiteral("Node %1").arg(i + 1), Picture::OneOrTwoDecimals)) {
                geometryEdited |= differs(rs, column, *node);
                rs.SetField(column, *node);
            }
        }
        // The anchor locations are redrawn after the node values are set and before Update.
        showAnchorLocations();
        rs.SetField(QStringLiteral("Destroyed"), ui_.id.cboDestroyed->currentText());
        // An empty destruction date box does not overwrite a stored date.
        if (!ui_.id.txtDestructionDate->text().isEmpty())
            rs.SetField(QStringLiteral("DestructionDate"), ui_.id.txtDestructionDate->text());
        // The sensor's trigger levels, checked together (nothing of them is
        // stored while one is refused).
        const LevelsCheck levels = checkTypedLevels(typedLevels(), readSiteLevels(*s_.DBConnection));
        const auto boxes = levelBoxes();
        for (const QString& line : levels.refusals)
            refuse(boxes[static_cast<std::size_t>(levels.firstRefused)],
                   line + QStringLiteral(" The levels were not saved."));
        // Update runs even when boxes were refused; their columns were simply not written.
        rs.Update();
        // sensorStored is connected to showReadingsSummary in the constructor, and to the list's
        // place update by SensorNavigation.
        attempt([&] { emit sensorStored(fieldText(rs, QStringLiteral("InstrumentID"))); });
        // The levels are kept apart from SensorsRS. They are written only after Update, only when
        // none was refused, and only when they differ from those stored.
        if (levels.refusals.isEmpty()) {
            const QString id = fieldText(rs, QStringLiteral("InstrumentID"));
            if (readSensorLevels(*s_.DBConnection, id) != levels.levels)
                writeSensorLevels(*s_.DBConnection, id, levels.levels);
        }
    } catch (const RecordChanged& changed) {
        // Another engineer's edit is kept and shown; the user may type theirs again.
        attempt([&] { rs.CancelUpdate(); });
        // The result of TellChanged is returned as it is, and its callback refills the boxes.
        return TellChanged(s_, QStringLiteral("Sensor ") + ui_.id.txtSensor->text(), changed, [this] { fillfields(); });
    } catch (const std::exception& e) {
        attempt([&] { rs.CancelUpdate(); });
        if (!onRow)
            LogError(s_, e, QStringLiteral(" G_savefields"));
        else
            TellNotStored(s_, QStringLiteral("The details of sensor ") + ui_.id.txtSensor->text(), e,
                          QStringLiteral(" G_savefields"));
        // Any other failure is reported and returns true, so the caller goes on as after a save.
        return true;
    }
    // All refusals are reported together in one message, after the rest of the record was stored.
    if (!refusals.isEmpty())
        s_.prompts->MsgBox(refusals.join(vbCrLf) + vbCrLf + QStringLiteral("The other sensor details were saved."),
                           Buttons::OK, Icon::Exclamation, QStringLiteral("Quellstone's Rockvisor"));
    // The geometry warning comes only when a length or node text changed.
    if (geometryEdited)
        warnGeometry();
    // refused_ keeps the first refused box for focusRefused; it is null after a save with nothing
    // refused.
    refused_ = refused;
    if (refused) {
        refused->setFocus();
        if (auto* box = qobject_cast<QLineEdit*>(refused))
            box->selectAll();
        // false keeps the caller on this sensor, with the refused box focused and its text
        // selected so that the user can type over it.
        return false;
    }
    return true;
}

void SensorRecord::focusRefused() {
    // Does nothing when the last save refused nothing.
    if (!refused_)
        return;
    refused_->setFocus();
    if (auto* box = qobject_cast<QLineEdit*>(refused_.data()))
        box->selectAll();
}

std::optional<GeometryProblem> SensorRecord::geometryOfSensor() const {
    return geometryProblem(anchorInputOfSensor(s_));
}

void SensorRecord::warnGeometry() {
    const auto problem = geometryOfSensor();
    if (!problem)
        return;
    // Stored as typed (the user may be part-way through describing the bolt),
    // but no load is computed from it until it is corrected.
    s_.prompts->MsgBox(QStringLiteral("The anchor locations of sensor ") + ui_.id.txtSensor->text() +
                           QStringLiteral(" cannot give loads: ") + problem->reason + QLatin1Char('.') + vbCrLf +
                           QStringLiteral("Correct the box \"") + problem->caption +
                           QStringLiteral("\" on the 1. Identification tab; until then the load graphs are not "
                                          "drawn for this sensor."),
                       Buttons::OK, Icon::Exclamation, QStringLiteral("Quellstone's Rockvisor"));
}

void SensorRecord::ConfigureForm() {
    try {
        const auto nodes = nodeBoxes(ui_);
        // Every node box starts disabled and grey. When the profile allows editing, the first
        // NodeCount boxes, five at most, are enabled again in white.
        for (QLineEdit* node : nodes) {
            node->setEnabled(false);
            setBase(node, kDisabledGrey);
        }
        // Alt+N reaches either box, as the letter underlined in its caption.
        ui_.id.lblLocation->setText(QLatin1Char('&') + s_.profile.LocationCaption);
        ui_.inst.lblNotes->setText(QLatin1Char('&') + s_.profile.NotesCaption);
        if (s_.profile.NodeLocationsEditable) {
            for (int j = 0; j < std::min(s_.profile.NodeCount, 5); ++j) {
                nodes[static_cast<std::size_t>(j)]->setEnabled(true);
                setBase(nodes[static_cast<std::size_t>(j)], Qt::white);
            }
        }
        // The readings tab labels its channels with the anchors' locations.
        const std::array<QLineEdit*, 5> anchors = {ui_.inst.txtRelSGanchor_1, ui_.inst.txtRelSGanchor_2,
                                                   ui_.inst.txtRelSGanchor_3, ui_.inst.txtRelSGanchor_4,
                                                   ui_.inst.txtRelSGanchor_5};
        QStringList locations;
        // There is one label per channel, five at most, taken from the anchor texts that
        // showAnchorLocations wrote, as in "12.5 m".
        for (int i = 0; i < std::min(s_.profile.ChannelCount, 5); ++i)
            locations << anchors[static_cast<std::size_t>(i)]->text() + QStringLiteral(" m");
        emit channelsConfigured(locations);
    } catch (const std::exception& e) {
        LogError(s_, e, QStringLiteral(" Module1_ConfigureForm"));
    }
}

// The result of savefields is not used here.
void SensorRecord::cmdSave_Click() { savefields(); }

// "Yes" stamps today's date and shows the dead heart. "No" clears the date and shows the live one.
// Any other text leaves both as they are. Every choice is then stored.
void SensorRecord::cboDestroyed_Click() {
    const QString text = ui_.id.cboDestroyed->currentText();
    if (text == QStringLiteral("Yes")) {
        ui_.id.txtDestructionDate->setText(s_.clock->today().toString(QStringLiteral("yyyy/MM/dd")));
        showHeart(true);
    } else if (text == QStringLiteral("No")) {
        ui_.id.txtDestructionDate->clear();
        showHeart(false);
    }
    savefields();
}

// Y or N picks that answer, stores it through cboDestroyed_Click and drops the key. Any other key
// also stores the record, and is dropped unless it is Tab (9).
int SensorRecord::cboDestroyed_KeyPress(int keyAscii) {
    const QChar c(keyAscii);
    if (c == QLatin1Char('Y') || c == QLatin1Char('y')) {
        ui_.id.cboDestroyed->setCurrentIndex(ui_.id.cboDestroyed->findText(QStringLiteral("Yes")));
        cboDestroyed_Click();  // stores the record
    } else if (c == QLatin1Char('N') || c == QLatin1Char('n')) {
        ui_.id.cboDestroyed->setCurrentIndex(ui_.id.cboDestroyed->findText(QStringLiteral("No")));
        cboDestroyed_Click();
    } else {
        savefields();
        // Tab (and Shift+Tab) still moves on to the next box.
        if (keyAscii == 9)
            return keyAscii;
    }
    return 0;
}

int SensorRecord::txtNode_KeyPress(int keyAscii) { return numberKeyFilter(keyAscii); }

int SensorRecord::txtRecess_KeyPress(int keyAscii) {
    // Nothing is stored while the box is typed into: its value is stored (and
    // checked) when the box is left with Tab or Enter, or the record is stored.
    if (keyAscii == 9 || keyAscii == 13)
        return savefields() ? keyAscii : 0;
    // Digits, and the codes 45, 46, 8, 44, 217 and 127, are let through; every other key is
    // dropped.
    const bool digit = keyAscii >= '0' && keyAscii <= '9';
    if (digit || keyAscii == 45 || keyAscii == 46 || keyAscii == 8 || keyAscii == 44 || keyAscii == 217 ||
        keyAscii == 127)
        return keyAscii;
    return 0;
}

void SensorRecord::showHeadOption() {
    const bool collar = ui_.id.Option1->isChecked();
    ui_.inst.lbloption->setText(collar ? QStringLiteral("Option 1 and 2 - Head at Borehole Collar")
                                       : QStringLiteral("Option 3 - Head at Toe"));
    ui_.inst.imgHead->setPixmap(QIcon(collar ? QStringLiteral(":/icons/collar.svg") : QStringLiteral(":/icons/toe.svg"))
                                    .pixmap(ui_.inst.imgHead->size()));
    // The boxes line up with the picture: with the head at the collar the head
    // is at the bottom and anchor 5 at the top; with the head at the toe the
    // head is at the top and anchor 1 just below it.
    const std::array<std::pair<QLabel*, QLineEdit*>, 5> anchors = {
        std::pair{ui_.inst.lblRelAnchor_1, ui_.inst.txtRelSGanchor_1},
        std::pair{ui_.inst.lblRelAnchor_2, ui_.inst.txtRelSGanchor_2},
        std::pair{ui_.inst.lblRelAnchor_3, ui_.inst.txtRelSGanchor_3},
        std::pair{ui_.inst.lblRelAnchor_4, ui_.inst.txtRelSGanchor_4},
        std::pair{ui_.inst.lblRelAnchor_5, ui_.inst.txtRelSGanchor_5}};
    QGridLayout* grid = ui_.inst.gridHeadLoc;
    // Each widget is removed before it is added again, so that it moves rather than sitting in two
    // cells at once.
    auto place = [grid](QWidget* label, QWidget* box, int row) {
        grid->removeWidget(label);
        grid->removeWidget(box);
        grid->addWidget(label, row, 1);
        grid->addWidget(box, row, 2);
    };
    // The head goes to row 5 with the collar and to row 0 at the toe.
    place(ui_.inst.lblHeadLoc, ui_.inst.txtHead, collar ? 5 : 0);
    // With the collar, anchor 1 goes to row 4 and anchor 5 to row 0. At the toe, anchor i+1 goes
    // to row i+1, so anchor 1 sits in row 1, just below the head.
    for (int i = 0; i < 5; ++i)
        place(anchors[static_cast<std::size_t>(i)].first, anchors[static_cast<std::size_t>(i)].second,
              collar ? 4 - i : i + 1);
}

}  // namespace rv
