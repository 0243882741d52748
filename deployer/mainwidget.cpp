#include "mainwidget.h"

#include <QCursor>
#include <QMouseEvent>
#include <QPainter>
#include <QRandomGenerator>
#include <QStyle>

#include "releasedate.h"
#include "ui_mainwidget.h"

namespace {

// Frame bands are grabbed this close to an edge; the caption strip ends this far down.
const int bandWidth = 10;
const int captionHeight = 50;

}  // namespace

MainWidget::MainWidget(QWidget* parent) : QWidget(parent), ui(new Ui_MainWidget) {
    ui->setupUi(this);
    setWindowFlags(Qt::FramelessWindowHint | Qt::WindowMinimizeButtonHint |
                   Qt::WindowMaximizeButtonHint);
    setAttribute(Qt::WA_TranslucentBackground);

    // Every part of the program shows its status by setting the window title; the caption label
    // is where the user sees it.
    connect(this, SIGNAL(windowTitleChanged(QString)), this, SLOT(on_windowTitleChanged(QString)));

    ui->minBtn->setIcon(style()->standardPixmap(QStyle::SP_TitleBarMinButton));
    connect(ui->minBtn, SIGNAL(clicked()), this, SLOT(showMinimized()));
    ui->maxBtn->setIcon(style()->standardPixmap(QStyle::SP_TitleBarMaxButton));
    ui->closeBtn->setIcon(style()->standardPixmap(QStyle::SP_TitleBarCloseButton));
    connect(ui->closeBtn, SIGNAL(clicked()), this, SLOT(close()));

    // The cursor follows the frame regions even with no button pressed.
    setMouseTracking(true);
    setWindowTitle(QString::fromLatin1(windowCaption));

    connect(&gTimer, SIGNAL(timeout()), this, SLOT(on_gTimer_timeout()));
    gTimer.setInterval(1000);
    gTimer.start();

    ui->maxBtn->hide();

    lnkInfoList = scanIllustratorLinks();
    if (lnkInfoList.isEmpty()) return;

    for (const QFileInfo& link : qAsConst(lnkInfoList)) {
        auto checkBox = new QCheckBox(this);
        checkBoxList.append(checkBox);
        checkBox->setFont(QFont(QStringLiteral("Consolas")));
        checkBox->setText(link.baseName());
        ui->deployLayout->addWidget(checkBox);
    }

    // The anchor is left open on purpose: the whole text is the link to the maker's site.
    ui->versionLB->setText(QStringLiteral("<a href=\"") + QStringLiteral(TARNIS_MAKER_SITE) +
                           QStringLiteral("\">Release Date:") +
                           releaseDateDigits(QStringLiteral(__DATE__)));
}

MainWidget::~MainWidget() {
    gTimer.stop();
    delete ui;
}

void MainWidget::on_windowTitleChanged(QString str) {
    ui->Title->setText(str);
}

void MainWidget::on_gTimer_timeout() {
    // Each component lies in 50..254: never too dark, never quite white.
    bgRed = QRandomGenerator::global()->bounded(205) + 50;
    bgGreen = QRandomGenerator::global()->bounded(205) + 50;
    bgBlue = QRandomGenerator::global()->bounded(205) + 50;
    update();
}

void MainWidget::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QColor background(bgRed, bgGreen, bgBlue, 200);
    painter.setPen(QPen(background));
    painter.setBrush(QBrush(background));
    painter.drawRoundedRect(QRectF(0, 0, width(), height()), 20, 20, Qt::AbsoluteSize);
}

void MainWidget::updateHoverRegion(int x, int y) {
    // The left and top bands take x, y < 10; the right and bottom ones start at w - 9, h - 9.
    const bool left = x < bandWidth;
    const bool right = x > width() - bandWidth;
    const bool top = y < bandWidth;
    const bool bottom = y > height() - bandWidth;

    if (left && top)
        hoverRegion = TopLeft;
    else if (right && top)
        hoverRegion = TopRight;
    else if (left && bottom)
        hoverRegion = BottomLeft;
    else if (right && bottom)
        hoverRegion = BottomRight;
    else if (left)
        hoverRegion = Left;
    else if (top)
        hoverRegion = Top;
    else if (right)
        hoverRegion = Right;
    else if (bottom)
        hoverRegion = Bottom;
    else if (y < captionHeight)
        hoverRegion = Caption;
    else
        hoverRegion = Body;

    static const Qt::CursorShape cursorShapes[] = {
        Qt::SizeFDiagCursor, Qt::SizeVerCursor, Qt::SizeBDiagCursor,  // top row
        Qt::SizeHorCursor,   Qt::ArrowCursor,   Qt::SizeHorCursor,    // middle row
        Qt::SizeBDiagCursor, Qt::SizeVerCursor, Qt::SizeFDiagCursor,  // bottom row
        Qt::ArrowCursor,                                              // caption strip
    };
    setCursor(cursorShapes[hoverRegion]);
}

void MainWidget::mousePressEvent(QMouseEvent* event) {
    pressed = true;
    pressPos = event->pos();
    pressRegion = hoverRegion;
    QWidget::mousePressEvent(event);
}

void MainWidget::mouseReleaseEvent(QMouseEvent* event) {
    pressed = false;
    QWidget::mouseReleaseEvent(event);
}

void MainWidget::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->pos().y() >= captionHeight) return;
    if (isMaximized()) {
        showNormal();
        ui->maxBtn->setIcon(style()->standardPixmap(QStyle::SP_TitleBarMaxButton));
    } else {
        showMaximized();
        ui->maxBtn->setIcon(style()->standardPixmap(QStyle::SP_TitleBarNormalButton));
    }
}

void MainWidget::mouseMoveEvent(QMouseEvent* event) {
    updateHoverRegion(event->pos().x(), event->pos().y());

    // A drag acts on the region it started in, wherever the pointer has gone since.
    if (pressed) {
        const QPoint grab = event->globalPos();
        QRect frame = geometry();
        switch (pressRegion) {
            case TopLeft:
                frame.setTopLeft(grab);
                break;
            case Top:
                frame.setTop(grab.y());
                break;
            case TopRight:
                frame.setTopRight(grab);
                break;
            case Left:
                frame.setLeft(grab.x());
                break;
            case Right:
                frame.setRight(grab.x());
                break;
            case BottomLeft:
                frame.setBottomLeft(grab);
                break;
            case Bottom:
                frame.setBottom(grab.y());
                break;
            case BottomRight:
                frame.setBottomRight(grab);
                break;
            case Caption:
                move(grab - pressPos);
                break;
            case Body:
                break;
        }
        if (pressRegion != Caption && pressRegion != Body) setGeometry(frame);
    }
    QWidget::mouseMoveEvent(event);
}
