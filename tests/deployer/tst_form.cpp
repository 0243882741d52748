// The window's form as the form compiler builds it, and the round Deploy button's looks.
#include <QCheckBox>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QtTest>

#include "mypushbutton.h"
#include "testmain.h"
#include "ui_mainwidget.h"

// Checks what setupUi puts on a bare QWidget, before any window code changes it, and how
// MyPushButton paints itself in each of its states. Nothing is shown on screen: the look tests
// send events or set properties, paint the button into an image with render, and then search that
// image with darkest and hasPixel or compare it whole with an earlier one. Each slot builds its
// own widgets, so the slots do not depend on each other.
class FormTest : public QObject {
    Q_OBJECT

private slots:
    void formRightAfterSetup();
    void buttonLooks();
    void iconIsShadowedWhenDisabled();
};

void FormTest::formRightAfterSetup() {
    QWidget window;
    Ui_MainWidget ui;
    ui.setupUi(&window);

    QCOMPARE(window.objectName(), QStringLiteral("MainWidget"));
    QCOMPARE(window.size(), QSize(239, 121));
    QCOMPARE(window.windowTitle(), QStringLiteral("MainWidget"));
    QCOMPARE(ui.Title->text(), QStringLiteral("Title"));
    QCOMPARE(ui.deploy->text(), QStringLiteral("Deploy"));
    QVERIFY(ui.versionLB->text().isEmpty());
    QCOMPARE(ui.deployLayout->count(), 0);
    QVERIFY(window.findChildren<QCheckBox*>().isEmpty());

    // Caption row, left to right; maxBtn is there until the window hides it.
    QCOMPARE(ui.TLayout->count(), 5);
    QCOMPARE(ui.TLayout->itemAt(0)->widget(), ui.Title);
    // spacerItem() is null for an item that holds a widget or a layout, so this passes only for a
    // real spacer.
    QVERIFY(ui.TLayout->itemAt(1)->spacerItem());
    QCOMPARE(ui.TLayout->itemAt(2)->widget(), ui.minBtn);
    QCOMPARE(ui.TLayout->itemAt(3)->widget(), ui.maxBtn);
    QCOMPARE(ui.TLayout->itemAt(4)->widget(), ui.closeBtn);

    // Then the separator, a spacer, the boxes' layout, Deploy, the release date, a spacer.
    QCOMPARE(ui.verticalLayout->count(), 7);
    QCOMPARE(ui.verticalLayout->itemAt(0)->layout(), ui.TLayout);
    QCOMPARE(ui.verticalLayout->itemAt(1)->widget(), ui.line);
    // Index 2 is skipped: the spacers at 2 and 6 are covered by the count of 7 alone.
    QCOMPARE(ui.verticalLayout->itemAt(3)->layout(), ui.deployLayout);
    QCOMPARE(ui.verticalLayout->itemAt(4)->widget(), ui.deploy);
    QCOMPARE(ui.verticalLayout->itemAt(5)->widget(), ui.versionLB);
    QCOMPARE(ui.line->frameShape(), QFrame::HLine);

    for (QPushButton* button : {ui.minBtn, ui.maxBtn, ui.closeBtn}) {
        QVERIFY2(button->isFlat() && !button->autoDefault() && !button->isDefault(),
                 qPrintable(button->objectName()));
        QVERIFY(button->text().isEmpty());
        QCOMPARE(button->font().family(), QStringLiteral("微软雅黑"));
        QCOMPARE(button->sizePolicy().verticalPolicy(), QSizePolicy::Fixed);
    }
    // The casts give the list one element type; three different pointer types would not compile
    // here.
    for (QWidget* widget : {static_cast<QWidget*>(ui.Title), static_cast<QWidget*>(ui.deploy),
                            static_cast<QWidget*>(ui.versionLB)})
        QCOMPARE(widget->font().family(), QStringLiteral("Consolas"));
    QCOMPARE(ui.versionLB->alignment(), Qt::AlignCenter);
    QVERIFY(ui.versionLB->openExternalLinks());
}

namespace {

QImage render(QWidget& widget) {
    // A new QImage holds uninitialised memory. The fill gives pixels the widget leaves unpainted a
    // known value, so two renders of the same look compare equal.
    QImage image(widget.size(), QImage::Format_ARGB32);
    image.fill(Qt::white);
    widget.render(&image);
    return image;
}

// The darkest pixel: a piece of the text or outline.
QColor darkest(const QImage& image) {
    QColor result = Qt::white;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            // The comparison is strict, so an all-white image returns white.
            if (pixel.lightness() < result.lightness()) result = pixel;
        }
    return result;
}

// The match is exact, alpha included, so blended edge pixels do not count.
bool hasPixel(const QImage& image, QRgb rgb) {
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) == rgb) return true;
    return false;
}

}  // namespace

void FormTest::buttonLooks() {
    MyPushButton button;
    button.setText(QStringLiteral("Deploy"));
    button.resize(120, 40);
    QEvent enter(QEvent::Enter);
    QEvent leave(QEvent::Leave);

    const QImage normal = render(button);
    // The ellipse is filled with gray (160, 160, 164) and the text is black.
    QCOMPARE(normal.pixelColor(10, 20), QColor(Qt::gray));
    QVERIFY2(darkest(normal).lightness() < 40, "normal text is black");

    QCoreApplication::sendEvent(&button, &enter);
    const QImage hover = render(button);
    const QColor hoverInk = darkest(hover);
    // Black text fails this, since its blue does not exceed its red; (0, 0, 128) passes with a
    // lead of 128.
    QVERIFY2(hoverInk.blue() > hoverInk.red() + 40 && hoverInk.blue() > hoverInk.green() + 40,
             "the text turns dark blue under the pointer");

    // Pressing changes nothing; disabling wins over the pointer being there.
    button.setDown(true);
    QCOMPARE(render(button), hover);
    button.setDown(false);
    button.setEnabled(false);
    const QImage disabled = render(button);
    const QColor disabledInk = darkest(disabled);
    // Qt::darkGray has lightness 128 and fits. Black at 0 falls below the range, and the normal
    // fill, (164 + 160) / 2 = 162, lies above it.
    QVERIFY2(disabledInk.lightness() > 90 && disabledInk.lightness() < 150,
             "disabled text is dark gray");
    // The leave arrives while the button is disabled and must still be noted, or the last
    // comparison would meet the hover look.
    QCoreApplication::sendEvent(&button, &leave);
    QCOMPARE(render(button), disabled);

    // Enabled again, the look follows the pointer as it is now.
    button.setEnabled(true);
    QCOMPARE(render(button), normal);
}

void FormTest::iconIsShadowedWhenDisabled() {
    MyPushButton button;
    button.setText(QStringLiteral("Go"));
    button.resize(120, 40);
    QPixmap red(16, 16);
    red.fill(Qt::red);
    button.setIcon(QIcon(red));

    const QImage enabled = render(button);
    QVERIFY2(hasPixel(enabled, qRgb(255, 0, 0)), "the icon is drawn as it is");

    // Disabled, only the icon's shape is drawn, in black.
    button.setEnabled(false);
    const QImage disabled = render(button);
    // Both checks are needed: the first shows the red is gone, the second that the icon is still
    // drawn. The black cannot be text, which is dark gray when disabled.
    QVERIFY(!hasPixel(disabled, qRgb(255, 0, 0)));
    QVERIFY(hasPixel(disabled, qRgb(0, 0, 0)));
}

DEPLOYER_TEST_MAIN(FormTest)
#include "tst_form.moc"
