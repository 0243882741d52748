// A deployment that cannot replace the installed plug-in leaves it as it found it: its bytes and
// its read-only attribute.
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QPushButton>
#include <QtTest>

#include <windows.h>

#include "mainwidget.h"
#include "startmenufixture.h"
#include "testmain.h"

namespace {

// Runs a deployment against a plug-in file locked through the Windows API, then compares the file,
// its folder and the titles shown with what is expected. One installation is registered for all
// rows, and each row writes its own plug-in file. The installation must exist before the
// MainWidget is built, because the test picks its target among the check boxes the window already
// has.
const char installation[] = "Adobe Illustrator 2021 in use";
const QString caption = QStringLiteral("Tarnis AI aip Deploy");
const QString deployErr = QStringLiteral("<font color=red>Deploy Err!");

// A file that cannot be opened reads as empty, so a lost plug-in fails the comparison.
QByteArray contents(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool isReadOnly(const QString& path) {
    return !(QFile::permissions(path) & (QFile::WriteOwner | QFile::WriteUser | QFile::WriteOther));
}

// Another program has the file open and lets nobody delete or replace it while it does.
class HeldOpen {
public:
    // Sharing only reads makes another open for writing or deleting fail while the handle lives.
    // OPEN_EXISTING fails on a missing file instead of creating one.
    explicit HeldOpen(const QString& path)
        : handle(
              CreateFileW(reinterpret_cast<const wchar_t*>(QDir::toNativeSeparators(path).utf16()),
                          GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                          FILE_ATTRIBUTE_NORMAL, nullptr)) {}
    ~HeldOpen() {
        if (held()) CloseHandle(handle);
    }
    // A copy would close the same handle twice.
    HeldOpen(const HeldOpen&) = delete;
    HeldOpen& operator=(const HeldOpen&) = delete;
    bool held() const { return handle != INVALID_HANDLE_VALUE; }

private:
    HANDLE handle;
};

}  // namespace

class ReplacementFailureTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void installedPluginKeepsItsState_data();
    void installedPluginKeepsItsState();
};

void ReplacementFailureTest::initTestCase() {
    StartMenuFixture::clear();
    StartMenuFixture fixture;
    const QString name = QLatin1String(installation);
    fixture.addShortcut(
        StartMenuFixture::allUsersPrograms() + QLatin1Char('/') + name + QStringLiteral(".lnk"),
        StartMenuFixture::addInstallation(name));
    QVERIFY(fixture.saveShortcuts());
}

void ReplacementFailureTest::cleanupTestCase() {
    StartMenuFixture::clear();
}

void ReplacementFailureTest::installedPluginKeepsItsState_data() {
    QTest::addColumn<bool>("readOnly");
    // This row catches a deployment that clears the attribute and does not restore it; the other
    // catches one that sets it despite the failure.
    QTest::newRow("read-only, as an earlier deployment leaves it") << true;
    QTest::newRow("writable") << false;
}

void ReplacementFailureTest::installedPluginKeepsItsState() {
    QFETCH(bool, readOnly);
    const QString deployed = StartMenuFixture::pluginFile(QLatin1String(installation));
    // Windows refuses to delete a read-only file, such as the first row leaves behind.
    QFile::setPermissions(deployed, QFile::ReadOwner | QFile::WriteOwner);
    QFile::remove(deployed);
    {
        // The block closes the file before HeldOpen opens it; a writer still open would make that
        // fail.
        QFile file(deployed);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("the installed build");
    }
    QVERIFY(QFile::setPermissions(deployed, readOnly ? QFile::ReadOwner | QFile::ReadOther
                                                     : QFile::ReadOwner | QFile::WriteOwner |
                                                           QFile::ReadOther | QFile::WriteOther));
    QCOMPARE(isReadOnly(deployed), readOnly);

    MainWidget window;
    for (QCheckBox* box : window.findChildren<QCheckBox*>())
        box->setChecked(box->text() == QLatin1String(installation));
    QSignalSpy titles(&window, &QWidget::windowTitleChanged);
    {
        const HeldOpen user(deployed);
        // Without the lock the deployment could succeed and the row would prove nothing.
        QVERIFY(user.held());
        window.findChild<QPushButton*>("deploy")->click();
    }

    QStringList shown;
    for (const QList<QVariant>& title : qAsConst(titles)) shown << title.at(0).toString();
    // Joined, both titles appear in a failure message.
    QCOMPARE(shown.join(QStringLiteral(" | ")),
             QStringList({deployErr, caption}).join(QStringLiteral(" | ")));
    QCOMPARE(contents(deployed), QByteArray("the installed build"));
    QCOMPARE(isReadOnly(deployed), readOnly);
    // Hidden files are listed too, so a leftover temporary or backup copy fails the test.
    QCOMPARE(QDir(QFileInfo(deployed).path()).entryList(QDir::Files | QDir::Hidden),
             QStringList({QStringLiteral("MyPlugin.aip")}));
}

DEPLOYER_TEST_MAIN(ReplacementFailureTest)
#include "tst_replacement_failure.moc"
