#ifndef STARTMENUFIXTURE_H
#define STARTMENUFIXTURE_H

#include <QString>
#include <QStringList>

// Fake Illustrator installations and real Start Menu shortcuts to them, made in the Wine prefix
// that the tests run in. Shortcuts are queued and then saved by one run of the makelnk helper.
class StartMenuFixture {
public:
    // The all-users and the current user's Start Menu programs folders.
    static QString allUsersPrograms();
    static QString userPrograms();
    // Where the fake installations live.
    static QString installationsRoot();

    // Removes every shortcut and installation that a fixture may have left, from this run or an
    // earlier one.
    static void clear();

    // Makes "<root>/<folder>/Support Files/Contents/Windows/Illustrator.exe" and, unless told
    // otherwise, the "Plug-ins" folder beside "Support Files". Returns the program's path.
    static QString addInstallation(const QString& folder, bool withPluginFolder = true);
    // The file that a deployment writes into that installation.
    static QString pluginFile(const QString& folder);

    void addShortcut(const QString& shortcut, const QString& target, bool hidden = false);
    // Saves the queued shortcuts; false (with the helper's complaint as a warning) on failure.
    bool saveShortcuts();

private:
    QStringList helperArguments;
};

#endif  // STARTMENUFIXTURE_H
