// The application shell: the error log, start-up, ending and compaction, and
// the About window.

#include "app/ErrorLog.h"
#include "app/frmRockvisor.h"
#include "help/frmSplash.h"
#include "store/FileDatabase.h"
#include "store/Schema.h"
#include "support/TestEnv.h"
#include "support/WindowControls.h"
#include "ui_frmSplash.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTabBar>

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdint>
#include <functional>

using namespace rv;
using rv::test::controlsOf;
using rv::test::TestEnv;
using rv::test::WindowControls;

namespace {

// The exact prompt text shown when the database holds no sensors; the start-up tests compare
// prompts against it by text, so a change to the wording must be made here too.
const QString kNoSensors = QStringLiteral("There are no sensors in the database, \r\nclick the ADD NEW button to "
                                          "begin using Rockvisor");

// Each WriteLog call appends one entry of three lines: an empty line, a line of 89 asterisks, then
// the timestamp, " - " and the message. Advancing the clock by 5 moves the second stamp from
// 14:02:11 to 14:02:16.
TEST(ErrorLog, EachEntryIsAnEmptyLineTheAsterisksAndTheStampedMessage) {
    TestEnv env(false);
    const QString path = env.dataFolder() + QStringLiteral("/VIREVOZA_logfile.txt");
    // The log must not exist beforehand, so everything read back comes from the two calls below.
    ASSERT_FALSE(QFileInfo::exists(path));
    WriteLog(*env.state, QStringLiteral("Err #13: Type mismatch G_SetZeros"));
    env.clock.advance(5);
    WriteLog(*env.state, QStringLiteral("second"));

    // Splitting on '\n' turns the leading line break of each entry into an empty element and the
    // final line break into a trailing empty element.
    const QStringList lines = env.readLog().split(QLatin1Char('\n'));
    ASSERT_EQ(lines.size(), 7);  // two entries of three lines, then the end of the last line
    const QString stars(89, QLatin1Char('*'));
    EXPECT_EQ(lines[0], QString());
    EXPECT_EQ(lines[1], stars);
    EXPECT_EQ(lines[2], logTimestamp(QDateTime(QDate(2015, 6, 30), QTime(14, 2, 11))) +
                            QStringLiteral(" - Err #13: Type mismatch G_SetZeros"));
    EXPECT_TRUE(lines[2].contains(QStringLiteral("14:02:11")));
    EXPECT_EQ(lines[3], QString());
    EXPECT_EQ(lines[4], stars);
    EXPECT_TRUE(lines[5].endsWith(QStringLiteral("14:02:16 - second")));
    EXPECT_EQ(lines[6], QString());
}

// The log path points into a folder that does not exist. WriteLog must return quietly, with no
// exception and no prompt.
TEST(ErrorLog, AnUnwritableLogIsSilentlyLost) {
    TestEnv env(false);
    env.state->AppDataFolder = env.dataFolder() + QStringLiteral("/no/such/folder");
    WriteLog(*env.state, QStringLiteral("lost"));  // must neither throw nor show anything
    EXPECT_TRUE(env.prompts.calls().empty());
}

// Loads the window in the constructor and records the result, so a test can assert on `loaded`.
// The destructor always calls Form_Terminate, even after a failed load. Tests that call
// Form_Terminate themselves therefore get a second call from here.
struct Started {
    explicit Started(TestEnv& env) : window(*env.state) { loaded = window.Form_Load(env.folders); }
    ~Started() { window.Form_Terminate(); }
    frmRockvisor window;
    bool loaded = false;
};

// After a load with one sensor, the title and the nine tab captions are checked in order. The
// first tab is current, the error label is hidden and Firstload is cleared.
TEST(Startup, TheWindowHasItsCaptionAndTheEightTabsThenTheOverview) {
    TestEnv env;
    env.addSensor(QStringLiteral("150361001"));
    Started run(env);
    ASSERT_TRUE(run.loaded);
    EXPECT_EQ(run.window.windowTitle(), QStringLiteral("Rockvisor VIREVOZA - (sensor type 61) ver 1.1"));
    const QStringList captions = {
        QStringLiteral("1. Identification"), QStringLiteral("2. Installation"),  QStringLiteral("3. Readings"),
        QStringLiteral("4. Disp v Time"),    QStringLiteral("5. Disp v Length"), QStringLiteral("6. Load v Time"),
        QStringLiteral("7. Load v Length"),  QStringLiteral("8. Utilities"),     QStringLiteral("9. Overview")};
    auto* tabs = controlsOf(run.window).SSTab1;
    ASSERT_EQ(tabs->count(), 9);
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(tabs->tabText(i), captions[i]);
    EXPECT_EQ(tabs->currentIndex(), 0);
    // isVisibleTo checks the label relative to the window, so the test holds even though the
    // window itself is never shown.
    EXPECT_FALSE(controlsOf(run.window).lblError->isVisibleTo(&run.window));
    EXPECT_FALSE(env.state->Firstload);
}

// An empty database loads successfully but produces exactly one prompt: the no-sensors message,
// with the exclamation icon and the program's title. The sensor count reads "0" and the combo box
// is empty.
TEST(Startup, WithNoSensorsTheMessageAppearsOnceAndTheCountIsZero) {
    TestEnv env;
    Started run(env);
    ASSERT_TRUE(run.loaded);
    EXPECT_EQ(env.prompts.count(kNoSensors), 1);
    EXPECT_EQ(env.prompts.calls().size(), 1U);
    EXPECT_EQ(env.prompts.calls()[0].icon, Icon::Exclamation);
    EXPECT_EQ(env.prompts.calls()[0].title, QStringLiteral("Quellstone's Rockvisor"));
    EXPECT_EQ(controlsOf(run.window).txtSCount->text(), QStringLiteral("0"));
    EXPECT_EQ(controlsOf(run.window).cboSensors->count(), 0);
}

// The two sensor numbers are listed in descending order, so "160361002" comes first. It is also
// the current combo entry and the current record of SensorsRS.
TEST(Startup, TheHighestSensorNumberIsListedFirstAndShown) {
    TestEnv env;
    env.addSensor(QStringLiteral("150361001"));
    env.addSensor(QStringLiteral("160361002"));
    Started run(env);
    ASSERT_TRUE(run.loaded);
    EXPECT_TRUE(env.prompts.calls().empty());
    auto* cbo = controlsOf(run.window).cboSensors;
    ASSERT_EQ(cbo->count(), 2);
    EXPECT_EQ(cbo->itemText(0), QStringLiteral("160361002"));
    EXPECT_EQ(cbo->itemText(1), QStringLiteral("150361001"));
    EXPECT_EQ(cbo->currentText(), QStringLiteral("160361002"));
    EXPECT_EQ(controlsOf(run.window).txtSCount->text(), QStringLiteral("2"));
    EXPECT_EQ(env.state->SensorsRS.Field(QStringLiteral("InstrumentID")).toString(), QStringLiteral("160361002"));
    EXPECT_EQ(env.state->MaxY, QStringLiteral("25"));
    EXPECT_TRUE(env.state->ConfigurationRS.IsOpen());
}

// A plain text file sits at the database path. Load fails with a single critical prompt. The file
// keeps its bytes, and no compaction copy is created.
TEST(Startup, ABrokenDatabaseCannotBeConnectedAndIsLeftAsItIs) {
    TestEnv env(false);
    QFile f(env.databasePath());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("this is not a database file, just text");
    f.close();
    {
        Started run(env);
        EXPECT_FALSE(run.loaded);
        ASSERT_EQ(env.prompts.calls().size(), 1U);
        EXPECT_EQ(env.prompts.calls()[0].text,
                  QStringLiteral("ERROR: could not connect to database\r\nProgram must exit"));
        EXPECT_EQ(env.prompts.calls()[0].title, QStringLiteral("Database connection error"));
        EXPECT_EQ(env.prompts.calls()[0].icon, Icon::Critical);
    }
    // The file is reopened only after the inner block has ended the window, so what is compared is
    // the content after the whole run.
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("this is not a database file, just text"));
    EXPECT_FALSE(QFileInfo::exists(env.dataFolder() + QStringLiteral("/Copy_RockvisorVIREVOZA.mdb")));
}

// A first start without a database offers the demonstration database (Yes),
// an empty one (No) or nothing (Cancel, and the program cannot go on). What is
// created is what "rockvisor-tool init" delivers: the database, the manual
// and the report logo.
TEST(Startup, AMissingDatabaseIsOfferedAsTheDemonstrationOneOrAnEmptyOne) {
    // Each case is one answer to the offer, whether a database should exist afterwards, and the
    // sensor count expected in that database.
    struct Case {
        Answer answer;
        bool created;
        int sensors;
    };
    // Yes gives the demonstration database with 4 sensors, No gives an empty database, and Cancel
    // creates nothing, so the load fails.
    for (const Case c : {Case{Answer::Yes, true, 4}, Case{Answer::No, true, 0}, Case{Answer::Cancel, false, 0}}) {
        // Tags any failure with the answer's integer value, because the three cases share one
        // body.
        SCOPED_TRACE(static_cast<int>(c.answer));
        TestEnv env(false);
        env.prompts.answer(c.answer);
        {
            Started run(env);
            ASSERT_GE(env.prompts.calls().size(), 1U);
            const auto& offer = env.prompts.calls()[0];
            EXPECT_EQ(offer.text, QStringLiteral("There is no database in ") +
                                      QDir::toNativeSeparators(env.dataFolder()) +
                                      QStringLiteral(" yet.\r\n\r\nYes creates the demonstration database: a few "
                                                     "sensors with months of readings, to try the program on.\r\nNo "
                                                     "creates an empty database for your own sensors.\r\nCancel "
                                                     "creates nothing."));
            EXPECT_EQ(offer.buttons, Buttons::YesNoCancel);
            EXPECT_EQ(run.loaded, c.created);
            if (c.created) {
                EXPECT_EQ(controlsOf(run.window).txtSCount->text(), QString::number(c.sensors));
                // mid(1) skips the offer itself. The demonstration database raises no further
                // prompt. The empty one raises only the no-sensors message.
                EXPECT_EQ(env.prompts.texts().mid(1), c.sensors ? QStringList{} : QStringList{kNoSensors});
            } else {
                EXPECT_EQ(env.prompts.texts().mid(1),
                          QStringList{QStringLiteral("ERROR: could not connect to database\r\nProgram must exit")});
            }
        }
        // Checked after the window has ended, so the result reflects what the whole run left on
        // disk.
        EXPECT_EQ(QFileInfo::exists(env.databasePath()), c.created);
        for (const char* name : {"RockvisorManual.pdf", "qslogo.jpg"}) {
            QFile delivered(env.dataFolder() + QLatin1Char('/') + QLatin1String(name));
            EXPECT_EQ(delivered.exists(), c.created) << name;
            if (c.created) {
                ASSERT_TRUE(delivered.open(QIODevice::ReadOnly));
                // Only the manual is checked for the "%PDF" signature in its first four bytes. The
                // logo only has to exist and be larger than 1000 bytes.
                EXPECT_TRUE(delivered.read(4) == "%PDF" || QLatin1String(name) == QLatin1String("qslogo.jpg"));
                EXPECT_GT(delivered.size(), 1000);
            }
        }
    }
}

// Root writes every file whatever its permissions: a test of a read-only
// database drops that power for its duration, and takes it back.
class PermissionsApply {
public:
    // Acts only when the effective user is root; for any other user nothing changes. It reads the
    // capability sets with the version-3 header, which uses two data words (hence data_[2]). It
    // then clears the two capabilities that bypass file permission checks from the effective set
    // of the first word, keeping the old set in saved_.
    PermissionsApply() {
        if (::geteuid() != 0)
            return;
        // pid 0 makes capget and capset act on the calling thread.
        header_.version = _LINUX_CAPABILITY_VERSION_3;
        header_.pid = 0;
        if (::syscall(SYS_capget, &header_, data_) != 0)
            return;
        saved_ = data_[0].effective;
        // Both capabilities have numbers below 32, so they live in data_[0]. The permitted set is
        // kept, which is what lets the destructor raise them again.
        data_[0].effective &= ~((1U << CAP_DAC_OVERRIDE) | (1U << CAP_DAC_READ_SEARCH));
        active_ = ::syscall(SYS_capset, &header_, data_) == 0;
    }
    // Restores the saved effective set only if the earlier capset succeeded.
    ~PermissionsApply() {
        if (active_) {
            data_[0].effective = saved_;
            ::syscall(SYS_capset, &header_, data_);
        }
    }
    // True for a non-root process, which is bound by permissions anyway, or for root once the
    // capabilities were dropped. When it is false, the read-only tests skip.
    bool ok() const { return ::geteuid() != 0 || active_; }

private:
    __user_cap_header_struct header_{};
    __user_cap_data_struct data_[2]{};
    std::uint32_t saved_ = 0;
    bool active_ = false;
};

// Returns the SHA-256 of the whole file, or an empty array if the file cannot be opened. Comparing
// digests before and after a run shows whether any byte changed.
QByteArray digestOf(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha256)
                                       : QByteArray();
}

// Two ways of making the demonstration database unwritable. In each, the program first asks; No
// ends the load, and Yes opens the database read-only. The file must be byte-for-byte unchanged
// afterwards.
TEST(Startup, ADatabaseThatCannotBeWrittenIsOpenedReadOnlyOrNotAtAll) {
    struct Case {
        const char* name;
        bool fileReadOnly;
        bool folderReadOnly;
    };
    for (const Case c : {Case{"a read-only file", true, false}, Case{"a read-only folder", false, true}}) {
        SCOPED_TRACE(c.name);
        TestEnv env;
        env.useDemoDatabase();
        const QString db = env.databasePath();
        const QByteArray before = digestOf(db);
        if (c.fileReadOnly)
            QFile::setPermissions(db, QFileDevice::ReadOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther);
        if (c.folderReadOnly)
            QFile::setPermissions(env.dataFolder(), QFileDevice::ReadOwner | QFileDevice::ExeOwner |
                                                        QFileDevice::ReadGroup | QFileDevice::ExeGroup);
        // The capabilities are dropped after the chmod calls and stay dropped until the end of the
        // loop body, covering both runs below.
        PermissionsApply permissions;
        if (!permissions.ok())
            GTEST_SKIP() << "this process cannot give up root's right to write every file";
        {
            // No: the program ends without another word.
            env.prompts.answer(Answer::No);
            // Answering No: the load fails after exactly one Yes/No prompt, whose default button
            // is Yes.
            Started refused(env);
            EXPECT_FALSE(refused.loaded);
            ASSERT_EQ(env.prompts.calls().size(), 1U);
            EXPECT_TRUE(env.prompts.calls()[0].text.startsWith(QStringLiteral("The database ") +
                                                               QDir::toNativeSeparators(db) +
                                                               QStringLiteral(" cannot be written (")));
            EXPECT_EQ(env.prompts.calls()[0].buttons, Buttons::YesNo);
            EXPECT_EQ(env.prompts.calls()[0].defaultButton, Answer::Yes);
        }
        env.prompts.clear();
        {
            // Yes: read-only on purpose; looking and graphs work, changing does not.
            env.prompts.answer(Answer::Yes);
            // Answering Yes: the window loads with " (read-only)" in its title. Adding, saving,
            // editing the level and the channel boxes are all disabled, yet the time chart on tab
            // index 3 still gets more than 100 points in graph 2.
            Started run(env);
            ASSERT_TRUE(run.loaded);
            const WindowControls found = controlsOf(run.window);
            const WindowControls* ui = &found;
            EXPECT_TRUE(run.window.windowTitle().endsWith(QStringLiteral(" (read-only)")));
            EXPECT_FALSE(ui->imgAddSensor->isEnabled());
            EXPECT_FALSE(ui->cmdSave->isEnabled());
            EXPECT_TRUE(ui->txtLevel->isReadOnly());
            EXPECT_FALSE(ui->imgAddReading->isEnabled());
            EXPECT_EQ(ui->txtSensor->text(), QStringLiteral("260361004"));
            ui->SSTab1->setCurrentIndex(2);
            EXPECT_FALSE(ui->txtChannel_1->isEnabled());
            ui->SSTab1->setCurrentIndex(3);
            EXPECT_EQ(ui->SSTab1->currentIndex(), 3);
            EXPECT_FALSE(ui->ChartT->isHidden());  // prepared on a copy in memory
            EXPECT_GT(ui->ChartT->graph(2)->dataCount(), 100);
            // The window is closed as a user would close it, so the digest below also covers
            // whatever closing does.
            run.window.close();
        }
        EXPECT_EQ(digestOf(db), before) << "the file was written";
        // Gives write permission back to the owner on the folder and the file before this case's
        // environment is destroyed.
        QFile::setPermissions(env.dataFolder(),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QFile::setPermissions(db, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
}

// Three files that are not a usable database of this program. Each still loads, but only
// read-only, with a prompt naming the file and the missing table, and the file keeps its digest.
TEST(Startup, ADatabaseThatIsNotTheProgramsIsNamedAndLeftUnchanged) {
    struct Case {
        const char* name;
        std::function<void(const QString& path)> make;
        const char* problem;
    };
    const std::vector<Case> cases = {
        {"an empty file",
         [](const QString& path) {
             QFile f(path);
             // Opening for writing and closing leaves a file of zero bytes.
             f.open(QIODevice::WriteOnly);
         },
         "it has no table Configuration"},
        {"another program's database",
         [](const QString& path) {
             // Creates a fresh database whose only table is unrelated, so the Configuration table
             // is missing.
             FileDatabase db(path, FileDatabase::Mode::Create);
             db.exec("CREATE TABLE invoices (id INTEGER, total REAL)");
         },
         "it has no table Configuration"},
        {"no Sensors table",
         [](const QString& path) {
             // Opens the prepared database and drops only Sensors, so Configuration is still
             // present and the problem reported is the missing Sensors table.
             FileDatabase db(path, FileDatabase::Mode::ReadWrite);
             db.exec("DROP TABLE Sensors");
         },
         "it has no table Sensors"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestEnv env;
        // The first two cases build their file from scratch, so the prepared database is removed
        // first. The third case edits it in place.
        if (QString::fromLatin1(c.name) != QStringLiteral("no Sensors table"))
            QFile::remove(env.databasePath());
        c.make(env.databasePath());
        const QByteArray before = digestOf(env.databasePath());
        {
            Started run(env);
            // A database that cannot be used still counts as a successful load; the window comes
            // up read-only.
            ASSERT_TRUE(run.loaded);
            ASSERT_FALSE(env.prompts.calls().empty());
            EXPECT_EQ(env.prompts.calls()[0].text,
                      QStringLiteral("The database ") + QDir::toNativeSeparators(env.databasePath()) +
                          QStringLiteral(" cannot be used: ") + QLatin1String(c.problem) +
                          QStringLiteral(".\r\nNothing was changed in it.\r\nRestore a backup on the 8. Utilities tab, "
                                         "or put a good database file in its place."));
            EXPECT_TRUE(run.window.windowTitle().endsWith(QStringLiteral(" (read-only)")));
        }
        EXPECT_EQ(digestOf(env.databasePath()), before);
    }
}

// One page of the demonstration database is overwritten. The load still succeeds, read-only, with
// a "cannot be used" prompt, and the damaged file keeps its digest.
TEST(Startup, ADamagedDatabaseIsNamedAndLeftUnchanged) {
    TestEnv env;
    env.useDemoDatabase();
    int page = 0;
    int pageSize = 0;
    {
        auto db = env.open();
        // rootpage is the page number of the Sensors table's root. page_size gives the byte size
        // of each page.
        page = db->queryValue("SELECT rootpage FROM sqlite_master WHERE name = 'Sensors'").toInt();
        pageSize = db->queryValue("PRAGMA page_size").toInt();
    }
    {
        // The page of the sensors is overwritten.
        QFile f(env.databasePath());
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        // Pages are numbered from 1, so page n starts at (n − 1) × pageSize; for example, page 3
        // of 4096-byte pages starts at byte 8192.
        ASSERT_TRUE(f.seek(static_cast<qint64>(page - 1) * pageSize));
        // The whole page is filled with one repeated byte.
        f.write(QByteArray(pageSize, '\xA5'));
    }
    const QByteArray before = digestOf(env.databasePath());
    {
        Started run(env);
        ASSERT_TRUE(run.loaded);
        ASSERT_FALSE(env.prompts.calls().empty());
        // back() is used because other prompts may come before the one about the damaged file; the
        // full text is printed if the check fails.
        EXPECT_TRUE(env.prompts.calls().back().text.startsWith(QStringLiteral("The database ") +
                                                               QDir::toNativeSeparators(env.databasePath()) +
                                                               QStringLiteral(" cannot be used: ")))
            << env.prompts.calls().back().text.toStdString();
        EXPECT_TRUE(run.window.windowTitle().endsWith(QStringLiteral(" (read-only)")));
    }
    EXPECT_EQ(digestOf(env.databasePath()), before);
}

// The folder becomes read-only while the program runs. A save of the level then fails with exactly
// one prompt naming the sensor, and the stored level keeps its earlier value.
TEST(Running, AWriteThatFailsIsToldNotOnlyLogged) {
    TestEnv env;
    env.useDemoDatabase();
    Started run(env);
    ASSERT_TRUE(run.loaded);
    const WindowControls found = controlsOf(run.window);
    const WindowControls* ui = &found;
    env.prompts.clear();
    // The folder becomes read-only under the running program.
    QFile::setPermissions(env.dataFolder(), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    {
        PermissionsApply permissions;
        if (!permissions.ok()) {
            // The folder is made writable again before skipping, because GTEST_SKIP returns from
            // the test at once.
            QFile::setPermissions(env.dataFolder(),
                                  QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
            GTEST_SKIP() << "this process cannot give up root's right to write every file";
        }
        ui->SSTab1->setCurrentIndex(1);
        ui->txtLevel->setText(QStringLiteral("Level 1200"));
        ui->cmdSave->click();
    }
    // Runs after the block has ended, so the capabilities have already been restored.
    QFile::setPermissions(env.dataFolder(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    ASSERT_EQ(env.prompts.calls().size(), 1U);
    EXPECT_TRUE(env.prompts.calls()[0].text.startsWith(
        QStringLiteral("The details of sensor 260361004 could not be stored:\r\n")));
    // (The error log in that folder cannot be written either.)
    auto db = env.open();
    EXPECT_EQ(db->queryValue("SELECT Level FROM Sensors WHERE InstrumentID = '260361004'").toString().toStdString(),
              "Level 1115");
}

// A second window with its own AppState shares the prompts, clock and shell of the first. Its load
// is refused with one prompt, it never connects, and ending it leaves the first window's database
// connected.
TEST(Startup, ASecondRunningCopyIsRefused) {
    TestEnv env;
    Started first(env);
    ASSERT_TRUE(first.loaded);
    env.prompts.clear();

    AppState other(env.prompts, env.clock, env.shell);
    frmRockvisor second(other);
    EXPECT_FALSE(second.Form_Load(env.folders));
    ASSERT_EQ(env.prompts.calls().size(), 1U);
    EXPECT_EQ(env.prompts.calls()[0].text, QStringLiteral("Rockvisor is already running\r\nCannot load program again"));
    EXPECT_EQ(env.prompts.calls()[0].title, QStringLiteral("Quellstone's Rockvisor"));
    EXPECT_FALSE(other.connected());
    // Ending the refused copy neither closes nor compacts the running one's database.
    second.Form_Terminate();
    EXPECT_TRUE(env.state->connected());
}

// Space freed in the database: `rows` rows of 400 characters written and dropped.
void freeSpace(TestEnv& env, int rows) {
    auto db = env.open();
    db->exec("CREATE TABLE ballast (x TEXT)");
    db->exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " + std::to_string(rows) +
             ") INSERT INTO ballast SELECT hex(randomblob(200)) FROM n");
    db->exec("DROP TABLE ballast");
}

// With little free space, ending the program leaves the same file, with the same inode. With a lot
// of free space, the file shrinks, gets a new inode and keeps its sensor, no copy is left over,
// and no prompt is shown.
TEST(Ending, TheDatabaseIsCompactedIntoTheSameFileWhenThatGivesBackSpace) {
    TestEnv env;
    env.addSensor(QStringLiteral("150361001"));
    // Little free space: the file is left as it is (a compacted copy would replace it).
    freeSpace(env, 2);
    // The inode tells files apart even at one path: a file replaced by another file of the same
    // name gets a new inode.
    const auto fileIdentity = [&env] {
        struct stat info {};
        EXPECT_EQ(::stat(env.databasePath().toLocal8Bit().constData(), &info), 0);
        return info.st_ino;
    };
    const auto original = fileIdentity();
    {
        Started run(env);
        ASSERT_TRUE(run.loaded);
        run.window.Form_Terminate();
    }
    EXPECT_EQ(fileIdentity(), original);

    freeSpace(env, 2000);
    const qint64 before = QFileInfo(env.databasePath()).size();
    {
        Started run(env);
        ASSERT_TRUE(run.loaded);
        run.window.Form_Terminate();
        EXPECT_FALSE(env.state->connected());
    }
    EXPECT_TRUE(env.prompts.calls().empty());
    EXPECT_LT(QFileInfo(env.databasePath()).size(), before);
    EXPECT_NE(fileIdentity(), original);
    EXPECT_FALSE(QFileInfo::exists(env.dataFolder() + QStringLiteral("/Copy_RockvisorVIREVOZA.mdb")));
    auto db = env.open();
    EXPECT_EQ(db->queryValue("SELECT InstrumentID FROM Sensors").toString().toStdString(), "150361001");
}

// Files with the program's leftover names are removed during Form_Load, while similar names are
// kept. A compaction that cannot create its copy then shows one OK prompt and writes to the log,
// and the next run starts on the same data.
TEST(Ending, TheProgramsLeftoversAreRemovedAndAFailedCompactionLeavesTheDatabaseUsable) {
    TestEnv env;
    env.addSensor(QStringLiteral("150361001"));
    freeSpace(env, 2000);  // worth compacting
    // What a run killed during compaction, restore, backup and export leaves.
    const QString folder = env.dataFolder();
    QDir().mkpath(folder + QStringLiteral("/MPBXbackup"));
    const QStringList leftovers = {
        QStringLiteral("/Copy_RockvisorVIREVOZA.mdb"), QStringLiteral("/RockvisorVIREVOZA.mdb.restoring"),
        QStringLiteral("/Datasheet-a1B2c3.part"), QStringLiteral("/MPBXbackup/MPBXbackup_2015-06-29.mdb.partial")};
    // Files of the user's with other names stay.
    const QStringList kept = {QStringLiteral("/Copy_RockvisorVIREVOZA.mdb.txt"), QStringLiteral("/notes.part"),
                              QStringLiteral("/MPBXbackup/mine.partial")};
    // Every file gets the same content, so only its name decides whether it is removed.
    for (const QString& name : leftovers + kept) {
        QFile f(folder + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("left from an interrupted run");
    }
    {
        Started run(env);
        ASSERT_TRUE(run.loaded);
        for (const QString& name : leftovers)
            EXPECT_FALSE(QFileInfo::exists(folder + name)) << name.toStdString();
        for (const QString& name : kept)
            EXPECT_TRUE(QFileInfo::exists(folder + name)) << name.toStdString();
        // A compaction copy that cannot be made (its name is taken by a folder).
        ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral("/Copy_RockvisorVIREVOZA.mdb")));
        run.window.Form_Terminate();
    }
    ASSERT_EQ(env.prompts.texts(), QStringList{QStringLiteral("Error compacting RockvisorVIREVOZA.mdb")});
    EXPECT_EQ(env.prompts.calls()[0].buttons, Buttons::OK);
    // The log entry names the G_CompactDB routine, preceded by a space.
    EXPECT_TRUE(env.readLog().contains(QStringLiteral(" G_CompactDB")));

    // The next run starts normally on the same data.
    env.prompts.clear();
    Started again(env);
    ASSERT_TRUE(again.loaded);
    EXPECT_EQ(controlsOf(again.window).cboSensors->itemText(0), QStringLiteral("150361001"));
}

// Constructing the About window alone fills its labels; it is never shown.
TEST(About, TheAboutWindowShowsTheVersion) {
    frmSplash about;
    EXPECT_EQ(about.ui()->lblVersion->text(), QStringLiteral("Version 1.5.0"));
    EXPECT_EQ(about.ui()->lblProductName->text(), QStringLiteral("Rockvisor ZUVE"));
    EXPECT_EQ(about.ui()->Command1->text(), QStringLiteral("OK"));
}

}  // namespace
