// The frameless window: caption, frame regions, dragging and resizing, maximising, the colour
// timer and the caption that mirrors the window title.
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QtTest>

#include "mainwidget.h"
#include "releasedate.h"
#include "testmain.h"

// Drives a MainWidget with synthetic mouse events, button clicks and direct slot calls, and checks
// the cursor, geometry, window state, icons and painted colour that follow; only releaseDate tests
// a free function instead. Mouse events go straight to the window through sendEvent, so the real
// pointer plays no part and each event is handled before the next line runs. A drag is a move, a
// press, a move with the button held and a release, in that order. Qt::Edges is made a metatype so
// that it can be a column of a data table.
Q_DECLARE_METATYPE(Qt::Edges)

class WindowTest : public QObject {
    Q_OBJECT

private slots:
    void caption();
    void captionMirrorsTitle_data();
    void captionMirrorsTitle();
    void frameRegions_data();
    void frameRegions();
    void dragFromBodyIntoBandDoesNotResize();
    void doubleClickMaximises_data();
    void doubleClickMaximises();
    void backgroundColours();
    void captionButtons();
    void releaseDate_data();
    void releaseDate();
};

namespace {

// At 400 by 300, the right band starts at x = 391 and the bottom band at y = 291.
const QRect startGeometry(300, 200, 400, 300);

void sendMouse(QWidget& window, QEvent::Type type, QPoint local) {
    // A move changes no button, so it names none, but it does report the left button as held.
    // dragFromBodyIntoBandDoesNotResize relies on that for its moves.
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    const Qt::MouseButtons buttons =
        type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(Qt::LeftButton);
    QMouseEvent event(type, local, local, window.mapToGlobal(local), button, buttons,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(&window, &event);
}

// Moves the pointer to local, presses, drags by drag and releases.
void dragBy(QWidget& window, QPoint local, QPoint drag) {
    sendMouse(window, QEvent::MouseMove, local);
    sendMouse(window, QEvent::MouseButtonPress, local);
    // Taken before the move, because the same local point lies elsewhere on the screen once the
    // window has moved or been resized.
    const QPoint globalEnd = window.mapToGlobal(local) + drag;
    // While pressed, the window moves under the pointer: the event's positions are taken from
    // where the pointer is on the screen.
    QMouseEvent move(QEvent::MouseMove, window.mapFromGlobal(globalEnd),
                     window.mapFromGlobal(globalEnd), globalEnd, Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QCoreApplication::sendEvent(&window, &move);
    // Mapped again, since the move may have shifted the window. In the left band at x = 9, a drag
    // of -15 ends at screen x 294: that is -6 before the resize and 0 after it.
    sendMouse(window, QEvent::MouseButtonRelease, window.mapFromGlobal(globalEnd));
}

QImage iconImage(const QIcon& icon) {
    // value() falls back to 16 by 16 when the icon lists no sizes.
    return icon.pixmap(icon.availableSizes().value(0, QSize(16, 16))).toImage();
}

}  // namespace

void WindowTest::caption() {
    MainWidget window;
    QCOMPARE(window.windowTitle(), QStringLiteral("Tarnis AI aip Deploy"));
    QCOMPARE(window.findChild<QLabel*>("Title")->text(), QStringLiteral("Tarnis AI aip Deploy"));
    QVERIFY(window.windowFlags() & Qt::FramelessWindowHint);
    QVERIFY(window.testAttribute(Qt::WA_TranslucentBackground));
    // isHidden() tells that the button itself was hidden; isVisible() would be false for any child
    // of a window not yet shown.
    QVERIFY(window.findChild<QPushButton*>("maxBtn")->isHidden());
    QVERIFY(!window.findChild<QPushButton*>("minBtn")->icon().isNull());
    QVERIFY(!window.findChild<QPushButton*>("closeBtn")->icon().isNull());
}

void WindowTest::captionMirrorsTitle_data() {
    QTest::addColumn<QString>("title");
    QTest::newRow("status OK") << QStringLiteral("<font color=green>Deploy OK!");
    QTest::newRow("status error") << QStringLiteral("<font color=red>Deploy Err!");
    QTest::newRow("plain text") << QStringLiteral("Tarnis");
    // The window starts with a caption, so the label must be cleared here, not just left alone.
    QTest::newRow("empty") << QString();
}

void WindowTest::captionMirrorsTitle() {
    QFETCH(QString, title);
    MainWidget window;
    window.setWindowTitle(title);
    // The markup stays in the title; the label renders it.
    QCOMPARE(window.windowTitle(), title);
    QCOMPARE(window.findChild<QLabel*>("Title")->text(), title);
}

void WindowTest::frameRegions_data() {
    // x and y below zero count from the right and bottom edges: -9 is w - 9. A drag in an edge
    // band or corner takes the edges named to where the pointer is; one in the caption strip
    // moves the window with the pointer.
    QTest::addColumn<int>("x");
    QTest::addColumn<int>("y");
    QTest::addColumn<Qt::CursorShape>("cursor");
    QTest::addColumn<Qt::Edges>("edges");
    QTest::addColumn<bool>("moves");

    const Qt::Edges none;
    QTest::newRow("left band, x = 9")
        << 9 << 80 << Qt::SizeHorCursor << Qt::Edges(Qt::LeftEdge) << false;
    // The rows stand on both sides of each boundary. At a width of 400 the body runs from 10 to
    // 390, which leaves ten pixels for the left band and nine for the right.
    QTest::newRow("body, x = 10") << 10 << 80 << Qt::ArrowCursor << none << false;
    QTest::newRow("body, x = w - 10") << -10 << 80 << Qt::ArrowCursor << none << false;
    QTest::newRow("right band, x = w - 9")
        << -9 << 80 << Qt::SizeHorCursor << Qt::Edges(Qt::RightEdge) << false;
    QTest::newRow("top band, y = 9")
        << 100 << 9 << Qt::SizeVerCursor << Qt::Edges(Qt::TopEdge) << false;
    QTest::newRow("caption strip, y = 10") << 100 << 10 << Qt::ArrowCursor << none << true;
    QTest::newRow("caption strip, y = 49") << 100 << 49 << Qt::ArrowCursor << none << true;
    QTest::newRow("body, y = 50") << 100 << 50 << Qt::ArrowCursor << none << false;
    QTest::newRow("body, y = h - 10") << 100 << -10 << Qt::ArrowCursor << none << false;
    QTest::newRow("bottom band, y = h - 9")
        << 100 << -9 << Qt::SizeVerCursor << Qt::Edges(Qt::BottomEdge) << false;
    QTest::newRow("top-left corner")
        << 5 << 5 << Qt::SizeFDiagCursor << (Qt::LeftEdge | Qt::TopEdge) << false;
    QTest::newRow("top-right corner")
        << -5 << 5 << Qt::SizeBDiagCursor << (Qt::RightEdge | Qt::TopEdge) << false;
    QTest::newRow("bottom-left corner")
        << 5 << -5 << Qt::SizeBDiagCursor << (Qt::LeftEdge | Qt::BottomEdge) << false;
    QTest::newRow("bottom-right corner")
        << -5 << -5 << Qt::SizeFDiagCursor << (Qt::RightEdge | Qt::BottomEdge) << false;
}

void WindowTest::frameRegions() {
    QFETCH(int, x);
    QFETCH(int, y);
    QFETCH(Qt::CursorShape, cursor);
    QFETCH(Qt::Edges, edges);
    QFETCH(bool, moves);

    MainWidget window;
    window.setGeometry(startGeometry);
    // For example, x = -9 becomes 400 - 9 = 391.
    const QPoint local(x < 0 ? window.width() + x : x, y < 0 ? window.height() + y : y);
    sendMouse(window, QEvent::MouseMove, local);
    QCOMPARE(window.cursor().shape(), cursor);

    // Outwards from the middle, so that the window only grows.
    const QPoint drag(local.x() < window.width() / 2 ? -15 : 15,
                      local.y() < window.height() / 2 ? -12 : 12);
    const QPoint pointer = window.mapToGlobal(local) + drag;
    // The whole drag counts only for a move. In the top band at (100, 9) the drag is (-15, -12),
    // but only the top edge changes, from 200 to 209 - 12 = 197.
    QRect expected = moves ? startGeometry.translated(drag) : startGeometry;
    if (edges & Qt::LeftEdge) expected.setLeft(pointer.x());
    if (edges & Qt::TopEdge) expected.setTop(pointer.y());
    // QRect's right edge is its last column, so the pointer's column becomes part of the window.
    // From x = 391 the pointer goes from 691 to 706, and the width becomes 706 - 300 + 1 = 407.
    if (edges & Qt::RightEdge) expected.setRight(pointer.x());
    if (edges & Qt::BottomEdge) expected.setBottom(pointer.y());

    dragBy(window, local, drag);
    QCOMPARE(window.geometry(), expected);
}

void WindowTest::dragFromBodyIntoBandDoesNotResize() {
    MainWidget window;
    window.setGeometry(startGeometry);
    const QPoint body(200, 150);
    sendMouse(window, QEvent::MouseMove, body);
    sendMouse(window, QEvent::MouseButtonPress, body);
    // One point is in the left band, one outside the window and one in the bottom band. The bottom
    // one must stay last, as the cursor check below expects its shape.
    for (const QPoint band : {QPoint(5, 150), QPoint(-20, 150), QPoint(200, 295)}) {
        sendMouse(window, QEvent::MouseMove, band);
        QCOMPARE(window.geometry(), startGeometry);
    }
    // The band does show its cursor, but a drag acts on the region it started in.
    QCOMPARE(window.cursor().shape(), Qt::SizeVerCursor);
    // Releasing inside a band must not resize the window either.
    sendMouse(window, QEvent::MouseButtonRelease, QPoint(200, 295));
    QCOMPARE(window.geometry(), startGeometry);
}

void WindowTest::doubleClickMaximises_data() {
    QTest::addColumn<int>("y");
    QTest::addColumn<bool>("toggles");
    QTest::newRow("top band, y = 5") << 5 << true;
    QTest::newRow("caption strip, y = 49") << 49 << true;
    QTest::newRow("body, y = 50") << 50 << false;
}

void WindowTest::doubleClickMaximises() {
    QFETCH(int, y);
    QFETCH(bool, toggles);

    MainWidget window;
    window.setGeometry(startGeometry);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    auto maxBtn = window.findChild<QPushButton*>("maxBtn");
    // Taken from the window's own style, so the test does not depend on how a platform draws these
    // icons.
    const QImage restoreIcon =
        window.style()->standardPixmap(QStyle::SP_TitleBarNormalButton).toImage();
    const QImage maximiseIcon =
        window.style()->standardPixmap(QStyle::SP_TitleBarMaxButton).toImage();

    sendMouse(window, QEvent::MouseButtonDblClick, QPoint(100, y));
    QCOMPARE(window.isMaximized(), toggles);
    QCOMPARE(iconImage(maxBtn->icon()), toggles ? restoreIcon : maximiseIcon);

    sendMouse(window, QEvent::MouseButtonDblClick, QPoint(100, y));
    // Both rows end here: the second double click undoes the first, or neither did anything.
    QVERIFY(!window.isMaximized());
    QCOMPARE(iconImage(maxBtn->icon()), maximiseIcon);
}

void WindowTest::backgroundColours() {
    MainWidget window;
    window.resize(240, 160);
    // A pixel of the background that no child covers, read with 16 bits a channel so that the
    // colour under the window's alpha comes back exactly.
    const QPoint probe(4, 80);
    auto background = [&window, probe] {
        QImage image(1, 1, QImage::Format_RGBA64_Premultiplied);
        image.fill(Qt::transparent);
        // The one-pixel region lands at (0, 0) of the image. Leaving out DrawWindowBackground
        // keeps the palette's background from being painted under the window's translucent colour.
        window.render(&image, QPoint(), QRegion(QRect(probe, QSize(1, 1))), QWidget::DrawChildren);
        return image.pixelColor(0, 0);
    };

    // This is the colour before the first tick.
    QCOMPARE(background(), QColor(128, 128, 128, 200));

    int lowest = 255;
    int highest = 0;
    // 300 ticks give 900 components. With even draws, 10 of the 205 values lie below 60, so
    // missing them all has a chance of (195 / 205)^900, about 3 in 10^20; the same holds for the
    // top end.
    for (int tick = 0; tick < 300; ++tick) {
        // Within one thread the slot runs at once, without waiting for the timer. invokeMethod
        // returns false if no slot has this name, so a renamed slot fails here.
        QVERIFY(QMetaObject::invokeMethod(&window, "on_gTimer_timeout"));
        const QColor colour = background();
        QCOMPARE(colour.alpha(), 200);
        for (const int component : {colour.red(), colour.green(), colour.blue()}) {
            lowest = qMin(lowest, component);
            highest = qMax(highest, component);
        }
    }
    QVERIFY2(lowest >= 50 && highest <= 254,
             qPrintable(QStringLiteral("components from %1 to %2").arg(lowest).arg(highest)));
    // 900 draws from 205 values reach close to both ends.
    QVERIFY(lowest < 60 && highest > 244);
}

void WindowTest::captionButtons() {
    MainWidget window;
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    window.findChild<QPushButton*>("minBtn")->click();
    // The window system may report the minimised state later, so this keeps processing events
    // until it arrives or the wait times out.
    QTRY_VERIFY(window.isMinimized());
    window.showNormal();
    // The window lives on the stack, so closing it must hide it and not delete it.
    window.findChild<QPushButton*>("closeBtn")->click();
    QVERIFY(!window.isVisible());
}

void WindowTest::releaseDate_data() {
    QTest::addColumn<QString>("compilerDate");
    QTest::addColumn<QString>("digits");
    QTest::newRow("two-digit day") << QStringLiteral("May 15 2021") << QStringLiteral("20210515");
    // The strings have the layout of __DATE__, which pads a one-digit day with a space; that space
    // has to become the 0 in 05.
    QTest::newRow("day padded with a space")
        << QStringLiteral("Dec  5 2021") << QStringLiteral("20211205");
    QTest::newRow("first of the month")
        << QStringLiteral("Jan  1 2020") << QStringLiteral("20200101");
    // Some compilers give this text when they cannot tell the date. QCOMPARE treats a null and an
    // empty string as equal, so either result passes.
    QTest::newRow("no date") << QStringLiteral("??? ?? ????") << QString();
}

void WindowTest::releaseDate() {
    QFETCH(QString, compilerDate);
    QFETCH(QString, digits);
    QCOMPARE(releaseDateDigits(compilerDate), digits);
}

DEPLOYER_TEST_MAIN(WindowTest)
#include "tst_window.moc"
