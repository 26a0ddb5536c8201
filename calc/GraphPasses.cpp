#include "calc/GraphPasses.h"

#include "app/AppState.h"
#include "app/ErrorLog.h"
#include "calc/Calculations.h"
#include "platform/Errors.h"
#include "store/Module1.h"
#include "store/Schema.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>

#include <vector>

namespace rv {

namespace {

QString currentId(AppState& s) { return s.SensorsRS.Field(QStringLiteral("InstrumentID")).toString(); }

QString flagColumn(GraphForm form) {
    return form == GraphForm::Temporal ? QStringLiteral("Plottemporal") : QStringLiteral("PlotSpatial");
}

QString textOf(SQLite::Statement& st, int col) {
    const SQLite::Column c = st.getColumn(col);
    if (c.isNull())
        return {};
    if (c.isText())
        return QString::fromUtf8(c.getText(), c.getBytes());
    return QString::fromUtf8(c.getText());  // a number written out as text
}

std::optional<double> numberOf(SQLite::Statement& st, int col) {
    const SQLite::Column c = st.getColumn(col);
    if (c.isNull())
        return std::nullopt;
    if (c.isInteger() || c.isFloat())
        return c.getDouble();
    bool ok = false;
    const double v = QString::fromUtf8(c.getText()).toDouble(&ok);
    return ok ? std::optional<double>(v) : std::nullopt;
}

struct Row {
    std::int64_t rowid = 0;
    std::array<QString, 10> channels;
    QString channelT;
    std::array<std::optional<double>, 10> zero;  // as stored before the pass
    std::optional<double> numTemp;
};

void runPass(AppState& s, GraphForm form, const PassInput& in, bool loads, const QString& tag) {
    try {
        const QString id = currentId(s);
        const QString table = quotedTable(id);
        SQLite::Database& db = *s.DBConnection;

        // The plotted readings, earliest first.
        std::vector<Row> rows;
        {
            QString sql = QStringLiteral("SELECT _rowid_");
            for (int n = 1; n <= 10; ++n)
                sql += QStringLiteral(", Channel%1").arg(n);
            sql += QStringLiteral(", ChannelT");
            for (int n = 1; n <= 10; ++n)
                sql += QStringLiteral(", zero%1").arg(n);
            sql += QStringLiteral(", NumTemp FROM ") + table + QStringLiteral(" WHERE ") + flagColumn(form) +
                   QStringLiteral(" = True ORDER BY FullDate");
            SQLite::Statement select(db, sql.toStdString());
            while (select.executeStep()) {
                Row r;
                r.rowid = select.getColumn(0).getInt64();
                for (int n = 0; n < 10; ++n)
                    r.channels[static_cast<std::size_t>(n)] = textOf(select, 1 + n);
                r.channelT = textOf(select, 11);
                for (int n = 0; n < 10; ++n)
                    r.zero[static_cast<std::size_t>(n)] = numberOf(select, 12 + n);
                r.numTemp = numberOf(select, 22);
                rows.push_back(std::move(r));
            }
        }
        if (rows.empty()) {
            LogError(s, RvError(err::NoCurrentRecord, QStringLiteral("Either BOF or EOF is True, or the current "
                                                                     "record has been deleted. Requested operation "
                                                                     "requires a current record.")),
                     QStringLiteral(" Module1_GetOffsets"));
            throw RvError(err::NoCurrentRecord, QStringLiteral("Either BOF or EOF is True, or the current record has "
                                                               "been deleted. Requested operation requires a current "
                                                               "record."));
        }
        const Offsets offsets = GetOffsets(rows.front().channels);

        // One statement, reused for every row, in one transaction.
        QString sql = QStringLiteral("UPDATE ") + table + QStringLiteral(" SET ");
        QStringList sets;
        for (int n = 1; n <= 10; ++n)
            sets << QStringLiteral("zero%1 = ?").arg(n);
        sets << QStringLiteral("NumTemp = ?");
        if (in.headAtCollar)
            for (int k = 1; k <= 5; ++k)
                sets << QStringLiteral("Disp%1 = ?").arg(k);
        if (loads) {
            for (int k = 1; k <= 5; ++k)
                sets << QStringLiteral("Stretch%1 = ?").arg(k);
            for (int k = 1; k <= 5; ++k)
                sets << QStringLiteral("Load%1 = ?").arg(k);
        }
        sql += sets.join(QStringLiteral(", ")) + QStringLiteral(" WHERE _rowid_ = ?");
        SQLite::Statement update(db, sql.toStdString());
        SQLite::Transaction tx(db);

        bool referenceMissingLogged = false;
        auto bindOptional = [&update](int index, const std::optional<double>& v) {
            if (v)
                update.bind(index, *v);
            else
                update.bind(index);
        };
        try {
            for (Row& r : rows) {
                const ZeroRow z = SetZeros(r.channels, r.channelT, offsets);
                if (z.referenceMissing && !referenceMissingLogged) {
                    LogError(s, RvError(err::TypeMismatch, QStringLiteral("Type mismatch")), QStringLiteral(" G_SetZeros"));
                    referenceMissingLogged = true;
                }
                if (z.notANumber)
                    LogError(s, RvError(err::TypeMismatch, QStringLiteral("Type mismatch")), QStringLiteral(" G_SetZeros"));
                for (std::size_t n = 0; n < 10; ++n)
                    if (z.zero[n])
                        r.zero[n] = z.zero[n];
                if (z.numTemp)
                    r.numTemp = z.numTemp;

                int k = 1;
                for (std::size_t n = 0; n < 10; ++n)
                    bindOptional(k++, r.zero[n]);
                bindOptional(k++, r.numTemp);

                if (in.headAtCollar || loads) {
                    std::array<double, 6> zero{};
                    for (std::size_t n = 1; n <= 5; ++n) {
                        if (!r.zero[n - 1])
                            throw RvError(94, QStringLiteral("Invalid use of Null"));
                        zero[n] = *r.zero[n - 1];
                    }
                    if (in.headAtCollar) {
                        const auto disp = SetHeadlocs(zero);
                        for (std::size_t i = 1; i <= 5; ++i)
                            update.bind(k++, disp[i]);
                    }
                    if (loads) {
                        const Strains strains = SetStrains(zero, s.A);
                        for (std::size_t i = 1; i <= 5; ++i)
                            update.bind(k++, strains.value[i]);
                        const auto load = SetLoads(strains.value, s.Eval, s.Xarea);
                        for (std::size_t i = 1; i <= 5; ++i)
                            update.bind(k++, load[i]);
                    }
                }
                update.bind(k, static_cast<std::int64_t>(r.rowid));
                update.exec();
                update.reset();
            }
        } catch (...) {
            // The rows stored so far keep their new values.
            tx.commit();
            throw;
        }
        tx.commit();
    } catch (const std::exception& e) {
        LogError(s, e, tag);
    }
}

} // namespace

QString graphSelection(const QString& instrumentId, GraphForm form) {
    return QStringLiteral("SELECT * FROM ") + quotedTable(instrumentId) + QStringLiteral(" WHERE ") + flagColumn(form) +
           QStringLiteral(" = True ORDER BY FullDate");
}

void OpenGraphData(AppState& s, GraphForm form) {
    QString id;
    try {
        id = currentId(s);
        s.GraphDataRS.Open(*s.DBConnection, graphSelection(id, form));
        if (!s.GraphDataRS.BOF() && !s.GraphDataRS.EOF_())
            s.GraphDataRS.MoveFirst();
    } catch (const std::exception& e) {
        s.prompts->MsgBox(QStringLiteral("The data table for Sensor ") + id + QStringLiteral(" could not be found") +
                              vbCrLf + QStringLiteral("A new table will be created"),
                          Buttons::OK);
        AddDataTable(s);
        LogError(s, e, QStringLiteral(" Module1_OpenGraphData"));
    }
}

int plottedReadings(AppState& s, GraphForm form) {
    OpenGraphData(s, form);
    const int count = s.GraphDataRS.IsOpen() ? s.GraphDataRS.RecordCount() : 0;
    s.GraphDataRS.Close();
    return count;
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

} // namespace rv
