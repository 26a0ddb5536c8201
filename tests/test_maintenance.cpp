// Backup and restore on the Utilities tab: the dated backup files, the list,
// the restore question, the check of the chosen file, and the database
// opened again with its sensors in ascending order.

#include "maintenance/BackupRestore.h"
#include "maintenance/Backups.h"
#include "sensors/SensorFilter.h"
#include "store/DatabaseUrl.h"
#include "store/Delivery.h"
#include "store/FileDatabase.h"
#include "store/Schema.h"
#include "support/WindowTest.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <algorithm>
#include <functional>

using namespace rv;
using rv::test::WindowTest;

namespace {

const QString kTitle = QStringLiteral("Quellstone's Rockvisor");
const QString kNoSensors = QStringLiteral("There are no sensors in the database, \r\nclick the ADD NEW button to "
                                          "begin using Rockvisor");

// Hashes the whole file with SHA-256, or returns an empty array when the file can't be opened for
// reading, so two unreadable paths compare equal and callers use it only on files they know exist
// to catch any change of bytes.
QByteArray digest(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256);
}

// Collects every entry text in display order, so a test can compare the whole selector with one
// QStringList at once.
QStringList items(const QComboBox* box) {
    QStringList list;
    for (int i = 0; i < box->count(); ++i)
        list << box->itemText(i);
    return list;
}

// Collects each row's text in order; in these tests row 0 of lstFiles is the header line and the
// backup names follow it.
QStringList items(const QListWidget* list) {
    QStringList lines;
    for (int i = 0; i < list->count(); ++i)
        lines << list->item(i)->text();
    return lines;
}

// Fixture for the backup and restore tests, built on WindowTest, whose env supplies the data
// folder, clock, recorded prompts, progress and the choice of store; each helper branches on
// env.onServer() so one test body covers both the file and the server case.
class Backups : public WindowTest {
protected:
    // Backups are kept in a subfolder of the data folder, which the first test expects not to
    // exist until a backup is made.
    QString backupFolder() const { return env.dataFolder() + QStringLiteral("/MPBXbackup"); }
    QString backupPath(const QString& name) const { return backupFolder() + QLatin1Char('/') + name; }
    // The backup of a day: a copy of the file, or the server's dump.
    QString backupOf(const char* day) const {
        // The name is the prefix, then the given day, then an extension chosen by the store, so a
        // file store's backup ends in ".mdb" and a server's in ".dump".
        return QStringLiteral("MPBXbackup_") + QLatin1String(day) +
               (env.onServer() ? QStringLiteral(".dump") : QStringLiteral(".mdb"));
    }
    // Counts the sensor rows in a backup: a file backup is opened read-only and counted with SQL,
    // while a server dump is read back through pg_restore.
    int sensorsIn(const QString& path) const {
        if (env.onServer()) {
            // The rows of Sensors in the dump, between its COPY line and "\.".
            QProcess restore;
            // With --file=- pg_restore writes to standard output, and --data-only with
            // --table=sensors keeps only that table's COPY block, so the rows can be counted as
            // text lines.
            restore.start(
                QStringLiteral("pg_restore"),
                {QStringLiteral("--data-only"), QStringLiteral("--table=sensors"), QStringLiteral("--file=-"), path});
            restore.waitForFinished();
            // Output is read only after the process has finished, then split into lines for the
            // search below.
            const QStringList lines = QString::fromUtf8(restore.readAllStandardOutput()).split(QLatin1Char('\n'));
            const auto copy = std::find_if(lines.begin(), lines.end(),
                                           [](const QString& l) { return l.startsWith(QStringLiteral("COPY ")); });
            // Searching from the COPY line onward finds the terminator of that same block.
            // Example: lines "COPY sensors ...", "a", "b", "\." put copy at 0 and end at 3, giving
            // 3 - 0 - 1 = 2 rows.
            const auto end = std::find(copy, lines.end(), QStringLiteral("\\."));
            // No COPY line at all gives -1, so a dump without the table is told apart from one
            // whose table is empty, which gives 0.
            return copy == lines.end() ? -1 : static_cast<int>(end - copy) - 1;
        }
        FileDatabase db(path, FileDatabase::Mode::ReadOnly);
        return db.queryValue("SELECT count(*) FROM Sensors").toInt();
    }
    // The whole database, to see whether anything in it changed: the file's
    // bytes, or every row of every table on the server.
    QByteArray databaseState() const {
        if (!env.onServer())
            return digest(env.databasePath());
        QStringList rows;
        // A fresh connection lists the tables, so tables added or dropped also change the result,
        // not only their rows.
        auto db = env.open();
        for (const QString& table : db->userTables())
            rows << table + QLatin1Char(':') + dump(table).join(QLatin1Char('\n'));
        return rows.join(QLatin1Char('\n')).toUtf8();
    }
    void toUtilities() {
        // Shows tab index 7, and clearing the recorded prompts means later checks of texts and
        // counts cover only what happens afterwards; switching to another tab and back is how
        // tests get the file list built again.
        ui->SSTab1->setCurrentIndex(7);
        env.prompts.clear();
    }
    void select(const QString& line) {
        // Exactly one exact match is required, so a name that is missing or listed twice fails at
        // once instead of selecting the wrong row; being an ASSERT in a helper, it returns from
        // this helper only.
        const auto found = ui->lstFiles->findItems(line, Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1) << line.toStdString();
        ui->lstFiles->setCurrentItem(found[0]);
    }
    // The program goes on with an open database showing a sensor.
    void expectRunning() const {
        // Three conditions together: a live connection, the sensor recordset open, and the run not
        // ended.
        EXPECT_TRUE(env.state->connected());
        EXPECT_TRUE(env.state->SensorsRS.IsOpen());
        EXPECT_FALSE(window->runEnded());
    }
};

// One sensor, no backup folder yet: one click must create the folder, give one information prompt
// with the program's title, and list the header plus the day's file.
TEST_F(Backups, TheFirstBackupMakesTheFolderAndTheListShowsTheHeaderAndOneFile) {
    env.addSensor(QStringLiteral("150361001"));
    start();
    toUtilities();
    EXPECT_EQ(ui->lstFiles->count(), 0);
    EXPECT_EQ(ui->Label32->text(), env.onServer() ? QStringLiteral("Choose a dump file to restore from:")
                                                  : QStringLiteral("Choose an mdb file to restore from:"));
    ASSERT_FALSE(QFileInfo::exists(backupFolder()));

    ui->imgBackup->click();
    ASSERT_EQ(env.prompts.calls().size(), 1U);
    EXPECT_EQ(env.prompts.calls()[0].text, QStringLiteral("Backup was successful"));
    EXPECT_EQ(env.prompts.calls()[0].icon, Icon::Information);
    EXPECT_EQ(env.prompts.calls()[0].title, kTitle);

    EXPECT_EQ(items(ui->lstFiles), (QStringList{QStringLiteral("List of Backups:"), backupOf("2015-06-30")}));
    // Row 0 is the header, so the list ends with no backup file selected, and an immediate restore
    // would meet the choose-a-file message.
    EXPECT_EQ(ui->lstFiles->currentRow(), 0);
    // The backup holds the one sensor that existed when it was made.
    EXPECT_EQ(sensorsIn(backupPath(backupOf("2015-06-30"))), 1);
    EXPECT_EQ(ui->cboSensors->currentText(), QStringLiteral("150361001"));
    expectRunning();
    if (env.onServer()) {
        // A copy of the file the site had before is no backup the server restores.
        QFile before(backupPath(QStringLiteral("MPBXbackup_2014-12-31.mdb")));
        ASSERT_TRUE(before.open(QIODevice::WriteOnly));
        before.close();
        // Leaving the tab and coming back rebuilds the list, so the stray .mdb file would appear
        // here if the server's list took every extension.
        ui->SSTab1->setCurrentIndex(0);
        toUtilities();
        EXPECT_EQ(items(ui->lstFiles), (QStringList{QStringLiteral("List of Backups:"), backupOf("2015-06-30")}));
    }
}

// A level filter narrows the selector to one sensor; the backup reloads the database, which must
// drop the filter, show both sensors, count 2 and put the filter button back to its apply text.
TEST_F(Backups, AfterABackupTheFilterPanelAgreesWithTheUnfilteredList) {
    env.addSensor(QStringLiteral("150361001"));
    env.addSensor(QStringLiteral("160361002"));
    env.open()->exec("UPDATE Sensors SET Level = 'Level 2000' WHERE InstrumentID = '160361002'");
    start();
    toUtilities();
    ui->txtFilterLevel->setText(QStringLiteral("Level 2000"));
    // The handler is called directly instead of clicking, reaching the filter code through the
    // window.
    window->filter().imgFilter_Click();
    ASSERT_EQ(items(ui->cboSensors), QStringList{QStringLiteral("160361002")});
    ASSERT_EQ(ui->imgFilter->text(), QStringLiteral("Remove Filter"));

    window->backups().imgBackup_Click();
    EXPECT_EQ(items(ui->cboSensors), (QStringList{QStringLiteral("150361001"), QStringLiteral("160361002")}));
    EXPECT_EQ(ui->txtSCount->text(), QStringLiteral("2"));
    EXPECT_EQ(ui->imgFilter->text(), QStringLiteral("Apply Filter"));
    EXPECT_TRUE(ui->lblFilter->isHidden());
    EXPECT_TRUE(ui->txtFilterLevel->text().isEmpty());
    // After the reload the shown sensor is the lowest ID, not the filtered one.
    EXPECT_EQ(ui->txtSensor->text(), QStringLiteral("150361001"));
}

// Both backups take the same day's name, so the second replaces the first: one file, whose count
// of 2 includes the sensor added between them.
TEST_F(Backups, TwoBackupsOnOneDayGiveOneFileHoldingTheLaterCopy) {
    env.addSensor(QStringLiteral("150361001"));
    start();
    toUtilities();
    window->backups().imgBackup_Click();
    env.addSensor(QStringLiteral("150361002"));
    window->backups().imgBackup_Click();
    EXPECT_EQ(env.prompts.count(QStringLiteral("Backup was successful")), 2);
    EXPECT_EQ(backupFiles(env.dataFolder()), QStringList{backupOf("2015-06-30")});
    EXPECT_EQ(sensorsIn(backupPath(backupOf("2015-06-30"))), 2);

    // The next day has a file of its own.
    env.clock.advance(24 * 3600);
    window->backups().imgBackup_Click();
    EXPECT_EQ(items(ui->lstFiles),
              (QStringList{QStringLiteral("List of Backups:"), backupOf("2015-06-30"), backupOf("2015-07-01")}));
}

TEST_F(Backups, AFailedBackupIsReportedAndLoggedAndTheProgramGoesOn) {
    env.addSensor(QStringLiteral("150361001"));
    // The backup folder's name is taken by a file.
    QFile blocker(backupFolder());
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    start();
    toUtilities();
    // Expected: one error prompt naming the database (the file name or the shown URL), a log line
    // naming the backup routine, and the program still running with its one sensor.
    window->backups().imgBackup_Click();
    // (On a server the database is named by its address.)
    EXPECT_EQ(env.prompts.texts(),
              QStringList{QStringLiteral("Error encountered during backup process of ") +
                          (env.onServer() ? shownUrl(env.databaseUrl()) : QStringLiteral("RockvisorVIREVOZA.mdb"))});
    EXPECT_TRUE(env.readLog().contains(QStringLiteral(" G_BackupDB")));
    expectRunning();
    EXPECT_EQ(ui->txtSCount->text(), QStringLiteral("1"));
}

// The second sensor is added after the backup, so any restore that did run would bring the count
// back to 1; a count of 2 and an unchanged state show nothing happened.
TEST_F(Backups, RestoreWithTheHeaderOrNothingSelectedOrAnsweredNoChangesNothing) {
    env.addSensor(QStringLiteral("150361001"));
    start();
    toUtilities();
    window->backups().imgBackup_Click();
    env.addSensor(QStringLiteral("150361002"));  // made after the backup
    const QByteArray before = databaseState();
    const QString choose = QStringLiteral("Please choose a file from the list to restore from");

    // Each case has a name for SCOPED_TRACE, a step that sets the selection, and the exact prompt
    // texts expected from one restore click.
    struct Case {
        const char* name;
        std::function<void()> arrange;
        QStringList messages;
    };
    const Case cases[] = {
        {"header", [&] { ui->lstFiles->setCurrentRow(0); }, {choose}},
        {"nothing", [&] { ui->lstFiles->clearSelection(); }, {choose}},
        {"answered No",
         [&] { select(backupOf("2015-06-30")); },
         {QStringLiteral("Restoring Rockvisor from backup ") + backupOf("2015-06-30") +
          QStringLiteral("\r\nwill permanently overwrite current database. Continue?") +
          (env.onServer() ? QStringLiteral("\r\nIt is shared: every engineer working on ") +
                                shownUrl(env.databaseUrl()) + QStringLiteral(" will see the restored one.")
                          : QString())}},
    };
    // Each case clears prompts and queues a No first; the header and nothing-selected cases never
    // ask, so for them the queued answer goes unused.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.arrange();
        env.prompts.clear();
        env.prompts.answer(Answer::No);  // used only by the question
        ui->imgRestore->click();
        EXPECT_EQ(env.prompts.texts(), c.messages);
        EXPECT_EQ(databaseState(), before);
        EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Sensors")), 2);
        expectRunning();
    }
    // After the loop the last prompt is the question from the answered-No case; its Yes/No
    // buttons, exclamation icon and upper-case title differ from the other prompts.
    const auto& question = env.prompts.calls().back();
    EXPECT_EQ(question.buttons, Buttons::YesNo);
    EXPECT_EQ(question.icon, Icon::Exclamation);
    EXPECT_EQ(question.title, QStringLiteral("Quellstone's ROCKVISOR"));
}

TEST_F(Backups, ACancelledBackupOrRestoreLeavesEveryFileAsItWas) {
    // The demo database has readings; deleting the later ones after the backup makes the live
    // database differ from the backup, so a restore that ran would show in databaseState.
    env.useDemoDatabase();
    start();
    toUtilities();
    window->backups().imgBackup_Click();  // the day's backup
    const QString backup = backupPath(backupOf("2015-06-30"));
    ASSERT_TRUE(QFileInfo::exists(backup));
    env.open()->exec("DELETE FROM \"260361001\" WHERE ReadingDate >= '2026/11/01'");  // later work
    const QByteArray before = digest(backup);

    // Cancelled while copying: the earlier backup of the day stays, nothing half written.
    env.prompts.clear();
    // Progress is cancelled at step 0, so the backup must stop without replacing the day's file;
    // the unchanged digest and a folder holding one file show nothing half written was left.
    env.progress.cancelAt(0);
    window->backups().imgBackup_Click();
    EXPECT_EQ(env.prompts.texts(), QStringList{QStringLiteral("The backup was cancelled; no backup was made.")});
    EXPECT_EQ(digest(backup), before);
    EXPECT_EQ(QDir(backupFolder()).entryList(QDir::Files), QStringList{backupOf("2015-06-30")});
    expectRunning();

    // A cancelled restore leaves the database as it is.
    const QByteArray database = databaseState();
    toUtilities();
    select(backupOf("2015-06-30"));
    env.prompts.answer(Answer::Yes);
    env.progress.cancelAt(0);
    ui->imgRestore->click();
    // mid(1) skips the Yes/No question and leaves only the messages that followed the answer.
    EXPECT_EQ(env.prompts.texts().mid(1),
              QStringList{QStringLiteral("The restore was cancelled; the current database was left as it is.")});
    EXPECT_EQ(databaseState(), database);
    // No ".restoring" file may be left beside the database once the restore is cancelled.
    EXPECT_FALSE(QFileInfo::exists(env.databasePath() + QStringLiteral(".restoring")));
    expectRunning();
    EXPECT_EQ(env.progress.begun.size(), 3);  // two backups and a restore, each shown as long work
}

TEST_F(Backups, AfterARestoreTheSelectorHoldsEachSensorOnceLowestFirst) {
    // Sensors are added out of ID order, so the ascending order after the restore can't come from
    // insertion order.
    for (const char* id : {"160361002", "150361001", "170361003"})
        env.addSensor(QLatin1String(id));
    start();
    EXPECT_EQ(ui->cboSensors->currentText(),
              QStringLiteral("170361003"));  // start-up: highest first
    toUtilities();
    window->backups().imgBackup_Click();
    // Later work that the restore takes back: one sensor more, one less.
    {
        // Dropping a sensor's reading table and its row, then adding another sensor, makes the
        // live database differ from the backup both ways.
        auto db = env.open();
        dropReadingTable(*db, QStringLiteral("160361002"));
        db->exec("DELETE FROM Sensors WHERE InstrumentID = '160361002'");
    }
    env.addSensor(QStringLiteral("180361004"));
    // Leaving and re-entering the tab rebuilds the list, so the backup can be selected.
    ui->SSTab1->setCurrentIndex(0);
    toUtilities();

    select(backupOf("2015-06-30"));
    env.prompts.answer(Answer::Yes);
    ui->imgRestore->click();
    EXPECT_EQ(env.prompts.texts().mid(1), QStringList{QStringLiteral("Restore was successful")});
    EXPECT_EQ(env.prompts.calls().back().icon, Icon::Information);
    EXPECT_EQ(env.prompts.calls().back().title, kTitle);

    EXPECT_EQ(items(ui->cboSensors),
              (QStringList{QStringLiteral("150361001"), QStringLiteral("160361002"), QStringLiteral("170361003")}));
    EXPECT_EQ(ui->cboSensors->currentText(), QStringLiteral("150361001"));
    EXPECT_EQ(ui->txtSensor->text(), QStringLiteral("150361001"));
    EXPECT_EQ(ui->txtSCount->text(), QStringLiteral("3"));
    // The dropped reading table is back, and the sensor added after the backup is gone.
    EXPECT_TRUE(env.open()->tableExists(QStringLiteral("160361002")));
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Sensors WHERE InstrumentID = '180361004'")), 0);
    // The list is not refreshed; the program goes on with the restored file.
    EXPECT_EQ(ui->lstFiles->count(), 2);
    expectRunning();
    // The readings tab needs its recordset open on the restored database.
    ui->SSTab1->setCurrentIndex(2);
    EXPECT_TRUE(env.state->ReadingsRS.IsOpen());
}

TEST_F(Backups, AFileThatIsNotARockvisorDatabaseIsListedButRefused) {
    // These cases use file databases only, so the server run skips them.
    if (env.onServer())
        GTEST_SKIP() << "a database file's own case (the server's: ServerBackup in the server tests)";
    env.addSensor(QStringLiteral("150361001"));
    QDir().mkpath(backupFolder());
    // Candidates beside a real backup: a text file, an empty file, another
    // program's database and a damaged copy of a real one.
    {
        QFile text(backupPath(QStringLiteral("notes.txt")));
        ASSERT_TRUE(text.open(QIODevice::WriteOnly));
        text.write("Backups are taken every Friday.\n");
        QFile empty(backupPath(QStringLiteral("empty.mdb")));
        ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
        FileDatabase other(backupPath(QStringLiteral("other.mdb")), FileDatabase::Mode::Create);
        other.exec("CREATE TABLE Sensors (InstrumentID TEXT); CREATE TABLE Prefs (PrefID INTEGER)");
        QFile whole(env.databasePath());
        ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
        const QByteArray bytes = whole.readAll();
        QFile damaged(backupPath(QStringLiteral("damaged.mdb")));
        ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
        // Half of the real database's bytes, so the file begins like a database but is cut short.
        damaged.write(bytes.left(bytes.size() / 2));
    }
    start();
    toUtilities();
    const QByteArray before = databaseState();
    // Each name is listed whatever its extension; answering Yes must still give a refusal naming
    // the file, with an exclamation icon, and leave the database and selector as they were.
    for (const char* name : {"notes.txt", "empty.mdb", "other.mdb", "damaged.mdb"}) {
        SCOPED_TRACE(name);
        select(QLatin1String(name));  // listed like a backup
        env.prompts.clear();
        env.prompts.answer(Answer::Yes);
        ui->imgRestore->click();
        // Exactly two prompts: the question, then the refusal, which index 1 reads.
        ASSERT_EQ(env.prompts.calls().size(), 2U);
        const auto& refusal = env.prompts.calls()[1];
        EXPECT_TRUE(refusal.text.startsWith(QStringLiteral("The file ") + QLatin1String(name) +
                                            QStringLiteral(" is not a Rockvisor database")))
            << refusal.text.toStdString();
        EXPECT_TRUE(refusal.text.contains(QStringLiteral("the current database was left as it is")));
        EXPECT_EQ(refusal.icon, Icon::Exclamation);
        EXPECT_EQ(databaseState(), before);
        EXPECT_EQ(ui->cboSensors->currentText(), QStringLiteral("150361001"));
        expectRunning();
    }
    EXPECT_FALSE(QFileInfo::exists(env.databasePath() + QStringLiteral(".restoring")));
}

TEST_F(Backups, ABackupThatVanishedIsAFailedRestore) {
    // The day's file is removed after it is selected, so the list still shows it and the restore
    // meets a missing source.
    env.addSensor(QStringLiteral("150361001"));
    start();
    toUtilities();
    window->backups().imgBackup_Click();
    select(backupOf("2015-06-30"));
    ASSERT_TRUE(QFile::remove(backupPath(backupOf("2015-06-30"))));
    env.prompts.clear();
    env.prompts.answer(Answer::Yes);
    ui->imgRestore->click();
    // After the question, one error prompt; the log must hold error 53's text and the restore
    // routine's name, and the program goes on with its sensor.
    EXPECT_EQ(env.prompts.texts().mid(1), QStringList{QStringLiteral("Error encountered during restore process")});
    EXPECT_TRUE(env.readLog().contains(QStringLiteral("Err #53: File not found")));
    EXPECT_TRUE(env.readLog().contains(QStringLiteral(" G_RestoreDB")));
    expectRunning();
    EXPECT_EQ(ui->txtSCount->text(), QStringLiteral("1"));
}

TEST_F(Backups, RestoringADatabaseWithoutSensorsEmptiesTheSelector) {
    if (env.onServer())
        GTEST_SKIP() << "a database file's own case (the server's: ServerBackup in the server tests)";
    // deliverDatabase with false creates a database with no sensors in a temporary folder; its
    // copy in the backup folder becomes the restore source.
    env.addSensor(QStringLiteral("150361001"));
    // A backup of a database without sensors.
    QTemporaryDir other;
    ASSERT_TRUE(deliverDatabase(other.path(), false).ok);
    QDir().mkpath(backupFolder());
    ASSERT_TRUE(QFile::copy(other.filePath(kDatabaseFileName), backupPath(QStringLiteral("empty.mdb"))));
    start();
    toUtilities();
    select(QStringLiteral("empty.mdb"));
    env.prompts.answer(Answer::Yes);
    ui->imgRestore->click();
    // Two messages follow the question: success, then the no-sensors notice, and the selector,
    // count and sensor box are all empty.
    EXPECT_EQ(env.prompts.texts().mid(1), (QStringList{QStringLiteral("Restore was successful"), kNoSensors}));
    EXPECT_EQ(ui->cboSensors->count(), 0);
    EXPECT_TRUE(ui->cboSensors->currentText().isEmpty());
    EXPECT_EQ(ui->txtSCount->text(), QStringLiteral("0"));
    EXPECT_TRUE(ui->txtSensor->text().isEmpty());
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Sensors")), 0);
    expectRunning();
}

TEST_F(Backups, WhenTheDatabaseCannotBeOpenedAgainTheProgramEnds) {
    if (env.onServer())
        GTEST_SKIP() << "a database file's own case (the server's: ServerBackup in the server tests)";
    // The database file is removed while its connection is open, so the backup fails and reopening
    // the database fails as well.
    env.addSensor(QStringLiteral("150361001"));
    start();
    toUtilities();
    ASSERT_TRUE(QFile::remove(env.databasePath()));  // gone from under the open connection
    window->backups().imgBackup_Click();
    // Two prompts in order: the backup error, then the critical connection error that ends the
    // run.
    EXPECT_EQ(env.prompts.texts(),
              (QStringList{QStringLiteral("Error encountered during backup process of RockvisorVIREVOZA.mdb"),
                           QStringLiteral("ERROR: could not connect to database\r\nProgram must exit")}));
    EXPECT_EQ(env.prompts.calls().back().icon, Icon::Critical);
    EXPECT_EQ(env.prompts.calls().back().title, QStringLiteral("Database connection error"));
    EXPECT_TRUE(window->runEnded());
    EXPECT_FALSE(env.state->connected());
    // Ending stores and compacts nothing, and never makes a database.
    window->Form_Terminate();
    EXPECT_FALSE(QFileInfo::exists(env.databasePath()));
}

// restoreSourceProblem gives no problem for a freshly delivered database, a message for each
// missing fixed table or renamed column, and an exception for a path that doesn't exist.
TEST(RestoreSource, OnlyADatabaseWithTheProgramsTablesCanBeRestored) {
    QTemporaryDir dir;
    const QString folder = dir.path();
    ASSERT_TRUE(deliverDatabase(folder, false).ok);
    const QString good = folder + QStringLiteral("/") + kDatabaseFileName;
    EXPECT_EQ(restoreSourceProblem(good), std::nullopt);

    // Each table of the program is needed.
    for (const QString& table : fixedTableNames()) {
        SCOPED_TRACE(table.toStdString());
        const QString copy = folder + QStringLiteral("/without-") + table + QStringLiteral(".mdb");
        ASSERT_TRUE(QFile::copy(good, copy));
        {
            FileDatabase db(copy, FileDatabase::Mode::ReadWrite);
            db.exec((QStringLiteral("DROP TABLE ") + table).toStdString());
        }
        const auto problem = restoreSourceProblem(copy);
        ASSERT_TRUE(problem.has_value());
        EXPECT_TRUE(problem->contains(QStringLiteral("it has no table ") + table)) << problem->toStdString();
    }
    // The five tables with other columns are not the program's either.
    const QString renamed = folder + QStringLiteral("/other-columns.mdb");
    ASSERT_TRUE(QFile::copy(good, renamed));
    {
        FileDatabase db(renamed, FileDatabase::Mode::ReadWrite);
        // Renaming one column of Sensors must give the full message naming both the table and the
        // missing column.
        db.exec("ALTER TABLE Sensors RENAME COLUMN InstallDate TO Installed");
    }
    EXPECT_EQ(restoreSourceProblem(renamed),
              QStringLiteral("The file other-columns.mdb is not a Rockvisor database (its table Sensors has no column "
                             "InstallDate)."));
    // A missing file raises an exception instead of returning a message.
    EXPECT_THROW(restoreSourceProblem(folder + QStringLiteral("/missing.mdb")), std::exception);
}

}  // namespace
