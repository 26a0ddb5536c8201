/*
 * Makes a new data folder. The database is built under a ".partial" name, with the schema, the
 * delivered rows and, on request, demonstration sensors with generated daily readings, all in one
 * transaction, and is then renamed into place. The manual and the logo are copied from the
 * program's resources. A file that already exists is never overwritten, and each delivery reports
 * its own result.
 */
#include "store/Delivery.h"

#include "store/FileDatabase.h"
#include "store/Schema.h"
#include "store/SqlStatement.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

#include <cmath>
#include <vector>

namespace rv {

namespace {

std::string s(const QString& q) { return q.toStdString(); }

// Fixed notation with two decimals, e.g. 12.3456 gives "12.35".
QString twoDecimals(double v) { return QString::number(v, 'f', 2); }

// nodes are the five anchor depths along the bolt. movement scales the creep that drives its
// generated readings.
struct DemoSensor {
    const char* id;
    const char* level;
    const char* location;
    const char* borehole;
    const char* xarea;
    bool collar;
    double length;
    double recess;
    double nodes[5];
    QDate installed;
    const char* installBy;
    const char* purpose;
    const char* notes;
    bool destroyed;
    double movement;  // how strongly the ground moves at this bolt (1 = typical)
};

}  // namespace

// Adds one configuration row for type "61" with five channels and five nodes. It also adds the
// Prefs row 1, whose MaxY 25, MinY -5, MinX 0 and MaxX 10 are kept as text.
void addDeliveredRows(Database& db) {
    db.exec("INSERT INTO Configuration (SensorType, Family, Description, ChannelCount, NodeCount) "
            "VALUES ('61', 'r5SPLIT', 'VIREVOZA friction bolt, five anchors', 5, 5)");
    db.exec("INSERT INTO Prefs (PrefID, MaxY, MinY, MinX, MaxX) VALUES (1, '25', '-5', '0', '10')");
}

// Splits the nine-digit id, e.g. "260361001", into DateID "2603", TypeID and SensorType "61" and
// SensorNo "001", and names the borehole "BH-001". Cable, recess and node values are fixed in the
// SQL.
void insertSensor(Database& db, const QString& id, const QString& level, const QString& location, const QString& xarea,
                  bool headAtCollar, const QDate& installed, bool destroyed) {
    SqlStatement ins(db, "INSERT INTO Sensors (InstrumentID, DateID, TypeID, SensorNo, SensorType, Family, "
                         "Model, Eval, Xarea, LengthofCable, Recess, HeadLocation, NodeLocation1, "
                         "NodeLocation2, NodeLocation3, NodeLocation4, NodeLocation5, Level, Location, "
                         "Borehole, InstallDate, InstallBy, Purpose, Notes, Destroyed) VALUES "
                         "(?, ?, ?, ?, ?, 'r5SPLIT', 'EX', 205, ?, '2.40', 0.1, ?, '0.5', '1.0', '1.5', "
                         "'2.0', '2.3', ?, ?, ?, ?, 'J. Ferreira', 'Roof monitoring', '', ?)");
    ins.bind(1, s(id));
    ins.bind(2, s(id.left(4)));
    ins.bind(3, s(id.mid(4, 2)));
    ins.bind(4, s(id.mid(6, 3)));
    ins.bind(5, s(id.mid(4, 2)));
    ins.bind(6, s(xarea));
    ins.bind(7, headAtCollar ? 1 : 0);
    ins.bind(8, s(level));
    ins.bind(9, s(location));
    ins.bind(10, s(QStringLiteral("BH-") + id.right(3)));
    ins.bind(11, s(installed.toString(QStringLiteral("yyyy/MM/dd"))));
    ins.bind(12, destroyed ? "Yes" : "No");
    ins.exec();
}

// One prepared statement serves every row. Each of the twelve parameters is rebound per row and
// IsDirty is always 1. Channels 6 to 10 are not in the insert.
void insertReadings(Database& db, const QString& id, const std::vector<DemoReading>& rows) {
    SqlStatement ins(db, s(QStringLiteral("INSERT INTO ") + quotedTable(id) +
                           QStringLiteral(" (DateTimeKey, ReadingDate, ReadingTime, ChannelT, Channel1, "
                                          "Channel2, Channel3, Channel4, Channel5, Plottemporal, "
                                          "PlotSpatial, FullDate, IsDirty) VALUES "
                                          "(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 1)")));
    for (const auto& r : rows) {
        const QString date = r.at.date().toString(QStringLiteral("yyyy/MM/dd"));
        const QString time = r.at.time().toString(QStringLiteral("HH:mm:ss"));
        // The key joins the sensor number, the "yyyy/MM/dd" date and the "HH:mm:ss" time with
        // spaces, so the key of each row is distinct as long as two readings never share a second.
        ins.bind(1, s(id + QLatin1Char(' ') + date + QLatin1Char(' ') + time));
        ins.bind(2, s(date));
        ins.bind(3, s(time));
        ins.bind(4, s(QString::number(r.temperature, 'f', 1)));
        for (int c = 0; c < 5; ++c)
            ins.bind(5 + c, s(twoDecimals(r.channels[c])));
        ins.bind(10, r.plotTemporal ? 1 : 0);
        ins.bind(11, r.plotSpatial ? 1 : 0);
        ins.bind(12, s(r.at.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"))));
        ins.exec();
        // Without reset the statement cannot be executed again for the next row.
        ins.reset();
    }
}

// Inserts four fixed sensors, one of them destroyed. Each gets its row in Sensors, then its own
// reading table, then one generated reading per day.
void addDemoSensors(Database& db) {
    const std::vector<DemoSensor> sensors = {
        {"260361001",
         "Level 1040",
         "Drift 12 North",
         "BH-12N-01",
         "SS39",
         true,
         2.40,
         0.10,
         {0.5, 1.0, 1.5, 2.0, 2.3},
         QDate(2026, 6, 2),
         "J. Ferreira",
         "Roof convergence at the drift intersection",
         "Installed after the second lift; mesh over collar.",
         false,
         1.0},
        {"260361002",
         "Level 1040",
         "Crosscut 7",
         "BH-XC7-03",
         "SS47",
         true,
         3.00,
         0.15,
         {0.6, 1.2, 1.8, 2.4, 2.9},
         QDate(2026, 6, 9),
         "J. Ferreira",
         "Hanging wall monitoring near the stope brow",
         "",
         false,
         1.6},
        {"260361003",
         "Level 1115",
         "O'Brien Drift",
         "BH-OB-07",
         "SS39",
         false,
         2.40,
         0.05,
         {0.4, 0.9, 1.4, 1.9, 2.3},
         QDate(2026, 7, 1),
         "M. Tshabalala",
         "Pillar wall dilation",
         "Head at the toe.",
         false,
         0.7},
        {"260361004",
         "Level 1115",
         "Ramp 3 South",
         "BH-R3S-02",
         "SS47",
         false,
         3.00,
         0.10,
         {0.5, 1.1, 1.7, 2.3, 2.9},
         QDate(2026, 7, 15),
         "M. Tshabalala",
         "Ramp shoulder after blasting",
         "Cable damaged by scaling in November.",
         true,
         0.5},
    };

    // Unlike insertSensor, cable length, recess, node locations and the destruction date are bound
    // here, 26 parameters in all.
    SqlStatement ins(db, "INSERT INTO Sensors (InstrumentID, DateID, TypeID, SensorNo, SensorType, Family, "
                         "Model, Eval, Xarea, LengthofCable, Recess, HeadLocation, NodeLocation1, "
                         "NodeLocation2, NodeLocation3, NodeLocation4, NodeLocation5, Level, Location, "
                         "Borehole, InstallDate, InstallBy, Purpose, Notes, Destroyed, DestructionDate) VALUES "
                         "(?, ?, ?, ?, ?, 'r5SPLIT', 'EX', 205, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
                         "?, ?, ?)");
    for (const auto& d : sensors) {
        const QString id = QString::fromLatin1(d.id);
        ins.reset();
        ins.bind(1, d.id);
        ins.bind(2, s(id.left(4)));
        ins.bind(3, s(id.mid(4, 2)));
        ins.bind(4, s(id.mid(6, 3)));
        ins.bind(5, s(id.mid(4, 2)));
        ins.bind(6, d.xarea);
        ins.bind(7, s(twoDecimals(d.length)));
        ins.bind(8, d.recess);
        ins.bind(9, d.collar ? 1 : 0);
        for (int n = 0; n < 5; ++n) {
            // Node locations are stored as "##0.0#" text.
            QString t = QString::number(d.nodes[n], 'f', 2);
            // Drops one trailing zero only: 0.5 gives "0.50" and then "0.5", while 1.25 stays
            // "1.25".
            if (t.endsWith(QLatin1Char('0')))
                t.chop(1);
            ins.bind(10 + n, s(t));
        }
        ins.bind(15, d.level);
        ins.bind(16, d.location);
        ins.bind(17, d.borehole);
        ins.bind(18, s(d.installed.toString(QStringLiteral("yyyy/MM/dd"))));
        ins.bind(19, d.installBy);
        ins.bind(20, d.purpose);
        ins.bind(21, d.notes);
        ins.bind(22, d.destroyed ? "Yes" : "No");
        // Only a destroyed sensor has a destruction date; the others store NULL.
        if (d.destroyed)
            ins.bind(23, "2026/11/20");
        else
            ins.bindNull(23);
        ins.exec();

        // The reading table must exist before insertReadings writes to it.
        createReadingTable(db, id);

        // Daily readings at 08:00 from the day after installation to the end of
        // November (a destroyed sensor stops on its destruction date). Each
        // channel opens by its share of the ground's movement, the deeper
        // anchors more, slowing with time: after a hundred days a typical bolt
        // shows about 1 mm between its collar and its deepest anchor and
        // segment loads of a few tens of kN. The temperature follows the
        // season with a small daily wobble.
        const QDate last = d.destroyed ? QDate(2026, 11, 20) : QDate(2026, 11, 30);
        std::vector<DemoReading> rows;
        int day = 0;
        // day counts from 0 on the first reading.
        for (QDate date = d.installed.addDays(1); date <= last; date = date.addDays(1), ++day) {
            DemoReading r;
            r.at = QDateTime(date, QTime(8, 0, 0));
            // sin(day / 58) repeats about every 364 days, so the temperature swings ±2.5 around
            // 17.5 over a year, with a wobble of ±0.3.
            r.temperature = 17.5 + 2.5 * std::sin(day / 58.0) + 0.3 * std::sin(day * 1.7);
            // The log curve is normalised so creep equals movement at day 100. It is 0 at day 0,
            // about 0.31 × movement at day 12, and it keeps growing more slowly after day 100.
            const double creep = d.movement * std::log1p(day / 12.0) / std::log1p(100.0 / 12.0);
            static const double share[5] = {0.35, 0.75, 1.05, 1.25, 1.35};  // mm at creep 1
            for (int c = 0; c < 5; ++c) {
                // Channel bases are 12.0, 15.5, 19.0, 22.5 and 26.0. At creep 1 the deepest reads
                // about 27.35, and the noise is never more than ±0.004.
                const double base = 12.0 + 3.5 * c;
                const double noise = 0.004 * std::sin(day * (0.9 + c * 0.37));
                r.channels[c] = base + creep * share[c] + noise;
            }
            r.plotTemporal = true;
            // Every reading is on the temporal plot, and every fourteenth, starting with the
            // first, is on the spatial plot.
            r.plotSpatial = day % 14 == 0;
            rows.push_back(r);
        }
        insertReadings(db, id, rows);
    }
}

// An existing database leaves ok false with a message. Every failure path removes the partial
// file, and ok becomes true only after the rename.
DeliveryResult deliverDatabase(const QString& folder, bool demo) {
    DeliveryResult result;
    const QString path = QDir(folder).filePath(kDatabaseFileName);
    if (QFileInfo::exists(path)) {
        result.message = QStringLiteral("%1 already exists; it was left as it is.").arg(QDir::toNativeSeparators(path));
        return result;
    }
    if (!QDir().mkpath(folder)) {
        result.message = QStringLiteral("The folder %1 cannot be created.").arg(QDir::toNativeSeparators(folder));
        return result;
    }
    const QString partial = path + QStringLiteral(".partial");
    // Removes a partial file left by an earlier failed run before creating a new one.
    QFile::remove(partial);
    try {
        {
            FileDatabase db(partial, FileDatabase::Mode::Create);
            Transaction tx(db);
            createSchema(db);
            addDeliveredRows(db);
            if (demo)
                addDemoSensors(db);
            tx.commit();
        }
        // The finished file appears under its name in one step.
        if (!QFile::rename(partial, path)) {
            QFile::remove(partial);
            result.message = QStringLiteral("%1 cannot be written.").arg(QDir::toNativeSeparators(path));
            return result;
        }
    } catch (const std::exception& e) {
        QFile::remove(partial);
        result.message = QStringLiteral("The database cannot be written: %1").arg(QString::fromUtf8(e.what()));
        return result;
    }
    result.ok = true;
    result.message =
        QStringLiteral("Delivered %1%2.")
            .arg(QDir::toNativeSeparators(path), demo ? QStringLiteral(" with demonstration sensors") : QString());
    return result;
}

// Unlike the database, a file that is already there counts as delivered (ok is true).
DeliveryResult deliverFile(const QString& folder, const QString& name, const QString& source) {
    DeliveryResult result;
    const QString path = QDir(folder).filePath(name);
    const QString shown = QDir::toNativeSeparators(path);
    if (QFileInfo::exists(path)) {
        result.ok = true;
        result.message = QStringLiteral("%1 is already there; it was left as it is.").arg(shown);
        return result;
    }
    if (!QDir().mkpath(folder)) {
        result.message = QStringLiteral("The folder %1 cannot be created.").arg(QDir::toNativeSeparators(folder));
        return result;
    }
    QFile in(source);
    QSaveFile out(path);
    if (!in.open(QIODevice::ReadOnly)) {
        result.message = QStringLiteral("%1 cannot be delivered: %2 cannot be read.").arg(shown, source);
        return result;
    }
    // QSaveFile writes to a temporary file and puts it in place only on commit. A short write or a
    // failed commit leaves no file under the name.
    if (!out.open(QIODevice::WriteOnly) || out.write(in.readAll()) != in.size() || !out.commit()) {
        result.message = QStringLiteral("%1 cannot be written.").arg(shown);
        return result;
    }
    result.ok = true;
    result.message = QStringLiteral("Delivered %1.").arg(shown);
    return result;
}

std::vector<DeliveryResult> deliverDataFolder(const QString& folder, bool demo) {
    // The database comes first, then the manual and the logo. Each is attempted whatever happened
    // to the others, and results keep that order.
    std::vector<DeliveryResult> results{deliverDatabase(folder, demo)};
    for (const QString& name : {kDeliveredManual, kDeliveredLogo})
        results.push_back(deliverFile(folder, name, deliveredResource(name)));
    return results;
}

}  // namespace rv
