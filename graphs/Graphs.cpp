#include "graphs/Graphs.h"

#include "app/AppState.h"
#include "app/ErrorLog.h"
#include "calc/CalcReltoRoof.h"
#include "calc/Calculations.h"
#include "calc/GraphPasses.h"
#include "graphs/AxisTicks.h"
#include "graphs/ChartTemplates.h"
#include "graphs/ScaleRules.h"
#include "platform/Errors.h"
#include "platform/UserFiles.h"
#include "readings/ReadingRules.h"
#include "store/DisplaySettings.h"
#include "store/Monitoring.h"
#include "store/NumberFormat.h"
#include "store/ReadingTable.h"
#include "store/Schema.h"
#include "store/SqlStatement.h"
#include "ui_DispLengthTab.h"
#include "ui_DispTimeTab.h"
#include "ui_LoadLengthTab.h"
#include "ui_LoadTimeTab.h"

#include <QFileInfo>
#include <QLocale>
#include <QSignalBlocker>
#include <QStackedWidget>

#include <SQLiteCpp/Database.h>

#include <qcustomplot.h>

#include <cmath>
#include <limits>

namespace rv {

namespace {

const double kNaN = std::numeric_limits<double>::quiet_NaN();
const QString kTemperatureAxisSetting = QStringLiteral("TemperatureOwnAxis");

// The plotted readings of the current sensor, the columns asked for, in time order.
struct PlotData {
    QVector<double> when;  // seconds since 1970 of FullDate (read as UTC, shown as written)
    QStringList dates;     // ReadingDate
    std::vector<QVector<double>> columns;
    int rows() const { return static_cast<int>(when.size()); }
};

PlotData loadPlotData(AppState& s, GraphForm form, const QStringList& columns) {
    PlotData d;
    const QString id = s.SensorsRS.Field(QStringLiteral("InstrumentID")).toString();
    PlottedRowsQuery st(*s.DBConnection, id,
                        form == GraphForm::Temporal ? QStringLiteral("Plottemporal") : QStringLiteral("PlotSpatial"),
                        columns);
    d.columns.resize(static_cast<std::size_t>(columns.size()));
    while (st.step()) {
        d.when.push_back(st.isNull(PlottedRowsQuery::kSeconds) ? kNaN : st.number(PlottedRowsQuery::kSeconds));
        const std::string_view date = st.text(PlottedRowsQuery::kReadingDate);
        d.dates << QString::fromUtf8(date.data(), static_cast<qsizetype>(date.size()));
        for (int c = 0; c < columns.size(); ++c) {
            const int col = PlottedRowsQuery::kFirstColumn + c;
            double value = kNaN;
            if (st.isNumber(col)) {
                value = st.number(col);
            } else if (!st.isNull(col)) {
                const std::string_view text = st.text(col);
                value = parsePlainNumber(text.data(), text.size()).value_or(kNaN);
            }
            d.columns[static_cast<std::size_t>(c)].push_back(value);
        }
    }
    return d;
}

// Whether the widget is on the tab the window shows.
bool onShownTab(const QWidget* w) {
    for (const QWidget* p = w; p && p->parentWidget(); p = p->parentWidget())
        if (const auto* stack = qobject_cast<const QStackedWidget*>(p->parentWidget()))
            return stack->currentWidget() == p;
    return false;
}

}  // namespace

QString graphTips() {
    return QStringLiteral("1) To scroll graph hold down the left mouse button over an axis and drag to desired range") +
           vbCrLf +
           QStringLiteral("2) Explanation of zooming (diagonal left to right zooms in, right to left zooms out)") +
           vbCrLf + QStringLiteral("3) Click on a series in the graph to see raw data in lower annotation") + vbCrLf +
           QStringLiteral("4) Uncheck a series in the legend to hide, check series to show");
}

Graphs::Graphs(AppState& s, const GraphWidgets& ui, QObject* parent) : QObject(parent), s_(s), ui_(ui) {
    t_ = new ChartView(ui_.dt.ChartT, ChartKind::Time, QStringLiteral("Displacement (mm)"));
    s_view_ = new ChartView(ui_.dl.ChartS, ChartKind::Length, QStringLiteral("Displacement (mm)"));
    lvt_ = new ChartView(ui_.lt.ChartLVT, ChartKind::Time, QStringLiteral("Load (kN)"));
    lvl_ = new ChartView(ui_.ll.ChartLVL, ChartKind::Length, QStringLiteral("Load (kN)"));
    connect(ui_.dt.cmdTemp, &QPushButton::clicked, this, &Graphs::cmdTemp_Click);
    connect(ui_.dl.cmdDvl, &QPushButton::clicked, this, &Graphs::cmdDvl_Click);
    connect(ui_.dt.cmdTHelp, &QPushButton::clicked, this, &Graphs::cmdTHelp_Click);
    connect(ui_.dt.chkTempAxis, &QCheckBox::toggled, this, &Graphs::chkTempAxis_Click);
    connect(ui_.dt.chkShowLevels, &QCheckBox::toggled, this, &Graphs::chkShowLevels_Click);
    connect(ui_.dt.chkRate, &QCheckBox::toggled, this, [this] {
        if (onShownTab(ui_.dt.ChartT) && !ui_.dt.ChartT->isHidden())
            DrawTgraph();
    });
}

void Graphs::loadDisplaySettings() {
    attempt([&] {
        const auto own = readDisplaySetting(*s_.DBConnection, kTemperatureAxisSetting);
        const QSignalBlocker quiet(ui_.dt.chkTempAxis);
        ui_.dt.chkTempAxis->setChecked(own && *own == QStringLiteral("1"));
    });
}

void Graphs::chkTempAxis_Click() {
    // The choice is kept for the next run, and the chart shown follows it at once.
    attempt([&] {
        writeDisplaySetting(*s_.DBConnection, kTemperatureAxisSetting,
                            ui_.dt.chkTempAxis->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
    });
    if (onShownTab(ui_.dt.ChartT) && !ui_.dt.ChartT->isHidden())
        DrawTgraph();
}

void Graphs::drawTime(ChartView* view, bool loads) {
    QCustomPlot* chart = view->chart();
    const int N = std::clamp(s_.profile.ChannelCount, 0, 5);
    // The bolt as stored with the sensor.
    const AnchorInput bolt = anchorInputOfSensor(s_);
    const AnchorResult places = anchorLocations(bolt);
    // Every step is attempted on its own.
    attempt([&] {
        for (int i = 1; i <= N; ++i)
            s_.NodeLabels[static_cast<std::size_t>(i)] =
                places.anchors[static_cast<std::size_t>(i - 1)] + QStringLiteral(" m");
    });
    attempt([&] {
        view->setTitle(s_.SensorsRS.Field(QStringLiteral("InstrumentID")).toString());
        chart->xAxis->setLabel(QString());
    });
    attempt([&] { view->clearSeries(); });
    attempt([&] { chart->yAxis->setLabel(loads ? QStringLiteral("Load (kN)") : QStringLiteral("Displacement (mm)")); });

    PlotData d;
    QStringList columns = {QStringLiteral("NumTemp")};
    if (loads) {
        for (int k = 1; k <= 5; ++k)
            columns << QStringLiteral("Load%1").arg(k);
    } else {
        for (int k = 1; k <= N; ++k)
            columns << QStringLiteral("Disp%1").arg(k);
        columns << QStringLiteral("zero%1").arg(N);
    }
    attempt([&] { d = loadPlotData(s_, GraphForm::Temporal, columns); });
    if (d.rows() == 0)
        return;
    // The rate: each displacement's change per day since the reading before.
    const bool rate = !loads && ui_.dt.chkRate->isChecked();
    if (rate) {
        for (int c = 1; c < columns.size(); ++c)
            d.columns[static_cast<std::size_t>(c)] = changePerDay(d.when, d.columns[static_cast<std::size_t>(c)]);
        chart->yAxis->setLabel(QStringLiteral("Displacement rate (mm/day)"));
    }
    auto column = [&](const QString& name) -> const QVector<double>& {
        return d.columns[static_cast<std::size_t>(columns.indexOf(name))];
    };
    int span = 0;
    attempt([&] { span = static_cast<int>(readingDate(d.dates.front()).daysTo(readingDate(d.dates.back()))); });

    attempt([&] {
        view->series(0)->setData(d.when, column(QStringLiteral("NumTemp")), true);
        view->switchSeries(0, true);
    });
    if (loads) {
        for (int k = 1; k <= 5; ++k) {
            attempt([&] {
                QCPGraph* g = view->series(k);
                g->setData(d.when, column(QStringLiteral("Load%1").arg(k)), true);
                g->setName(QString::number(static_cast<double>(s_.M[static_cast<std::size_t>(k)]), 'g', 7));
                view->switchSeries(k, true);
            });
        }
    } else if (bolt.headAtCollar) {
        for (int i = 1; i <= N; ++i) {
            attempt([&] {
                QCPGraph* g = view->series(i);
                g->setData(d.when, column(QStringLiteral("Disp%1").arg(N - i + 1)), true);
                g->setName(s_.NodeLabels[static_cast<std::size_t>(N - i + 1)]);
                view->switchSeries(i, true);
            });
        }
        attempt([&] {
            QCPGraph* g = view->series(N + 1);
            g->setData(d.when, column(QStringLiteral("zero%1").arg(N)), true);
            g->setName(QStringLiteral("Welded Ring"));
            view->switchSeries(N + 1, true);
        });
    } else {
        // With the head at the toe the welded ring is not measured: it has no
        // series; the nodes keep their places after it.
        for (int i = 2; i <= N + 1; ++i) {
            attempt([&] {
                QCPGraph* g = view->series(i);
                g->setData(d.when, column(QStringLiteral("Disp%1").arg(i - 1)), true);
                g->setName(s_.NodeLabels[static_cast<std::size_t>(i - 1)]);
                view->switchSeries(i, true);
            });
        }
    }
    view->thinMarkers();
    // The temperature on an axis of its own, when chosen (Disp v Time only):
    // the displacements then have the left axis and its scale to themselves.
    attempt(
        [&] { view->setOwnAxis(0, !loads && ui_.dt.chkTempAxis->isChecked(), QStringLiteral("Temperature (°C)")); });

    attempt([&] {
        double lo = 0, hi = 0;
        if (!view->yBounds(lo, hi))
            lo = hi = 0;
        view->applyScale(timeScale(ui_.dt.cboScale->currentText(), lo, hi));
    });
    attempt([&] {
        auto ticker = chart->xAxis->ticker().dynamicCast<QCPAxisTickerDateTime>();
        if (span <= 1) {
            ticker->setDateTimeFormat(QStringLiteral("HH:mm"));
            ticker->setTickCount(span == 0 ? 8 : 6);
            chart->xAxis->setLabel(readingDate(d.dates.front()).toString(QStringLiteral("yyyy/MM/dd")));
        } else {
            // Whole days (or weeks, months) from two days on, titled "Date".
            ticker->setDateTimeFormat(QStringLiteral("yyyy/MM/dd"));
            ticker->setTickCount(6);
            chart->xAxis->setLabel(QStringLiteral("Date"));
        }
        const double first = d.when.front();
        const double last = d.when.back();
        const double pad = std::max((last - first) * 0.02, 600.0);
        // From two days on the axis begins at the first day's midnight, so
        // that the first date has its label too.
        const double lower =
            span >= 2 ? std::min(first - pad, std::floor(first / kSecondsPerDay) * kSecondsPerDay) : first - pad;
        chart->xAxis->setRange(lower, last + pad);
    });
    // Levels are displacements, not rates.
    attempt([&] {
        if (rate)
            view->setLevels({});
        else
            showLevels(view, loads);
    });
    view->rememberHome();
    chart->replot();
}

void Graphs::drawLength(ChartView* view, bool loads, QLabel* over15, const QString& tag) {
    QCustomPlot* chart = view->chart();
    try {
        view->setTitle(s_.SensorsRS.Field(QStringLiteral("InstrumentID")).toString());
        chart->yAxis->setLabel(loads ? QStringLiteral("Load (kN)") : QStringLiteral("Displacement (mm)"));
        const int nodes = std::clamp(s_.profile.NodeCount, 0, 5);
        QStringList columns;
        if (loads) {
            for (int k = 1; k <= 5; ++k)
                columns << QStringLiteral("Load%1").arg(k);
        } else {
            columns << QStringLiteral("zero%1").arg(nodes);
            for (int k = 1; k <= nodes; ++k)
                columns << QStringLiteral("Disp%1").arg(k);
        }
        const PlotData d = loadPlotData(s_, GraphForm::Spatial, columns);
        view->clearSeries();
        // Provisional ranges; the scale rule replaces the vertical one.
        chart->yAxis->setRange(leadingNumber(s_.MinY), leadingNumber(s_.MaxY));
        double xMaximum = std::max(view->lengthMaximum(), 1.0);
        ChartView::setPaddedRange(chart->xAxis, 0, xMaximum);

        const int count = d.rows();
        over15->setVisible(count >= 16);
        const int first = count >= 16 ? count - 15 : 0;  // only the last fifteen readings
        // The bolt as stored with the sensor.
        const AnchorInput bolt = anchorInputOfSensor(s_);
        const AnchorResult places = anchorLocations(bolt);
        auto value = [&](int row, const QString& column) {
            const double v = d.columns[static_cast<std::size_t>(columns.indexOf(column))][row];
            if (std::isnan(v))
                throw RvError(94, QStringLiteral("Invalid use of Null"));
            return v;
        };
        const bool collar = bolt.headAtCollar;
        for (int row = first, j = 1; row < count; ++row, ++j) {
            QCPCurve* g = view->curve(j);
            g->setName(readingDate(d.dates[row]).toString(QStringLiteral("yyyy/MM/dd")));
            view->switchSeries(j, true);
            QVector<double> xs, ys;
            if (loads) {
                // The first, flat piece starts where segment 1 begins: the
                // welded ring with the head at the collar, the head at the toe.
                xs << (collar ? 0.0 : static_cast<double>(s_.A[0]));
                ys << value(row, QStringLiteral("Load1"));
                for (int k = 1; k <= 5; ++k) {
                    xs << static_cast<double>(s_.M[static_cast<std::size_t>(k)]);
                    ys << value(row, QStringLiteral("Load%1").arg(k));
                }
            } else {
                if (collar) {
                    const auto recess = parseNumber(bolt.recess);
                    if (!recess)
                        throw RvError(err::TypeMismatch, QStringLiteral("Type mismatch"));
                    xs << *recess;
                    ys << value(row, QStringLiteral("zero%1").arg(nodes));
                } else {
                    xs << leadingNumber(places.head);
                    ys << 0.0;
                }
                for (int k = 1; k <= nodes; ++k) {
                    xs << leadingNumber(places.anchors[static_cast<std::size_t>(k - 1)]);
                    ys << value(row, QStringLiteral("Disp%1").arg(k));
                }
            }
            // The line joins the points in the order added.
            g->setData(xs, ys);
            const double largestX = *std::max_element(xs.cbegin(), xs.cend());
            if (loads)
                xMaximum = largestX >= 1 ? std::floor(largestX + 0.999) : 1.0;
            else if (largestX >= 1)
                xMaximum = std::floor(largestX + 0.999);
            view->setLengthMaximum(xMaximum);
            ChartView::setPaddedRange(chart->xAxis, 0, xMaximum);
            chart->yAxis->setRangeUpper(*std::max_element(ys.cbegin(), ys.cend()) * 1.1);
        }
        double lo = 0, hi = 0;
        if (!view->yBounds(lo, hi))
            lo = hi = 0;
        view->applyScale(lengthScale(ui_.dt.cboScale->currentText(), lo, hi));
    } catch (const std::exception& e) {
        LogError(s_, e, tag);
    }
    attempt([&] { showLevels(view, loads); });
    view->rememberHome();
    chart->replot();
}

void Graphs::showLevels(ChartView* view, bool loads) {
    const QString id = s_.SensorsRS.Field(QStringLiteral("InstrumentID")).toString();
    const TriggerLevels l = effectiveLevels(readSensorLevels(*s_.DBConnection, id), readSiteLevels(*s_.DBConnection));
    const auto alert = loads ? l.alertLoad : l.alertDisp;
    const auto alarm = loads ? l.alarmLoad : l.alarmDisp;
    // The box starts ticked for each sensor that has levels.
    if (id != levelsShownFor_) {
        levelsShownFor_ = id;
        const QSignalBlocker quiet(ui_.dt.chkShowLevels);
        ui_.dt.chkShowLevels->setChecked(alert || alarm);
    }
    std::vector<ChartView::Level> lines;
    if (ui_.dt.chkShowLevels->isChecked()) {
        const QString unit = loads ? QStringLiteral(" kN") : QStringLiteral(" mm");
        // Levels are reached by the size of a value: movements and loads of
        // either sign are drawn against them when the chart has such values.
        double lo = 0, hi = 0;
        const bool below = view->yBounds(lo, hi) && lo < 0;
        auto add = [&](const std::optional<double>& level, const QString& name, const QColor& colour) {
            if (!level)
                return;
            const QString text = name + QLocale().toString(*level, 'f', loads ? 1 : 2) + unit;
            lines.push_back({*level, text, colour});
            if (below && *level > 0)
                lines.push_back({-*level, QStringLiteral("−") + text, colour});
        };
        add(alert, QStringLiteral("Alert "), QColor(230, 150, 0));
        add(alarm, QStringLiteral("Alarm "), QColor(210, 0, 0));
    }
    view->setLevels(lines);
    view->fitLevels();
}

void Graphs::chkShowLevels_Click() {
    // The graph shown is drawn again with the levels or without them.
    if (onShownTab(ui_.dt.ChartT) && !ui_.dt.ChartT->isHidden())
        DrawTgraph();
    else if (onShownTab(ui_.dl.ChartS) && !ui_.dl.ChartS->isHidden())
        DrawSgraph();
    else if (onShownTab(ui_.lt.ChartLVT) && !ui_.lt.ChartLVT->isHidden())
        DrawLVTgraph();
    else if (onShownTab(ui_.ll.ChartLVL) && !ui_.ll.ChartLVL->isHidden())
        DrawLVLgraph();
}

void Graphs::DrawTgraph() { drawTime(t_, false); }

void Graphs::DrawLVTgraph() { drawTime(lvt_, true); }

void Graphs::DrawSgraph() { drawLength(s_view_, false, ui_.dl.lblW15, QStringLiteral(" G_DrawSgraph")); }

void Graphs::DrawLVLgraph() { drawLength(lvl_, true, ui_.ll.lblW15LVL, QStringLiteral(" G_DrawChartLVL")); }

bool Graphs::exportChart(ChartView* view, const QString& fileName) {
    const QString path = s_.dataFile(fileName);
    if (!view->savePicture(path)) {
        s_.prompts->MsgBox(QStringLiteral("The picture ") + QDir::toNativeSeparators(path) +
                               QStringLiteral(" could not be written.") + vbCrLf +
                               QStringLiteral("Check that the folder exists and that the file is not open in another "
                                              "program."),
                           Buttons::OK, Icon::Exclamation, QStringLiteral("Quellstone's Rockvisor"));
        WriteLog(s_, QStringLiteral("Err #") + QString::number(err::PermissionDenied) +
                         QStringLiteral(": Permission denied ") + path + QStringLiteral(" G_ExportChart"));
        return false;
    }
    openWrittenFile(*s_.shell, *s_.prompts, path);
    return true;
}

bool Graphs::savePicture(QCustomPlot* chart, const QString& path) {
    for (ChartView* view : {t_, s_view_, lvt_, lvl_})
        if (view->chart() == chart)
            return view->savePicture(path);
    return false;
}

bool Graphs::drawPicture(int tab, const QString& path) {
    QCustomPlot chart;
    chart.resize(ChartView::kPictureWidth, ChartView::kPictureHeight);
    const bool loads = tab == 5 || tab == 6;
    const bool time = tab == 3 || tab == 5;
    auto* view = new ChartView(&chart, time ? ChartKind::Time : ChartKind::Length,
                               loads ? QStringLiteral("Load (kN)") : QStringLiteral("Displacement (mm)"));
    QLabel over15;
    if (time)
        drawTime(view, loads);
    else
        drawLength(view, loads, &over15, loads ? QStringLiteral(" G_DrawChartLVL") : QStringLiteral(" G_DrawSgraph"));
    return view->savePicture(path);
}

void Graphs::cmdTemp_Click() { exportChart(t_, QStringLiteral("Temporal.jpg")); }

void Graphs::cmdDvl_Click() { exportChart(s_view_, QStringLiteral("DvL.jpg")); }

void Graphs::cmdTHelp_Click() {
    s_.prompts->MsgBox(graphTips(), Buttons::OK, Icon::None, QStringLiteral("Graphing Tips and Hints"));
}

}  // namespace rv
