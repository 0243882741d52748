// Qt is linked statically: the plug-ins it loads at run time are linked in and named here. The
// windows platform is the one the program cannot start without; the style gives the widgets
// their Windows look. Of the image formats, qtbase builds gif, ico and jpeg.
#include <QtPlugin>

Q_IMPORT_PLUGIN(QWindowsIntegrationPlugin)
Q_IMPORT_PLUGIN(QWindowsVistaStylePlugin)
Q_IMPORT_PLUGIN(QGifPlugin)
Q_IMPORT_PLUGIN(QICOPlugin)
Q_IMPORT_PLUGIN(QJpegPlugin)
