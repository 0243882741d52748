// Finding the Illustrator installations through the Start Menu, and copying the plug-in builds
// into them.
#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QRegExp>
#include <QSaveFile>
#include <QStandardPaths>

#include "mainwidget.h"
#include "ui_mainwidget.h"

namespace {

// The plug-in builds compiled into the program, one per Illustrator release year, tested in
// this order against the text of a check box.
struct PluginBuild {
    const char* year;
    const char* source;
};

const PluginBuild pluginBuilds[] = {
    {"2017", ":/2017/MyPlugin.aip"}, {"2018", ":/2018/MyPlugin.aip"},
    {"2019", ":/2019/MyPlugin.aip"}, {"2020", ":/2020/MyPlugin.aip"},
    {"2021", ":/2021/MyPlugin.aip"},
};

// Replaces destination with a copy of source. The copy is written beside the old file and moved
// over it only once it is complete, so a copy that fails leaves the old plug-in in place. A
// destination that is no absolute path comes from a shortcut that could not be read: nothing is
// written then, rather than a file relative to the working directory.
bool replaceWithCopy(const QString& source, const QString& destination) {
    if (QDir::isRelativePath(destination)) return false;

    QFile in(source);
    if (!in.open(QIODevice::ReadOnly)) return false;

    // An earlier deployment left a read-only file, which could not be replaced. When the
    // replacement fails, the installed plug-in gets its own permissions back (those of the
    // current user are only a view of them).
    const QFileDevice::Permissions installed =
        QFile::permissions(destination) &
        ~(QFileDevice::ReadUser | QFileDevice::WriteUser | QFileDevice::ExeUser);
    QFile::setPermissions(destination, QFileDevice::ReadOther | QFileDevice::WriteOther);

    QSaveFile out(destination);
    bool replaced = out.open(QIODevice::WriteOnly);
    if (replaced) {
        out.write(in.readAll());
        replaced = out.commit();
    }
    if (!replaced) {
        if (installed) QFile::setPermissions(destination, installed);
        return false;
    }

    // Like a plain file copy, the plug-in takes over the build's read-only permissions.
    QFile::setPermissions(destination, in.permissions());
    return true;
}

}  // namespace

QFileInfoList MainWidget::scanIllustratorLinks() {
    const QString userPrograms =
        QStandardPaths::writableLocation(QStandardPaths::ApplicationsLocation);
    const QStringList folders = {
        QStringLiteral("C:/ProgramData/Microsoft/Windows/Start Menu/Programs"),
        QStringLiteral("C:/ProgramData/Microsoft/Windows/Start Menu/Programs/Adobe"),
        userPrograms,
        userPrograms + QStringLiteral("/Adobe"),
    };
    const QRegExp illustratorLink(QStringLiteral("Adobe Illustrator[^\\.]*\\.lnk"));
    const QRegExp illustratorFolder(QStringLiteral("Adobe Illustrator[^\\.]*"));

    // To this listing a shortcut counts as what it points to: shortcuts to folders and broken
    // ones are left out, and so are hidden files.
    QFileInfoList links;
    for (const QString& folder : folders) {
        const QFileInfoList entries =
            QDir(folder).entryInfoList({QStringLiteral("*.lnk")}, QDir::Files);
        for (const QFileInfo& entry : entries) {
            if (entry.filePath().indexOf(illustratorLink) == -1) continue;
            if (pluginPath(entry.filePath()).indexOf(illustratorFolder) == -1) continue;
            links.append(entry);
        }
    }
    return links;
}

QString MainWidget::pluginPath(QString linkPath) {
    // The target's folder keeps its trailing '/' once the program's own path is cut away.
    QString target = QFileInfo(linkPath).symLinkTarget();
    target.remove(QStringLiteral("Support Files/Contents/Windows/Illustrator.exe"));
    return target + QStringLiteral("Plug-ins/MyPlugin.aip");
}

void MainWidget::on_deploy_clicked() {
    // Show the disabled button before the work starts.
    ui->deploy->setEnabled(false);
    QCoreApplication::processEvents(QEventLoop::AllEvents);

    // A checked box stands for every shortcut of its name, and each year in its name is copied.
    for (int i = 0; i < checkBoxList.size(); ++i) {
        if (!checkBoxList.at(i)->isChecked()) continue;
        const QString name = checkBoxList.at(i)->text();
        for (int j = 0; j < lnkInfoList.size(); ++j) {
            if (name != lnkInfoList.at(j).baseName()) continue;
            for (const PluginBuild& build : pluginBuilds) {
                if (name.indexOf(QLatin1String(build.year)) == -1) continue;
                const QString destination = pluginPath(lnkInfoList.at(j).filePath());
                const bool copied = replaceWithCopy(QLatin1String(build.source), destination);
                setWindowTitle(copied ? QStringLiteral("<font color=green>Deploy OK!")
                                      : QStringLiteral("<font color=red>Deploy Err!"));
                delayMs(500);
            }
        }
    }
    delayMs(1000);
    setWindowTitle(QString::fromLatin1(windowCaption));
    ui->deploy->setEnabled(true);
}

void MainWidget::delayMs(int msec) {
    // The window stays live while the local loop sleeps between events. The timer runs on the
    // monotonic clock, so a change of day or of the system time does not change the pause; a
    // coarse one needs no timer thread, and Windows may delay it to wake up with other timers but
    // never fires it early.
    QEventLoop pause;
    QTimer::singleShot(msec, Qt::CoarseTimer, &pause, &QEventLoop::quit);
    pause.exec();
}
