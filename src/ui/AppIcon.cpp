#include "ui/AppIcon.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace ostra::ui {

namespace {

QPixmap Draw(int size) {
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(size / 64.0, size / 64.0);
    // The card: a rounded body with one corner cut, as SD cards have.
    QPainterPath card;
    card.moveTo(14, 4);
    card.lineTo(50, 4);
    card.quadTo(56, 4, 56, 10);
    card.lineTo(56, 54);
    card.quadTo(56, 60, 50, 60);
    card.lineTo(14, 60);
    card.quadTo(8, 60, 8, 54);
    card.lineTo(8, 16);
    card.closeSubpath();
    p.setPen(QPen(QColor(20, 40, 70), 2));
    p.setBrush(QColor(46, 84, 140));
    p.drawPath(card);
    // Contacts along the top.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(230, 190, 80));
    for (int i = 0; i < 5; ++i) {
        p.drawRect(QRectF(19 + i * 7, 8, 4, 10));
    }
    // The recording dot.
    p.setBrush(QColor(220, 40, 40));
    p.setPen(QPen(Qt::white, 2.5));
    p.drawEllipse(QPointF(32, 40), 10, 10);
    return pixmap;
}

}  // namespace

QIcon AppIcon() {
    QIcon icon;
    for (int size : {16, 24, 32, 48, 64, 128}) {
        icon.addPixmap(Draw(size));
    }
    return icon;
}

}  // namespace ostra::ui
