// The profile functions over an INI file: $XDG_CONFIG_HOME/<company key>/<application
// name>.ini (default ~/.config), one [section] per registry section key. The file
// stands for the key path: reading leaves a missing file alone, writing creates it.
// Types: a byte array is binary, a whole number within 32 bits is a number, every
// other value is text.
#include "framework/App.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <optional>

namespace afx {

namespace detail {

CString ProgramFilePath() {
    std::vector<char> path(256);
    for (;;) {
        const ssize_t length = ::readlink("/proc/self/exe", path.data(), path.size());
        if (length < 0)
            return CString();
        if (static_cast<std::size_t>(length) < path.size())
            return CString(path.data(), static_cast<std::size_t>(length));
        path.resize(path.size() * 2); // cut short: try a larger buffer
    }
}

} // namespace detail

namespace {

QString ConfigHome() {
    // A relative XDG_CONFIG_HOME is invalid and ignored, as the XDG base directory rules say.
    const QString configHome = QFile::decodeName(qgetenv("XDG_CONFIG_HOME"));
    if (!configHome.isEmpty() && QDir::isAbsolutePath(configHome))
        return configHome;
    return QFile::decodeName(qgetenv("HOME")) + QStringLiteral("/.config");
}

std::optional<QString> SettingsFile(const CWinApp& app) {
    if (!app.m_pszRegistryKey || !*app.m_pszAppName)
        return std::nullopt;
    return ConfigHome() + u'/' + QString::fromUtf8(app.m_pszRegistryKey) + u'/' +
           QString::fromUtf8(app.m_pszAppName) + QStringLiteral(".ini");
}

QString KeyOf(LPCTSTR section, LPCTSTR entry) {
    return QString::fromUtf8(section ? section : "") + u'/' + QString::fromUtf8(entry ? entry : "");
}

// A whole number in decimal, within 32 bits: negative ones as signed numbers,
// those up to 4294967295 as unsigned ones, as REG_DWORD holds either.
std::optional<UINT> WholeNumber(const QByteArray& text) {
    std::int64_t number = 0;
    const char* first = text.constData();
    const char* last = first + text.size();
    const auto [end, error] = std::from_chars(first, last, number);
    if (first == last || error != std::errc() || end != last || number < INT32_MIN ||
        number > UINT32_MAX)
        return std::nullopt;
    return static_cast<UINT>(static_cast<std::uint32_t>(number));
}

struct StoredValue {
    ProfileValue raw;
    QByteArray text; // the value read as text
};

StoredValue Read(const CWinApp& app, LPCTSTR section, LPCTSTR entry) {
    StoredValue value;
    const auto file = SettingsFile(app);
    if (!file || !section || !entry)
        return value;
    const QSettings settings(*file, QSettings::IniFormat);
    if (settings.status() != QSettings::NoError)
        return value;
    const QVariant stored = settings.value(KeyOf(section, entry));
    if (!stored.isValid())
        return value;
    switch (stored.typeId()) {
    case QMetaType::QByteArray: {
        const QByteArray bytes = stored.toByteArray();
        value.raw.type = ProfileValue::Type::Binary;
        value.raw.data.assign(bytes.begin(), bytes.end());
        value.text = bytes;
        break;
    }
    case QMetaType::QString:
    case QMetaType::Int: // as QSettings keeps a value written in this process
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong: {
        value.text = stored.toString().toUtf8();
        if (const auto number = WholeNumber(value.text)) {
            value.raw.type = ProfileValue::Type::Number;
            for (int shift = 0; shift < 32; shift += 8)
                value.raw.data.push_back(static_cast<BYTE>((*number >> shift) & 0xFFu));
        } else {
            value.raw.type = ProfileValue::Type::Text;
            value.raw.data.assign(value.text.begin(), value.text.end());
        }
        break;
    }
    case QMetaType::QStringList: // commas outside quotes, as a user may type them
        value.text = stored.toStringList().join(u',').toUtf8();
        value.raw.type = ProfileValue::Type::Text;
        value.raw.data.assign(value.text.begin(), value.text.end());
        break;
    default:
        value.raw.type = ProfileValue::Type::Other;
        value.text = stored.toString().toUtf8();
        break;
    }
    // Text stops at its first zero byte, as the registry's does.
    if (const auto zero = value.text.indexOf('\0'); zero >= 0)
        value.text.truncate(zero);
    return value;
}

// The settings hold the sealed password: what Mobrik creates only its user may
// read. Missing folders are made 0700 and a missing file 0600 before QSettings
// writes; each save replaces the file by a new one that takes the old one's mode,
// so a mode the user set stays, and so does this one. Failures are left to the
// write itself.
void CreatePrivately(const QString& file) {
    const QByteArray path = QFile::encodeName(file);
    for (qsizetype slash = path.indexOf('/', 1); slash > 0; slash = path.indexOf('/', slash + 1))
        ::mkdir(path.left(slash).constData(), 0700); // an existing folder stays as it is
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0)
        ::close(fd);
}

BOOL Write(const CWinApp& app, LPCTSTR section, LPCTSTR entry, const QVariant& stored) {
    const auto file = SettingsFile(app);
    if (!file || !section || !entry)
        return FALSE;
    CreatePrivately(*file);
    QSettings settings(*file, QSettings::IniFormat);
    if (settings.status() != QSettings::NoError)
        return FALSE;
    settings.setValue(KeyOf(section, entry), stored);
    settings.sync();
    return settings.status() == QSettings::NoError ? TRUE : FALSE;
}

} // namespace

ProfileValue CWinApp::GetProfileValue(LPCTSTR lpszSection, LPCTSTR lpszEntry) {
    return Read(*this, lpszSection, lpszEntry).raw;
}

CString CWinApp::GetProfileString(LPCTSTR lpszSection, LPCTSTR lpszEntry, LPCTSTR lpszDefault) {
    const StoredValue value = Read(*this, lpszSection, lpszEntry);
    if (value.raw.type == ProfileValue::Type::Missing)
        return CString(lpszDefault);
    return CString(value.text.constData(), static_cast<std::size_t>(value.text.size()));
}

UINT CWinApp::GetProfileInt(LPCTSTR lpszSection, LPCTSTR lpszEntry, int nDefault) {
    const ProfileValue value = GetProfileValue(lpszSection, lpszEntry);
    UINT number = 0;
    if (value.type == ProfileValue::Type::Number && detail::NumberOfData(value.data, number))
        return number;
    return static_cast<UINT>(nDefault);
}

BOOL CWinApp::WriteProfileString(LPCTSTR lpszSection, LPCTSTR lpszEntry, LPCTSTR lpszValue) {
    return Write(*this, lpszSection, lpszEntry, QString::fromUtf8(lpszValue ? lpszValue : ""));
}

BOOL CWinApp::WriteProfileInt(LPCTSTR lpszSection, LPCTSTR lpszEntry, int nValue) {
    return Write(*this, lpszSection, lpszEntry, QString::number(nValue));
}

BOOL CWinApp::WriteProfileBinary(LPCTSTR lpszSection, LPCTSTR lpszEntry,
                                 const std::vector<BYTE>& bytes) {
    return Write(*this, lpszSection, lpszEntry,
                 QByteArray(reinterpret_cast<const char*>(bytes.data()),
                            static_cast<qsizetype>(bytes.size())));
}

} // namespace afx
