#include "mypushbutton.h"

#include <QImage>
#include <QPainter>
#include <QPixmap>

MyPushButton::MyPushButton(QWidget* parent) : QPushButton(parent) {}

void MyPushButton::enterEvent(QEvent*) {
    hover = true;
    update();
}

void MyPushButton::leaveEvent(QEvent*) {
    hover = false;
    update();
}

void MyPushButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);

    // A disabled button looks disabled whatever the pointer does.
    const QColor lookColor = !isEnabled() ? Qt::darkGray : hover ? Qt::darkBlue : Qt::black;
    const int w = width();
    const int h = height();

    painter.setPen(QPen(lookColor));
    painter.setBrush(QBrush(Qt::gray));
    painter.drawEllipse(1, 1, w - 2, h - 2);

    painter.setPen(QPen(lookColor));
    painter.setFont(font());
    textWidth = painter.fontMetrics().horizontalAdvance(text());
    textHeight = painter.fontMetrics().height();
    const int baseline = (h + textHeight / 2) / 2;

    if (icon().isNull()) {
        painter.drawText(QPointF((w - textWidth) / 2, baseline), text());
        return;
    }

    // Icon and text are centred together, the text starting right after the icon.
    const QSize iconSize = this->iconSize();
    const QPixmap pixmap = icon().pixmap(iconSize, QIcon::Normal, QIcon::Off);
    const QRect iconRect((w - iconSize.width() - textWidth) / 2, (h - iconSize.height()) / 2,
                         iconSize.width(), iconSize.height());
    if (isEnabled()) {
        painter.drawPixmap(iconRect, pixmap);
    } else {
        // Only the icon's shape is kept: its alpha channel, drawn as a shadow.
        const QImage shape = pixmap.toImage().convertToFormat(QImage::Format_Alpha8);
        painter.drawImage(QRectF(iconRect), shape);
    }
    painter.drawText(QPointF(iconRect.left() + iconSize.width(), baseline), text());
}
