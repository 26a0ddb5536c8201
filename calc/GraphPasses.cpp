#include "calc/GraphPasses.h"

#include "app/AppState.h"
#include "app/ErrorLog.h"
#include "calc/CalcReltoRoof.h"
#include "calc/Calculations.h"
#include "platform/Errors.h"
#include "store/Columns.h"
#include "store/KeptReadings.h"
#include "store/NumberFormat.h"
#include "store/PassState.h"
#include "store/ReadingTable.h"
#include "store/SensorData.h"
#include "store/SqlStatement.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace rv {

namespace {

QString currentId(AppState& s) { return s.SensorsRS.Field(QStringLiteral("InstrumentID")).toString(); }

QString flagColumn(GraphForm form) {
    return form == GraphForm::Temporal ? column::Plottemporal() : column::PlotSpatial();
}

ChannelValue channelOf(const SqlStatement& st, int col) {
    if (st.isNull(col))
        return {};
    if (st.isNumber(col))
        return {ChannelValue::Number, st.number(col)};
    const std::string_view text = st.text(col);
    return readChannel(text.data(), text.size());
}

double temperatureOf(const SqlStatement& st, int col) {
    if (st.isNull(col))
        return 0.0;
    if (st.isNumber(col))
        return st.number(col);
    const std::string_view text = st.text(col);
    return leadingNumber(text.data(), text.size());
}

std::optional<double> numberOf(const SqlStatement& st, int col) {
    if (st.isNull(col))
        return std::nullopt;
    if (st.isNumber(col))
        return st.number(col);
    const std::string_view text = st.text(col);
    return parsePlainNumber(text.data(), text.size());
}

struct Row {
    std::int64_t rowid = 0;
    bool dated = false;
    std::array<char, 24> fullDate{};  // "yyyy-MM-dd HH:mm:ss", kept without allocating
    std::array<ChannelValue, 10> channels;
    double temperature = 0;
};

// A reading as the pass reads it.
Row readRow(const PassRowsQuery& select) {
    Row r;
    r.rowid = select.integer(PassRowsQuery::kRowid);
    for (int n = 0; n < 10; ++n)
        r.channels[static_cast<std::size_t>(n)] = channelOf(select, PassRowsQuery::kFirstChannel + n);
    r.temperature = temperatureOf(select, PassRowsQuery::kChannelT);
    r.dated = !select.isNull(PassRowsQuery::kFullDate);
    if (r.dated) {
        const std::string_view date = select.text(PassRowsQuery::kFullDate);
        std::memcpy(r.fullDate.data(), date.data(), std::min(date.size(), r.fullDate.size() - 1));
    }
    return r;
}

// FullDate order as the database sorts it: undated first, equal dates by row.
bool earlier(const Row& a, const Row& b) {
    if (a.dated != b.dated)
        return !a.dated;
    const int c = std::strcmp(a.fullDate.data(), b.fullDate.data());
    return c != 0 ? c < 0 : a.rowid < b.rowid;
}

// The pass and what its results depend on besides the readings themselves.
QString passSignature(const AppState& s, GraphForm form, const PassInput& in, bool loads) {
    QString text = QLatin1String(form == GraphForm::Temporal ? "temporal" : "spatial") +
                   QLatin1String(loads ? " loads" : " displacements") +
                   QLatin1String(in.headAtCollar ? " collar" : " toe");
    if (loads) {
        for (const float a : s.A)
            text += QLatin1Char(' ') + QString::number(static_cast<double>(a), 'g', 9);
        text += QStringLiteral(" E ") + QString::number(static_cast<double>(s.Eval), 'g', 9) +
                QStringLiteral(" area ") + QString::number(s.Xarea);
    }
    return text;
}

// One reading by its rowid, when it still stands plotted and unchanged.
std::optional<Row> unchangedPlottedRow(Database& db, const QString& id, GraphForm form, std::int64_t rowid) {
    PassRowsQuery one(db, id, flagColumn(form), PassRowsQuery::Rows::One);
    one.bind(1, static_cast<std::int64_t>(rowid));
    if (!one.step() || one.integer(PassRowsQuery::kFlagged) == 0 || one.integer(PassRowsQuery::kChanged) != 0)
        return std::nullopt;
    return readRow(one);
}

// Tells the user (once a sensor and graph) when what the graph shows may
// not be what a pass would store now: the sensor's last pass was another
// graph's or ran over other inputs, or readings changed since.
void tellUnprepared(AppState& s, GraphForm form, const PassInput& in, bool loads) {
    const QString id = currentId(s);
    const QString signature = passSignature(s, form, in, loads);
    const QString which = id + QLatin1Char('|') + signature;
    if (s.UnpreparedGraphsTold.contains(which))
        return;
    Database& db = *s.DBConnection;
    const std::optional<PassState> last = readPassState(db, id);
    bool prepared = last && last->signature == signature;
    if (prepared) {
        PassRowsQuery changed(db, id, flagColumn(form), PassRowsQuery::Rows::PlottedChanged);
        prepared = !changed.step();
    }
    if (prepared)
        return;
    s.UnpreparedGraphsTold.insert(which);
    s.prompts->MsgBox(QStringLiteral("The graph of sensor ") + id +
                          QStringLiteral(" may not show its readings and settings as stored now: it was last "
                                         "prepared for another graph or other settings, or readings changed since "
                                         "(or it was never prepared).") +
                          vbCrLf +
                          QStringLiteral("An engineer who may change the database prepares it by opening the graph."),
                      Buttons::OK, Icon::Information, QStringLiteral("Quellstone's Rockvisor"));
}

void runPass(AppState& s, GraphForm form, const PassInput& in, bool loads, const QString& tag) {
    // A server this run cannot write keeps what the last pass of an engineer
    // who can stored: the graphs show that, and the user is told once when
    // it is not what a pass would store now (the file's read-only run works
    // on a copy in memory and prepares its own).
    if (s.ReadOnly && s.DBConnection && s.DBConnection->isServer()) {
        attempt([&] { tellUnprepared(s, form, in, loads); });
        return;
    }
    QString id;
    try {
        id = currentId(s);
        Database& db = *s.DBConnection;
        const QString signature = passSignature(s, form, in, loads);

        // After a pass over the same inputs, only the readings changed since
        // (typed, imported or edited, each marked) are recomputed: the others
        // hold what a pass over every reading would store again. Every
        // reading is recomputed when the reference reading (the earliest
        // plotted) or the reading the last pass stopped at changed or went,
        // or when a changed reading comes before the reference.
        // One transaction from the first reading read to the last written:
        // on a server, another engineer's edit of a reading meanwhile waits
        // for the pass to end (it is then marked for the next one).
        Transaction tx(db);
        holdReadingTable(db, id);
        std::optional<PassState> last;
        attempt([&] { last = readPassState(db, id); });
        std::optional<Row> reference;
        std::optional<Row> stop;
        std::vector<Row> rows;
        bool incremental = false;
        if (last && last->signature == signature) {
            reference = unchangedPlottedRow(db, id, form, last->reference);
            if (last->stoppedAt != 0)
                stop = unchangedPlottedRow(db, id, form, last->stoppedAt);
            if (reference && (last->stoppedAt == 0 || stop)) {
                PassRowsQuery select(db, id, flagColumn(form), PassRowsQuery::Rows::PlottedChanged);
                while (select.step())
                    rows.push_back(readRow(select));
                incremental =
                    std::none_of(rows.begin(), rows.end(), [&](const Row& r) { return earlier(r, *reference); });
                if (!incremental)
                    rows.clear();
            }
        }
        if (incremental) {
            // Readings are mostly stored in time order already.
            if (!std::is_sorted(rows.begin(), rows.end(), earlier))
                std::sort(rows.begin(), rows.end(), earlier);
            if (rows.empty())
                return;  // nothing changed: nothing to write
        } else {
            reference.reset();
            stop.reset();
            if (countPlottedReadings(db, id, flagColumn(form), 1) == 0) {
                LogError(s,
                         RvError(err::NoCurrentRecord, QStringLiteral("Either BOF or EOF is True, or the current "
                                                                      "record has been deleted. Requested operation "
                                                                      "requires a current record.")),
                         QStringLiteral(" Module1_GetOffsets"));
                throw RvError(err::NoCurrentRecord, QStringLiteral("Either BOF or EOF is True, or the current record "
                                                                   "has been deleted. Requested operation requires a "
                                                                   "current record."));
            }
        }
        PassState state{signature, reference ? reference->rowid : 0, incremental ? last->stoppedAt : 0};
        std::array<ChannelValue, 10> offsets{};
        if (reference)
            offsets = reference->channels;

        // One statement, reused for every row.
        ComputedColumnsUpdate update(db, id, loads);

        bool referenceMissingLogged = false;
        int written = 0;
        // What the graph drawn next reads, as stored: kept by a pass over every reading.
        const QStringList computed = computedColumnNames(loads);
        std::vector<std::size_t> keepAt;
        for (const QString& c : in.keep)
            keepAt.push_back(static_cast<std::size_t>(computed.indexOf(c)));
        bool keeping = !incremental && form == GraphForm::Temporal && !keepAt.empty() &&
                       std::all_of(keepAt.begin(), keepAt.end(),
                                   [&](std::size_t i) { return i < static_cast<std::size_t>(computed.size()); }) &&
                       holdsNumbersExactly(db, id, in.keep);
        if (keeping)
            forgetKeptPlottedRows();  // every reading is written: what was kept is old
        PlottedRows kept;
        kept.columns.resize(keepAt.size());
        DateSeconds seconds(db);
        std::int64_t firstKept = 0, lastKept = 0;
        std::array<double, 26> stored{};  // the values bound for one reading, NaN for null
        auto bindOptional = [&update, &stored](int index, const std::optional<double>& v) {
            stored[static_cast<std::size_t>(index - 1)] = v.value_or(std::numeric_limits<double>::quiet_NaN());
            if (v)
                update.bind(index, *v);
            else
                update.bindNull(index);
        };
        // A row whose zero readings stop at a value that is not a number keeps
        // the fields not reached: those are read back for it.
        std::unique_ptr<StoredZerosQuery> previous;
        auto keptValues = [&](const Row& r) {
            if (!previous)
                previous = std::make_unique<StoredZerosQuery>(db, id);
            previous->reset();
            previous->bind(1, static_cast<std::int64_t>(r.rowid));
            std::array<std::optional<double>, 11> kept;
            if (previous->step())
                for (int n = 0; n < 11; ++n)
                    kept[static_cast<std::size_t>(n)] = numberOf(*previous, n);
            previous->reset();
            return kept;
        };
        try {
            // Stores the values of one reading; false once the pass stops.
            const auto store = [&](const Row& r) {
                if (!reference) {  // a pass over every reading: the earliest plotted is the reference
                    reference = r;
                    offsets = r.channels;
                    state.reference = r.rowid;
                }
                // A pass over every reading stops again where the last one
                // stopped: the changed readings after it stay as they are.
                if (stop && earlier(*stop, r))
                    return false;
                state.stoppedAt = r.rowid;  // until the reading is stored
                ZeroRow z = SetZeros(r.channels, r.temperature, offsets);
                if (z.referenceMissing && !referenceMissingLogged) {
                    LogError(s, RvError(err::TypeMismatch, QStringLiteral("Type mismatch")),
                             QStringLiteral(" G_SetZeros"));
                    referenceMissingLogged = true;
                }
                if (z.notANumber) {
                    LogError(s, RvError(err::TypeMismatch, QStringLiteral("Type mismatch")),
                             QStringLiteral(" G_SetZeros"));
                    const auto kept = keptValues(r);
                    for (std::size_t n = 0; n < 10; ++n)
                        if (!z.zero[n])
                            z.zero[n] = kept[n];
                    if (!z.numTemp)
                        z.numTemp = kept[10];
                }

                int k = 1;
                for (std::size_t n = 0; n < 10; ++n)
                    bindOptional(k++, z.zero[n]);
                bindOptional(k++, z.numTemp);

                {
                    std::array<double, 6> zero{};
                    for (std::size_t n = 1; n <= 5; ++n) {
                        if (!z.zero[n - 1])
                            throw RvError(94, QStringLiteral("Invalid use of Null"));
                        zero[n] = *z.zero[n - 1];
                    }
                    const BoltForLoads bolt{s.A, s.Eval, s.Xarea};
                    const RowValues v = rowValues(zero, in.headAtCollar, loads ? &bolt : nullptr);
                    for (std::size_t i = 1; i <= 5; ++i)
                        bindOptional(k++, v.disp[i]);
                    if (loads) {
                        for (std::size_t i = 1; i <= 5; ++i)
                            bindOptional(k++, v.strain[i]);
                        for (std::size_t i = 1; i <= 5; ++i)
                            bindOptional(k++, v.load[i]);
                    }
                }
                update.bind(k, static_cast<std::int64_t>(r.rowid));
                update.run();
                ++written;
                // A date cut short when read is read again by the graph.
                if (keeping && r.dated && std::strlen(r.fullDate.data()) >= r.fullDate.size() - 1)
                    keeping = false;
                if (keeping) {
                    kept.seconds.push_back(r.dated ? seconds(r.fullDate.data())
                                                   : std::numeric_limits<double>::quiet_NaN());
                    for (std::size_t c = 0; c < keepAt.size(); ++c)
                        kept.columns[c].push_back(stored[keepAt[c]]);
                    if (firstKept == 0)
                        firstKept = r.rowid;
                    lastKept = r.rowid;
                }
                state.stoppedAt = incremental ? last->stoppedAt : 0;
                return true;
            };
            if (incremental) {
                for (const Row& r : rows)
                    if (!store(r))
                        break;
            } else {
                // Every plotted reading in date order. From the file, one at
                // a time (a million readings are never held at once):
                // readings stored in time order are read in the table's own
                // order, several times quicker than following the date
                // index; otherwise each is read by its rowid in the index's
                // order. A server, a round trip away, sends them all in date
                // order at once.
                std::vector<std::int64_t> byDate;
                if (!db.isServer())
                    byDate = readRowidsInDateOrder(db, id);
                if (keeping && !byDate.empty()) {
                    // Room for every reading, taken once (what is not filled is never touched).
                    kept.seconds.reserve(static_cast<qsizetype>(byDate.size()));
                    for (QVector<double>& c : kept.columns)
                        c.reserve(static_cast<qsizetype>(byDate.size()));
                }
                const bool inTableOrder = !db.isServer() && std::is_sorted(byDate.begin(), byDate.end());
                if (inTableOrder || db.isServer()) {
                    PassRowsQuery select(db, id, flagColumn(form),
                                         inTableOrder ? PassRowsQuery::Rows::Plotted
                                                      : PassRowsQuery::Rows::PlottedInDateOrder);
                    while (select.step())
                        if (!store(readRow(select)))
                            break;
                } else {
                    PassRowsQuery one(db, id, flagColumn(form), PassRowsQuery::Rows::One);
                    for (const std::int64_t rowid : byDate) {
                        one.reset();
                        one.bind(1, rowid);
                        if (one.step() && one.integer(PassRowsQuery::kFlagged) != 0 && !store(readRow(one)))
                            break;
                    }
                }
            }
        } catch (const RvError& e) {
            // The rows stored so far keep their new values; the next pass
            // over the same inputs knows where this one stopped.
            if (e.number() == 94)
                attempt([&] {
                    update.finish();
                    markReadingUnchanged(db, id, state.stoppedAt);
                    writePassState(db, id, state);
                });
            else
                attempt([&] { forgetPassState(db, id); });
            attempt([&] { tx.commit(); });  // a server rolls back after a failed statement
            throw;
        } catch (...) {
            attempt([&] { forgetPassState(db, id); });
            attempt([&] { tx.commit(); });
            throw;
        }
        update.finish();
        // A pass that found only readings after its stop leaves the state as it was.
        if (!incremental || written > 0)
            writePassState(db, id, state);
        tx.commit();
        if (keeping && written > 0) {
            kept.dates << readingDateOf(db, id, firstKept) << readingDateOf(db, id, lastKept);
            keepPlottedRows(db, id, flagColumn(form), in.keep, 0, kept);
        }
    } catch (const std::exception& e) {
        LogError(s, e, tag);
    }
}

}  // namespace

int OpenGraphData(AppState& s, GraphForm form) {
    QString id;
    try {
        id = currentId(s);
        if (!readingsCanOpen(s, id))
            return -1;
        return countPlottedReadings(*s.DBConnection, id, flagColumn(form), 2);
    } catch (const std::exception& e) {
        s.prompts->MsgBox(QStringLiteral("The data table for Sensor ") + id + QStringLiteral(" could not be found") +
                              vbCrLf + QStringLiteral("A new table will be created"),
                          Buttons::OK);
        AddDataTable(s);
        LogError(s, e, QStringLiteral(" Module1_OpenGraphData"));
        return 0;
    }
}

QStringList timeChartColumns(int channelCount, bool loads) {
    QStringList columns = {column::NumTemp()};
    if (loads) {
        for (int k = 1; k <= column::kAnchors; ++k)
            columns << column::Load(k);
    } else {
        for (int k = 1; k <= channelCount; ++k)
            columns << column::Disp(k);
        columns << column::zero(channelCount);
    }
    return columns;
}

void GetTemporalData(AppState& s, const PassInput& in) {
    runPass(s, GraphForm::Temporal, in, false, QStringLiteral(" G_GetTemporalData"));
}

void GetSpatialData(AppState& s, const PassInput& in) {
    runPass(s, GraphForm::Spatial, in, false, QStringLiteral(" G_GetSpatialData"));
}

void GetTemporalLoadData(AppState& s, const PassInput& in) {
    runPass(s, GraphForm::Temporal, in, true, QStringLiteral(" G_GetTemporalLoadData"));
}

void GetSpatialLoadData(AppState& s, const PassInput& in) {
    runPass(s, GraphForm::Spatial, in, true, QStringLiteral(" G_GetSpatialLoadData"));
}

QString tooFewReadingsMessage(bool temporal) {
    return QStringLiteral("You must have at least 2 readings to view the plot.") + vbCrLf + vbCrLf +
           QStringLiteral("If you have at least 2 readings in the database, ensure the ") +
           (temporal ? QStringLiteral("Plot Temporal") : QStringLiteral("Plot Spatial")) +
           QStringLiteral(" box on the Readings Tab is checked in each case.");
}

GraphReadiness PrepareGraphData(AppState& s, int tab, QString* whyNot) {
    const auto because = [whyNot](const QString& why) {
        if (whyNot)
            *whyNot = why;
    };
    const bool temporal = tab == 3 || tab == 5;
    // The bolt as stored with the sensor (what is on screen was stored on
    // leaving the sensor's tabs).
    const Recordset& sensor = s.SensorsRS;
    const AnchorInput bolt = anchorInputOfSensor(s);
    if (tab == 5 || tab == 6) {
        const auto area = boltArea(sensor.Field(QStringLiteral("Xarea")).toString());
        if (!area) {
            s.prompts->MsgBox(QStringLiteral("Please select the VIREVOZA size from the dropdrop list on the "
                                             "1.Identification Tab to continue"),
                              Buttons::OK);
            because(QStringLiteral("no VIREVOZA size is selected on the 1. Identification tab"));
            return GraphReadiness::Refused;
        }
        s.Xarea = *area;
        // A modulus of 0 or less (an emptied box is stored as 0) cannot be meant.
        const QVariant stored = sensor.Field(QStringLiteral("Eval"));
        if (const auto e = stored.isNull() ? std::nullopt : parseNumber(stored.toString()); e && *e > 0) {
            s.Eval = static_cast<float>(*e);
        } else {
            s.prompts->MsgBox(QStringLiteral("E parameter is not numeric, default value of 205 will be used for "
                                             "calculations"),
                              Buttons::OK);
            s.Eval = 205.0F;
        }
        // Loads are never computed from a bolt whose anchors cannot be where
        // the boxes put them: the user is told which box to correct.
        if (const auto problem = geometryProblem(bolt)) {
            s.prompts->MsgBox(QStringLiteral("The loads of sensor ") +
                                  sensor.Field(QStringLiteral("InstrumentID")).toString() +
                                  QStringLiteral(" cannot be computed: ") + problem->reason + QLatin1Char('.') +
                                  vbCrLf + QStringLiteral("Correct the box \"") + problem->caption +
                                  QStringLiteral("\" on the 1. Identification tab."),
                              Buttons::OK, Icon::Exclamation, QStringLiteral("Quellstone's Rockvisor"));
            because(QStringLiteral("the loads cannot be computed: ") + problem->reason);
            return GraphReadiness::Refused;
        }
    }

    int plotted = 0;
    attempt([&] { plotted = OpenGraphData(s, temporal ? GraphForm::Temporal : GraphForm::Spatial); });
    if (plotted < 0) {
        because(QStringLiteral("the readings could not be read"));
        return GraphReadiness::Unreadable;
    }
    if (plotted <= 1) {
        because(temporal ? QStringLiteral("fewer than 2 readings are marked Plot Temporal")
                         : QStringLiteral("fewer than 2 readings are marked Plot Spatial"));
        return GraphReadiness::TooFew;
    }
    PassInput in;
    in.headAtCollar = bolt.headAtCollar;
    if (temporal)
        in.keep = timeChartColumns(std::clamp(s.profile.ChannelCount, 0, 5), tab == 5);
    switch (tab) {
    case 3:
        attempt([&] { GetTemporalData(s, in); });
        break;
    case 4:
        attempt([&] { GetSpatialData(s, in); });
        break;
    case 5:
        attempt([&] { GetTemporalLoadData(s, in); });
        break;
    case 6:
        attempt([&] { GetSpatialLoadData(s, in); });
        break;
    default:
        break;
    }
    return GraphReadiness::Ready;
}

}  // namespace rv
