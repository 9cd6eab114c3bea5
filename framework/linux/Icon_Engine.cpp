// Icons that decode only the sizes a screen asks for (QtIconEngine.h).
#include "framework/linux/QtIconEngine.h"

#include <QApplication>
#include <QIconEngine>
#include <QImageReader>
#include <QPainter>
#include <QPixmap>
#include <QStyle>
#include <QStyleOption>

#include <algorithm>
#include <memory>
#include <tuple>
#include <utility>

namespace afx::qt {

namespace {

// A request goes from the size asked for to the best file, then to the decoded picture, then to
// the fitted one, and the last two are cached. Nothing is read from a file until a pixmap is
// wanted.
class LazyIconEngine : public QIconEngine {
public:
    explicit LazyIconEngine(std::map<int, QString> filesBySize)
        : m_shared(std::make_shared<Shared>()) {
        m_shared->files = std::move(filesBySize);
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State /*state*/) override {
        const int side = BestSide(size);
        if (side <= 0)
            return QPixmap();
        // The picture is fitted into the request but never enlarged. With files of 16, 32 and 48,
        // a request for 24x24 shrinks the 32 to 24x24, while one for 64x64 gets the 48 as it is.
        const QSize wanted =
            QSize(side, side).scaled(size, Qt::KeepAspectRatio).boundedTo(QSize(side, side));
        // The key holds the fitted size, so requests for 40x20 and 20x20 share one entry when both
        // fit to 20x20.
        const auto key = std::tuple(wanted.width(), wanted.height(), static_cast<int>(mode));
        if (const auto it = m_shared->drawn.find(key); it != m_shared->drawn.end())
            return it->second;
        QPixmap pixmap = Decoded(side);
        if (!pixmap.isNull() && pixmap.size() != wanted)
            pixmap = pixmap.scaled(wanted, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        // The style that draws the other modes needs a QApplication; without one the normal
        // picture serves for every mode.
        if (!pixmap.isNull() && mode != QIcon::Normal && qobject_cast<QApplication*>(qApp)) {
            QStyleOption option;
            option.palette = QApplication::palette();
            pixmap = QApplication::style()->generatedIconPixmap(mode, pixmap, &option);
        }
        m_shared->drawn[key] = pixmap;
        return pixmap;
    }

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode,
               QIcon::State state) override {
        const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
        QPixmap drawn = pixmap(rect.size() * ratio, mode, state);
        // This changes a copy: the cached pixmap keeps its own ratio. For a 16x16 rectangle at
        // ratio 2, 32 pixels are asked for; if the largest file is 24, the picture measures 12
        // logical units and is centred with a margin of 2.
        drawn.setDevicePixelRatio(ratio);
        const QSize logical = drawn.size() / ratio;
        painter->drawPixmap(QRect(rect.topLeft() + QPoint((rect.width() - logical.width()) / 2,
                                                          (rect.height() - logical.height()) / 2),
                                  logical),
                            drawn);
    }

    QSize actualSize(const QSize& size, QIcon::Mode /*mode*/, QIcon::State /*state*/) override {
        // The same arithmetic as in pixmap(), so the size reported matches the one drawn, but no
        // file is decoded for it. Keep the two in step.
        const int side = BestSide(size);
        if (side <= 0)
            return QSize();
        return QSize(side, side).scaled(size, Qt::KeepAspectRatio).boundedTo(QSize(side, side));
    }

    QList<QSize> availableSizes(QIcon::Mode /*mode*/, QIcon::State /*state*/) override {
        QList<QSize> sizes;
        for (const auto& [side, file] : m_shared->files)
            sizes.push_back(QSize(side, side));
        return sizes;
    }

    // Tells only whether there are files; one that fails to decode still counts.
    bool isNull() override { return m_shared->files.empty(); }
    QString key() const override { return QStringLiteral("MobrikLazyIconEngine"); }
    QIconEngine* clone() const override { return new LazyIconEngine(*this); }

private:
    struct Shared {
        std::map<int, QString> files;
        std::map<int, QPixmap> decoded;                     // by side, as in the file
        std::map<std::tuple<int, int, int>, QPixmap> drawn; // by size asked and mode
    };

    // The smallest side that covers the size asked for, else the largest one.
    int BestSide(const QSize& size) const {
        // The longer edge decides, and lower_bound relies on the map being sorted by side. A
        // result of 0 means that there are no files, which callers test before going on.
        const int wanted = std::max(size.width(), size.height());
        const auto it = m_shared->files.lower_bound(wanted);
        if (it != m_shared->files.end())
            return it->first;
        return m_shared->files.empty() ? 0 : m_shared->files.rbegin()->first;
    }

    QPixmap Decoded(int side) {
        if (const auto it = m_shared->decoded.find(side); it != m_shared->decoded.end())
            return it->second;
        // The side must come from BestSide, as at() throws for one that has no file.
        const QPixmap pixmap = QPixmap::fromImage(QImageReader(m_shared->files.at(side)).read());
        m_shared->decoded[side] = pixmap; // also a file that does not decode: tried once
        return pixmap;
    }

    std::shared_ptr<Shared> m_shared; // copies of the icon decode nothing twice
};

} // namespace

QIcon LazyIcon(std::map<int, QString> filesBySize) {
    // The QIcon takes ownership of the engine.
    return QIcon(new LazyIconEngine(std::move(filesBySize)));
}

} // namespace afx::qt
