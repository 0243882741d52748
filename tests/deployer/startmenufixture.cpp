#include "startmenufixture.h"

#include "childprocess.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QtDebug>

QString StartMenuFixture::allUsersPrograms() {
    return QStringLiteral("C:/ProgramData/Microsoft/Windows/Start Menu/Programs");
}

QString StartMenuFixture::userPrograms() {
    return QStandardPaths::writableLocation(QStandardPaths::ApplicationsLocation);
}

QString StartMenuFixture::installationsRoot() {
    return QStringLiteral("C:/tarnis-fixture");
}

void StartMenuFixture::clear() {
    for (const QString& programs : {allUsersPrograms(), userPrograms()}) {
        // Every fixture shortcut's name holds "illustrator" in one case or another; the
        // subfolders are the fixtures' own.
        QDir folder(programs);
        const QStringList names = folder.entryList({QStringLiteral("*llustrator*")},
                                                   QDir::Files | QDir::Hidden | QDir::System);
        for (const QString& name : names) {
            // Windows refuses to delete a read-only file, so write permission comes first.
            QFile::setPermissions(folder.filePath(name), QFile::WriteOther | QFile::ReadOther);
            QFile::remove(folder.filePath(name));
        }
        QDir(programs + QStringLiteral("/Adobe")).removeRecursively();
        QDir(programs + QStringLiteral("/Graphics")).removeRecursively();
    }
    QDir(installationsRoot()).removeRecursively();
}

QString StartMenuFixture::addInstallation(const QString& folder, bool withPluginFolder) {
    const QString root = installationsRoot() + QLatin1Char('/') + folder;
    const QString programFolder = root + QStringLiteral("/Support Files/Contents/Windows");
    QDir().mkpath(programFolder);
    if (withPluginFolder) QDir().mkpath(root + QStringLiteral("/Plug-ins"));

    const QString program = programFolder + QStringLiteral("/Illustrator.exe");
    QFile file(program);
    file.open(QIODevice::WriteOnly);
    file.write("stand-in for Illustrator.exe");
    return program;
}

QString StartMenuFixture::pluginFile(const QString& folder) {
    return installationsRoot() + QLatin1Char('/') + folder +
           QStringLiteral("/Plug-ins/MyPlugin.aip");
}

void StartMenuFixture::addShortcut(const QString& shortcut, const QString& target, bool hidden) {
    QDir().mkpath(QFileInfo(shortcut).path());
    // makelnk applies the flag to the pair after it, so it has to be queued before the two paths.
    if (hidden) helperArguments << QStringLiteral("--hidden");
    helperArguments << QDir::toNativeSeparators(shortcut) << QDir::toNativeSeparators(target);
}

bool StartMenuFixture::saveShortcuts() {
    // An empty queue counts as success, and no process is started.
    if (helperArguments.isEmpty()) return true;
    ChildProcess helper;
    const bool started = helper.start(
        QCoreApplication::applicationDirPath() + QStringLiteral("/makelnk.exe"), helperArguments);
    // Emptied even when the start failed, so a later call does not save the same shortcuts again.
    helperArguments.clear();
    if (!started) {
        qWarning() << "makelnk did not start";
        return false;
    }
    // makelnk goes on after a shortcut that fails and exits with 1, so some shortcuts may exist
    // although this returns false.
    return helper.finish() == 0;
}
