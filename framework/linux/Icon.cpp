#include "framework/Icon.h"
#include "framework/linux/QtIcon.h"
#include "framework/linux/QtIconEngine.h"

#include <QDir>
#include <QFileInfo>
#include <QIcon>
#include <QString>

#include <cstdint>
#include <map>
#include <optional>
#include <utility>

namespace afx {

namespace {

// An icon resource of the program's Qt resources: one PNG per size in
// :/icons/<id>/<size>.png.
struct IconResource {
    QString folder;
    std::optional<QIcon> icon; // built on first use: QPixmap needs the application
};

// Shared handles are never freed: the tables live as long as the process.
std::map<UINT, HICON>& HandlesById() {
    static auto* handles = new std::map<UINT, HICON>;
    return *handles;
}

std::map<HICON, IconResource>& Icons() {
    static auto* icons = new std::map<HICON, IconResource>;
    return *icons;
}

} // namespace

namespace qt {

QIcon IconOf(HICON hIcon) {
    const auto it = Icons().find(hIcon);
    if (it == Icons().end())
        return QIcon();
    IconResource& resource = it->second;
    if (!resource.icon) {
        // One icon for every user of the handle (the windows, the tray), which
        // decodes a size only when it is drawn.
        std::map<int, QString> filesBySize;
        const QDir folder(resource.folder);
        for (const QString& file : folder.entryList({QStringLiteral("*.png")}, QDir::Files)) {
            bool isSize = false;
            const int side = QFileInfo(file).completeBaseName().toInt(&isSize);
            if (isSize && side > 0)
                filesBySize[side] = folder.filePath(file);
        }
        resource.icon = LazyIcon(std::move(filesBySize));
    }
    return *resource.icon;
}

} // namespace qt

HICON LoadIcon(UINT nIDResource) {
    auto& handles = HandlesById();
    if (const auto it = handles.find(nIDResource); it != handles.end())
        return it->second;
    const QString folder = QStringLiteral(":/icons/%1").arg(nIDResource);
    if (QDir(folder).entryList({QStringLiteral("*.png")}, QDir::Files).isEmpty())
        return nullptr;
    static std::uintptr_t lastHandle = 0;
    const HICON hIcon = reinterpret_cast<HICON>(++lastHandle);
    handles[nIDResource] = hIcon;
    Icons()[hIcon] = IconResource{folder, std::nullopt};
    return hIcon;
}

} // namespace afx
