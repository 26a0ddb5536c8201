#include "support/TestEnv.h"

#include "app/ErrorLog.h"
#include "app/frmRockvisor.h"
#include "store/Delivery.h"
#include "store/FileDatabase.h"
#include "store/Schema.h"

#include <QDir>
#include <QFile>

#include <stdexcept>

namespace rv::test {

TestEnv::TestEnv(bool withDatabase) {
    folders.companyFolder = dir.filePath(QStringLiteral("Quellstone"));
    folders.appDataFolder = folders.companyFolder + QStringLiteral("/Rockvisor");
    QDir().mkpath(folders.appDataFolder);
    if (withDatabase) {
        const auto r = deliverDatabase(folders.appDataFolder, false);
        if (!r.ok)
            throw std::runtime_error(r.message.toStdString());
    }
    state = std::make_unique<AppState>(prompts, clock, shell);
    state->progress = &progress;
    state->CompanyFolder = folders.companyFolder;
    state->AppDataFolder = folders.appDataFolder;
    state->DatabasePath = databasePath();
}

TestEnv::~TestEnv() { state.reset(); }

QString TestEnv::databasePath() const { return folders.appDataFolder + QLatin1Char('/') + kDatabaseFileName; }

void TestEnv::connect() {
    if (!OpenConnection(*state))
        throw std::runtime_error("the test database cannot be opened");
}

std::unique_ptr<Database> TestEnv::open() const {
    return std::make_unique<FileDatabase>(databasePath(), FileDatabase::Mode::ReadWrite);
}

void TestEnv::useDemoDatabase() {
    QFile::remove(databasePath());
    const auto r = deliverDatabase(folders.appDataFolder, true);
    if (!r.ok)
        throw std::runtime_error(r.message.toStdString());
}

void TestEnv::addSensor(const QString& id, bool withTable) const {
    auto db = open();
    insertSensor(*db, id, QStringLiteral("Level 1040"), QStringLiteral("Drift 12"), QStringLiteral("SS39"), true,
                 QDate(2015, 5, 1));
    if (withTable)
        createReadingTable(*db, id);
}

QString TestEnv::readLog() const {
    QFile f(folders.appDataFolder + QLatin1Char('/') + kLogFileName);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    return QString::fromUtf8(f.readAll());
}

}  // namespace rv::test
