// Finding the Illustrator installations through real Start Menu shortcuts in the test prefix.
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QRegularExpression>
#include <QtTest>

#include "mainwidget.h"
#include "startmenufixture.h"
#include "testmain.h"

namespace {

// The places a shortcut can be put, turned into paths by folderPath(). AllUsersOther is the
// "Graphics" subfolder, whose shortcut is expected to get no box.
enum class Folder { AllUsers, AllUsersAdobe, User, UserAdobe, AllUsersOther };
enum class Target { Program, HiddenProgram, InstallationFolder, Gone };

// One shortcut to make and the result expected from it. makeShortcuts() turns each row into files,
// and shortcuts_data() turns it into a test row labelled with its name.
struct ShortcutCase {
    const char* name;
    Folder folder;
    // Includes the extension. The box is looked up by the part before the first dot, so two rows
    // whose names agree up to there share one count.
    const char* fileName;
    // The installation folder that the shortcut leads into.
    const char* installation;
    Target target;
    // Hides the shortcut file itself; a hidden target is Target::HiddenProgram instead.
    bool hidden;
    // How many check boxes carry this shortcut's base name.
    int boxes;
};

// Every shortcut's base name is its own, so each case is seen apart from the others; only the
// last two share one on purpose.
const ShortcutCase shortcutCases[] = {
    {"all users' folder", Folder::AllUsers, "Adobe Illustrator 2017.lnk", "Adobe Illustrator 2017",
     Target::Program, false, 1},
    {"all users' Adobe subfolder", Folder::AllUsersAdobe, "Adobe Illustrator 2018.lnk",
     "Adobe Illustrator 2018", Target::Program, false, 1},
    {"user's folder", Folder::User, "Adobe Illustrator 2019.lnk", "Adobe Illustrator 2019",
     Target::Program, false, 1},
    {"user's Adobe subfolder", Folder::UserAdobe, "Adobe Illustrator 2020.lnk",
     "Adobe Illustrator 2020", Target::Program, false, 1},
    {"upper-case .LNK", Folder::AllUsers, "Adobe Illustrator 2021 A.LNK",
     "Adobe Illustrator 2021 A", Target::Program, false, 0},
    {"lower-case name", Folder::AllUsers, "adobe illustrator 2021 B.lnk",
     "Adobe Illustrator 2021 B", Target::Program, false, 0},
    {"dots in the version", Folder::AllUsers, "Adobe Illustrator 25.2 C.lnk",
     "Adobe Illustrator 2021 C", Target::Program, false, 0},
    {"dot before the name", Folder::AllUsers, "Tarnis.Adobe Illustrator 2021 D.lnk",
     "Adobe Illustrator 2021 D", Target::Program, false, 1},
    {"name without a year", Folder::AllUsers, "Adobe Illustrator CC.lnk", "Adobe Illustrator CC",
     Target::Program, false, 1},
    {"subfolder other than Adobe", Folder::AllUsersOther, "Adobe Illustrator 2021 E.lnk",
     "Adobe Illustrator 2021 E", Target::Program, false, 0},
    // Qt takes a shortcut's attributes from its target, so hiding the shortcut itself does not
    // keep it out; a hidden target does.
    {"hidden shortcut to a visible program", Folder::AllUsers, "Adobe Illustrator 2021 F.lnk",
     "Adobe Illustrator 2021 F", Target::Program, true, 1},
    {"shortcut to a hidden program", Folder::AllUsers, "Adobe Illustrator 2021 J.lnk",
     "Adobe Illustrator 2021 J", Target::HiddenProgram, false, 0},
    {"shortcut to a folder", Folder::AllUsers, "Adobe Illustrator 2021 G.lnk",
     "Adobe Illustrator 2021 G", Target::InstallationFolder, false, 0},
    {"target gone", Folder::AllUsers, "Adobe Illustrator 2021 H.lnk", "Adobe Illustrator 2021 H",
     Target::Gone, false, 0},
    {"target outside \"Adobe Illustrator\"", Folder::AllUsers, "Adobe Illustrator 2021 I.lnk",
     "Illustrator 2021 I", Target::Program, false, 0},
    {"same name in the all users' folder", Folder::AllUsers, "Adobe Illustrator 2021.lnk",
     "Adobe Illustrator 2021", Target::Program, false, 2},
    {"same name in the user's folder", Folder::User, "Adobe Illustrator 2021.lnk",
     "Adobe Illustrator 2021", Target::Program, false, 2},
};

QString folderPath(Folder folder) {
    switch (folder) {
        case Folder::AllUsers:
            return StartMenuFixture::allUsersPrograms();
        case Folder::AllUsersAdobe:
            return StartMenuFixture::allUsersPrograms() + QStringLiteral("/Adobe");
        case Folder::User:
            return StartMenuFixture::userPrograms();
        case Folder::UserAdobe:
            return StartMenuFixture::userPrograms() + QStringLiteral("/Adobe");
        case Folder::AllUsersOther:
            return StartMenuFixture::allUsersPrograms() + QStringLiteral("/Graphics");
    }
    // Reached only by a value outside the enumeration, since every enumerator returns above.
    return QString();
}

// Keeps the order in which findChildren() meets the boxes, which boxesInScanOrder() relies on, and
// keeps repeated texts.
QStringList boxTexts(const MainWidget& window) {
    QStringList texts;
    for (const QCheckBox* box : window.findChildren<QCheckBox*>()) texts << box->text();
    return texts;
}

}  // namespace

// QTest runs the slots in the order of their declaration, and nothingFound() has to come before
// the others because it needs empty Start Menus. The later tests each call makeShortcuts(), where
// the first call does the work, so one of them can also be run alone. shortcuts() runs once for
// each row of shortcuts_data().
class DiscoveryTest : public QObject {
    Q_OBJECT

private slots:
    void nothingFound();
    void shortcuts_data();
    void shortcuts();
    void boxesInScanOrder();
    void releaseDateShownWhenFound();
    void cleanupTestCase();

private:
    void makeShortcuts();
    // Set only after the shortcuts are saved and the unwanted targets removed. If a check fails
    // before that, the next test starts again from cleared folders.
    bool shortcutsMade = false;
    // The boxes of a window made once the shortcuts are there.
    QStringList foundBoxes;
};

void DiscoveryTest::nothingFound() {
    // An earlier run may have stopped before its cleanup, and a shortcut left from it would show
    // up as a box here.
    StartMenuFixture::clear();
    MainWidget window;
    QVERIFY(window.findChildren<QCheckBox*>().isEmpty());
    QVERIFY(window.findChild<QLabel*>("versionLB")->text().isEmpty());
}

// Saves every case's shortcut with one run of the helper, then takes away the targets of the
// shortcuts whose target is gone.
void DiscoveryTest::makeShortcuts() {
    if (shortcutsMade) return;
    StartMenuFixture::clear();
    StartMenuFixture fixture;
    QStringList goneTargets;
    for (const ShortcutCase& c : shortcutCases) {
        const QString shortcut =
            folderPath(c.folder) + QLatin1Char('/') + QLatin1String(c.fileName);
        const QString installation = QString::fromLatin1(c.installation);
        // Made for every case, even those that end up with another target or none. The two rows
        // for "Adobe Illustrator 2021" name the same installation, so the second call just writes
        // the same file again.
        QString target = StartMenuFixture::addInstallation(installation);
        if (c.target == Target::InstallationFolder)
            target = StartMenuFixture::installationsRoot() + QLatin1Char('/') + installation;
        // Only noted here: the program stays in place until makelnk has saved the shortcut to it.
        if (c.target == Target::Gone) goneTargets << target;
        if (c.target == Target::HiddenProgram)
            QVERIFY(SetFileAttributesW(
                reinterpret_cast<const wchar_t*>(QDir::toNativeSeparators(target).utf16()),
                FILE_ATTRIBUTE_HIDDEN));
        fixture.addShortcut(shortcut, target, c.hidden);
    }
    QVERIFY(fixture.saveShortcuts());
    // Has to come after the saving and before the window below, which should meet shortcuts that
    // lead nowhere.
    for (const QString& target : qAsConst(goneTargets)) QVERIFY(QFile::remove(target));
    shortcutsMade = true;
    // The temporary window lives until the end of this statement, long enough for its texts to be
    // copied. All rows of shortcuts() are then checked against this one list.
    foundBoxes = boxTexts(MainWidget());
}

void DiscoveryTest::shortcuts_data() {
    QTest::addColumn<QString>("baseName");
    QTest::addColumn<int>("boxes");
    // baseName() stops at the first dot: "Adobe Illustrator 25.2 C.lnk" is looked up as "Adobe
    // Illustrator 25", and "Tarnis.Adobe Illustrator 2021 D.lnk" as "Tarnis".
    for (const ShortcutCase& c : shortcutCases)
        QTest::newRow(c.name) << QFileInfo(QString::fromLatin1(c.fileName)).baseName() << c.boxes;
}

void DiscoveryTest::shortcuts() {
    QFETCH(QString, baseName);
    QFETCH(int, boxes);
    makeShortcuts();
    // Counts whole, case-sensitive matches, so "Adobe Illustrator 2021 F" does not add to the two
    // boxes of "Adobe Illustrator 2021".
    QCOMPARE(foundBoxes.count(baseName), boxes);
}

void DiscoveryTest::boxesInScanOrder() {
    makeShortcuts();
    MainWidget window;
    // The all users' folder and its Adobe subfolder, then the user's: each folder in name order
    // (ignoring case), nothing merged. A name with a dot before "Adobe Illustrator" shows only
    // what stands before the dot.
    const QStringList expected = {
        QStringLiteral("Adobe Illustrator 2017"),
        QStringLiteral("Adobe Illustrator 2021 F"),
        QStringLiteral("Adobe Illustrator 2021"),
        QStringLiteral("Adobe Illustrator CC"),
        QStringLiteral("Tarnis"),
        QStringLiteral("Adobe Illustrator 2018"),
        QStringLiteral("Adobe Illustrator 2019"),
        QStringLiteral("Adobe Illustrator 2021"),
        QStringLiteral("Adobe Illustrator 2020"),
    };
    // The nine entries are the sum of the box counts in shortcutCases, so a new row that expects a
    // box needs an entry here too. "2021 F" stands before plain "2021" as it does when whole file
    // names are compared: the space sorts before the dot of ".lnk". Joining the lists makes a
    // failure print both in full.
    QCOMPARE(boxTexts(window).join(QStringLiteral(" | ")), expected.join(QStringLiteral(" | ")));
    for (const QCheckBox* box : window.findChildren<QCheckBox*>()) {
        QVERIFY(!box->isChecked());
        QCOMPARE(box->font().family(), QStringLiteral("Consolas"));
    }
}

void DiscoveryTest::releaseDateShownWhenFound() {
    makeShortcuts();
    MainWidget window;
    const QString text = window.findChild<QLabel*>("versionLB")->text();
    // The site is escaped because characters such as dots have a meaning of their own in a
    // pattern. The anchors leave no room for other text around the link.
    const QRegularExpression releaseDate(
        QStringLiteral("^<a href=\"") +
        QRegularExpression::escape(QStringLiteral(TARNIS_MAKER_SITE)) +
        QStringLiteral("\">Release Date:(\\d{8})$"));
    const QRegularExpressionMatch match = releaseDate.match(text);
    QVERIFY2(match.hasMatch(), qPrintable(text));
    // Eight digits alone do not make a date: 20211301 passes the pattern but has no valid month.
    QVERIFY(QDate::fromString(match.captured(1), QStringLiteral("yyyyMMdd")).isValid());
}

void DiscoveryTest::cleanupTestCase() {
    StartMenuFixture::clear();
}

// Defines main(), which creates the QApplication before the test object, as the windows made in
// the tests need one.
DEPLOYER_TEST_MAIN(DiscoveryTest)
#include "tst_discovery.moc"
