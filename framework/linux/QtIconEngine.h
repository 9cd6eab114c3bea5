// The icons of the program's resources as Qt draws them. Internal to framework/linux.
#pragma once

#include <QIcon>
#include <QString>

#include <map>

namespace afx::qt {

// An icon of one PNG file per size (width = height, in pixels), each decoded the
// first time that size, or one near it, is drawn, and kept for the life of the
// icon and its copies. Qt's own engine decodes every file as it is added.
QIcon LazyIcon(std::map<int, QString> filesBySize);

} // namespace afx::qt
