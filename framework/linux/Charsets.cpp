#include "framework/Charsets.h"

#include <QByteArray>
#include <QString>
#include <QStringDecoder>

namespace afx {

// Debian's Qt is built with ICU, whose converters know every ISO-8859 and Windows
// set; a Qt without it knows UTF-8, UTF-16, UTF-32 and Latin-1 alone, and the
// caller falls back for the rest.
bool PlatformCharsetToUtf8(std::string_view charset, std::string_view bytes, std::string& utf8) {
    const QByteArray name(charset.data(), static_cast<qsizetype>(charset.size()));
    QStringDecoder decoder(name.constData());
    if (!decoder.isValid())
        return false;
    const QString text =
        decoder(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())));
    const QByteArray out = text.toUtf8();
    utf8.assign(out.constData(), static_cast<std::size_t>(out.size()));
    return true;
}

CString Utf8ToText(std::string_view utf8) {
    return CString(utf8);
}

std::string TextToUtf8(std::string_view text) {
    return std::string(text);
}

} // namespace afx
