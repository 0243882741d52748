/*
 * Shows the window, then hands control to Qt's event loop.
 */
#include <QApplication>

#include "mainwidget.h"

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    MainWidget window;
    window.show();
    return application.exec();
}
