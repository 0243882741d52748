// Deploying the compiled-in plug-in builds into fake installations found through real Start Menu
// shortcuts in the test prefix.
#include <QAbstractEventDispatcher>
#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QMap>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include "childprocess.h"
#include "mainwidget.h"
#include "startmenufixture.h"
#include "testmain.h"

namespace {

const QString caption = QStringLiteral("Tarnis AI aip Deploy");
const QString deployOk = QStringLiteral("<font color=green>Deploy OK!");
const QString deployErr = QStringLiteral("<font color=red>Deploy Err!");

// The installations, each with a shortcut of the same name: in the user's folder when the name
// says so, else in the all users' one.
const char* const installations[] = {
    "Adobe Illustrator 2017",       "Adobe Illustrator 2019",
    "Adobe Illustrator 2019 twice", "Adobe Illustrator 2020 2021",
    "Adobe Illustrator CC",         "Adobe Illustrator 2016",
    "Adobe Illustrator 2022",       "Adobe Illustrator 2021 held",
    "Adobe Illustrator 2021 open",  "Adobe Illustrator 2021 unreadable",
};
// No "Plug-ins" folder: the deployment never makes one.
const char bareInstallation[] = "Adobe Illustrator 2019 bare";
// One shortcut name, two installations: one in each Start Menu.
const char sharedName[] = "Adobe Illustrator 2018";
const char sharedAllUsers[] = "Adobe Illustrator 2018 all users";
const char sharedUser[] = "Adobe Illustrator 2018 user";

QByteArray contents(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString buildOf(const QString& year) {
    return QStringLiteral(TARNIS_PLUGIN_BUILDS_DIR "/") + year + QStringLiteral("/MyPlugin.aip");
}

bool isReadOnly(const QString& path) {
    return !(QFile::permissions(path) & (QFile::WriteOwner | QFile::WriteUser | QFile::WriteOther));
}

void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), qint64(bytes.size()));
}

// Keeps a plug-in file in use while a deployment runs: loaded by a running host (the host
// simulator with a real plug-in build, or else the stand-in with a module of its own), or open
// in a program that lets others delete it.
class PluginInUse {
public:
    enum Use { LoadedByHost, OpenElsewhere };

    bool start(Use use, const QString& pluginFile) {
        const QString hostsim = QStringLiteral(TARNIS_HOSTSIM);
        const QString appDir = QCoreApplication::applicationDirPath();
        QString program = appDir + QStringLiteral("/holdmodule.exe");
        QString module = appDir + QStringLiteral("/standinmodule.dll");
        if (use == LoadedByHost && !hostsim.isEmpty() && QFile::exists(hostsim)) {
            program = hostsim;
            module = buildOf(QStringLiteral("2019"));
        }
        oldBytes = contents(module);
        QFile::remove(pluginFile);
        if (!QFile::copy(module, pluginFile)) return false;

        const QString mode =
            use == LoadedByHost ? QStringLiteral("--hold") : QStringLiteral("--open");
        if (process.start(program, {mode, QDir::toNativeSeparators(pluginFile)}) &&
            process.waitForOutput("holding"))
            return true;
        qWarning() << program << "did not take" << pluginFile;
        return false;
    }

    bool stop() { return process.finish() == 0; }

    QByteArray oldBytes;

private:
    ChildProcess process;
};

}  // namespace

Q_DECLARE_METATYPE(PluginInUse::Use)

class DeploymentTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void copiesTheBuildOfEachYear();
    void deployingTwiceReplacesTheReadOnlyCopy();
    void sameNameInBothStartMenus();
    void noBoxChecked();
    void pluginInUseIsKept_data();
    void pluginInUseIsKept();
    void pluginFolderMissing();
    void unreadableShortcutWritesNothing();

private:
    // Runs a deployment with the boxes of these names checked; returns the titles it showed.
    // Each title is a change: statuses that repeat one another show as one.
    static QStringList deploy(MainWidget& window, const QStringList& checked);
    // Runs a deployment with the boxes of these names checked, watching these installations'
    // plug-in files from inside its pauses; returns each change as "installation: year".
    static QStringList deployWatching(MainWidget& window, const QStringList& checked,
                                      const QStringList& installations);
};

void DeploymentTest::initTestCase() {
    for (const char* year : {"2017", "2018", "2019", "2020", "2021"})
        QVERIFY2(QFile::exists(buildOf(QLatin1String(year))), year);

    StartMenuFixture::clear();
    StartMenuFixture fixture;
    const QString allUsers = StartMenuFixture::allUsersPrograms() + QLatin1Char('/');
    const QString user = StartMenuFixture::userPrograms() + QLatin1Char('/');
    for (const char* name : installations) {
        const QString folder = QLatin1String(name);
        fixture.addShortcut(allUsers + folder + QStringLiteral(".lnk"),
                            StartMenuFixture::addInstallation(folder));
    }
    fixture.addShortcut(user + QLatin1String(bareInstallation) + QStringLiteral(".lnk"),
                        StartMenuFixture::addInstallation(QLatin1String(bareInstallation), false));
    fixture.addShortcut(
        allUsers + QStringLiteral("Adobe/") + QLatin1String(sharedName) + QStringLiteral(".lnk"),
        StartMenuFixture::addInstallation(QLatin1String(sharedAllUsers)));
    fixture.addShortcut(
        user + QStringLiteral("Adobe/") + QLatin1String(sharedName) + QStringLiteral(".lnk"),
        StartMenuFixture::addInstallation(QLatin1String(sharedUser)));
    QVERIFY(fixture.saveShortcuts());
}

void DeploymentTest::cleanupTestCase() {
    StartMenuFixture::clear();
}

QStringList DeploymentTest::deploy(MainWidget& window, const QStringList& checked) {
    for (QCheckBox* box : window.findChildren<QCheckBox*>()) {
        if (checked.contains(box->text())) box->setChecked(true);
    }
    QSignalSpy titles(&window, &QWidget::windowTitleChanged);
    window.findChild<QPushButton*>("deploy")->click();
    QStringList shown;
    for (const QList<QVariant>& title : qAsConst(titles)) shown << title.at(0).toString();
    return shown;
}

QStringList DeploymentTest::deployWatching(MainWidget& window, const QStringList& checked,
                                           const QStringList& installations) {
    QMap<QByteArray, QString> years;
    for (const char* year : {"2017", "2018", "2019", "2020", "2021"})
        years.insert(contents(buildOf(QLatin1String(year))), QLatin1String(year));

    QStringList changes;
    QMap<QString, QString> lastSeen;
    QTimer watch;
    connect(&watch, &QTimer::timeout, [&] {
        for (const QString& installation : installations) {
            const QString year = years.value(contents(StartMenuFixture::pluginFile(installation)));
            if (!year.isEmpty() && lastSeen.value(installation) != year) {
                lastSeen.insert(installation, year);
                changes << installation + QStringLiteral(": ") + year;
            }
        }
    });
    watch.start(50);
    deploy(window, checked);
    return changes;
}

void DeploymentTest::copiesTheBuildOfEachYear() {
    const QString y2017 = QStringLiteral("Adobe Illustrator 2017");
    const QString y2020and2021 = QStringLiteral("Adobe Illustrator 2020 2021");
    MainWidget window;
    QSignalSpy titles(&window, &QWidget::windowTitleChanged);
    const QStringList copies = deployWatching(
        window,
        {y2017, y2020and2021, QStringLiteral("Adobe Illustrator CC"),
         QStringLiteral("Adobe Illustrator 2016"), QStringLiteral("Adobe Illustrator 2022")},
        {y2017, y2020and2021});

    // One copy for 2017, two for "2020 2021" in ascending order (the later build replaces the
    // earlier), none for names without one of the five years. The three OK statuses follow one
    // another, so the title changes only once.
    QCOMPARE(copies.join(QStringLiteral(" | ")),
             QStringList({y2017 + QStringLiteral(": 2017"), y2020and2021 + QStringLiteral(": 2020"),
                          y2020and2021 + QStringLiteral(": 2021")})
                 .join(QStringLiteral(" | ")));
    QCOMPARE(titles.count(), 2);
    QCOMPARE(titles.at(0).at(0).toString(), deployOk);
    QCOMPARE(titles.at(1).at(0).toString(), caption);
    QCOMPARE(window.findChild<QLabel*>("Title")->text(), caption);
    QVERIFY(window.findChild<QPushButton*>("deploy")->isEnabled());

    const QString deployed2017 = StartMenuFixture::pluginFile(y2017);
    QVERIFY(contents(deployed2017) == contents(buildOf(QStringLiteral("2017"))));
    QVERIFY(isReadOnly(deployed2017));
    QVERIFY(contents(StartMenuFixture::pluginFile(y2020and2021)) ==
            contents(buildOf(QStringLiteral("2021"))));
    for (const char* untouched : {"Adobe Illustrator 2019", "Adobe Illustrator CC",
                                  "Adobe Illustrator 2016", "Adobe Illustrator 2022"})
        QVERIFY2(!QFile::exists(StartMenuFixture::pluginFile(QLatin1String(untouched))), untouched);
}

void DeploymentTest::deployingTwiceReplacesTheReadOnlyCopy() {
    const QString name = QStringLiteral("Adobe Illustrator 2019 twice");
    const QString deployed = StartMenuFixture::pluginFile(name);
    writeFile(deployed, "an older build");
    QVERIFY(QFile::setPermissions(deployed, QFile::ReadOwner | QFile::ReadOther));

    MainWidget window;
    for (int run = 1; run <= 2; ++run) {
        const QStringList titles = deploy(window, {name});
        QCOMPARE(titles.join(QStringLiteral(" | ")),
                 QStringList({deployOk, caption}).join(QStringLiteral(" | ")));
        QVERIFY(contents(deployed) == contents(buildOf(QStringLiteral("2019"))));
        QVERIFY(isReadOnly(deployed));
    }
}

void DeploymentTest::sameNameInBothStartMenus() {
    MainWidget window;
    QList<QCheckBox*> sharing;
    for (QCheckBox* box : window.findChildren<QCheckBox*>()) {
        if (box->text() == QLatin1String(sharedName)) sharing << box;
    }
    QCOMPARE(sharing.size(), 2);

    // Checking either box deploys to both installations, in scan order.
    sharing.first()->setChecked(true);
    const QStringList copies =
        deployWatching(window, {}, {QLatin1String(sharedAllUsers), QLatin1String(sharedUser)});
    QCOMPARE(copies.join(QStringLiteral(" | ")),
             QStringList({QLatin1String(sharedAllUsers) + QStringLiteral(": 2018"),
                          QLatin1String(sharedUser) + QStringLiteral(": 2018")})
                 .join(QStringLiteral(" | ")));
}

void DeploymentTest::noBoxChecked() {
    MainWidget window;
    auto deployButton = window.findChild<QPushButton*>("deploy");

    // The window stays live through the pause, and the button stays disabled.
    bool liveWhileDisabled = false;
    QTimer::singleShot(300, Qt::CoarseTimer, &window,
                       [&] { liveWhileDisabled = !deployButton->isEnabled(); });
    // The pause sleeps between events rather than asking for them over and over.
    int wakeUps = 0;
    QObject counter;
    connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::awake, &counter,
            [&wakeUps] { ++wakeUps; });

    QElapsedTimer clock;
    clock.start();
    const QStringList titles = deploy(window, {});
    const qint64 elapsed = clock.elapsed();

    // No status: the caption is only set again to what it already is.
    QVERIFY2(titles.isEmpty(), qPrintable(titles.join(QStringLiteral(" | "))));
    QCOMPARE(window.windowTitle(), caption);
    QVERIFY(liveWhileDisabled);
    QVERIFY2(elapsed >= 1000, qPrintable(QString::number(elapsed)));
    QVERIFY2(wakeUps < 200, qPrintable(QStringLiteral("%1 wake-ups").arg(wakeUps)));
    QVERIFY(deployButton->isEnabled());
}

void DeploymentTest::pluginInUseIsKept_data() {
    QTest::addColumn<PluginInUse::Use>("use");
    QTest::addColumn<QString>("installation");
    QTest::newRow("loaded by a running host")
        << PluginInUse::LoadedByHost << QStringLiteral("Adobe Illustrator 2021 held");
    // Such a program lets the old file be deleted, but the name stays taken until it closes the
    // file, so no new copy can take its place: the file must never be deleted first.
    QTest::newRow("open in a program that allows deleting")
        << PluginInUse::OpenElsewhere << QStringLiteral("Adobe Illustrator 2021 open");
}

void DeploymentTest::pluginInUseIsKept() {
    QFETCH(PluginInUse::Use, use);
    QFETCH(QString, installation);
    const QString deployed = StartMenuFixture::pluginFile(installation);
    PluginInUse user;
    QVERIFY(user.start(use, deployed));

    MainWidget window;
    const QStringList titles = deploy(window, {installation});
    QVERIFY(user.stop());

    QCOMPARE(titles.join(QStringLiteral(" | ")),
             QStringList({deployErr, caption}).join(QStringLiteral(" | ")));
    QVERIFY2(contents(deployed) == user.oldBytes, "the plug-in in use is left as it was");
    // No temporary copy is left beside it.
    QCOMPARE(QDir(QFileInfo(deployed).path()).entryList(QDir::Files | QDir::Hidden),
             QStringList({QStringLiteral("MyPlugin.aip")}));
}

void DeploymentTest::pluginFolderMissing() {
    MainWidget window;
    const QStringList titles = deploy(window, {QLatin1String(bareInstallation)});
    QCOMPARE(titles.join(QStringLiteral(" | ")),
             QStringList({deployErr, caption}).join(QStringLiteral(" | ")));
    QVERIFY(!QDir(StartMenuFixture::installationsRoot() + QLatin1Char('/') +
                  QLatin1String(bareInstallation) + QStringLiteral("/Plug-ins"))
                 .exists());
}

void DeploymentTest::unreadableShortcutWritesNothing() {
    const QString name = QStringLiteral("Adobe Illustrator 2021 unreadable");
    MainWidget window;

    // After the scan the shortcut turns into something that is no shortcut. A "Plug-ins" folder
    // in the working directory would take a plug-in path relative to it.
    writeFile(
        StartMenuFixture::allUsersPrograms() + QLatin1Char('/') + name + QStringLiteral(".lnk"),
        "no longer a shortcut");
    QTemporaryDir workingDir;
    QVERIFY(QDir(workingDir.path()).mkdir(QStringLiteral("Plug-ins")));
    const QString previousDir = QDir::currentPath();
    QVERIFY(QDir::setCurrent(workingDir.path()));

    const QStringList titles = deploy(window, {name});
    QDir::setCurrent(previousDir);

    QCOMPARE(titles.join(QStringLiteral(" | ")),
             QStringList({deployErr, caption}).join(QStringLiteral(" | ")));
    QVERIFY(QDir(workingDir.path() + QStringLiteral("/Plug-ins")).isEmpty());
    QVERIFY(!QFile::exists(StartMenuFixture::pluginFile(name)));
}

DEPLOYER_TEST_MAIN(DeploymentTest)
#include "tst_deployment.moc"
