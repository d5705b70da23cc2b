#include "app/gui/AppIcon.h"

#include <QPainter>
#include <QPixmap>

namespace korvel::app {

QPixmap appPicture(int size) {
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(QColor(0x1f, 0x6f, 0xd0));
    p.setPen(Qt::NoPen);
    p.drawRoundedRect(QRectF(0, 0, size, size), size * 0.18, size * 0.18);
    // A few bars of a barcode.
    p.setBrush(Qt::white);
    const double unit = size / 16.0;
    const int widths[] = {1, 2, 1, 1, 2, 1, 1};
    double x = 3 * unit;
    for (int i = 0; i < 7; ++i) {
        if (i % 2 == 0) p.drawRect(QRectF(x, 3.5 * unit, widths[i] * unit, 9 * unit));
        x += widths[i] * unit;
    }
    return pixmap;
}

QIcon appIcon() {
    QIcon icon;
    for (int s : {16, 24, 32, 48, 64}) icon.addPixmap(appPicture(s));
    return icon;
}

}  // namespace korvel::app
