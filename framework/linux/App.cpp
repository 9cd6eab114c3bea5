// The profile functions over an INI file: $XDG_CONFIG_HOME/<company key>/<application
// name>.ini (default ~/.config), one [section] per registry section key. The file
// stands for the key path: reading leaves a missing file alone, writing creates it,
// in a folder of the user's own only, and never through a link.
// Types: a byte array is binary, a whole number within 32 bits is a number, every
// other value is text.
#include "framework/App.h"

#include "framework/MessageBox.h"
#include "framework/Resource.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <utility>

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
// read, and nobody else may steer where it goes. Missing folders are made 0700.
void CreateFolders(const QByteArray& path) {
    for (qsizetype slash = path.indexOf('/', 1); slash > 0; slash = path.indexOf('/', slash + 1))
        ::mkdir(path.left(slash).constData(), 0700); // an existing folder stays as it is
}

enum class Place { Safe, Unsafe, Unusable };

// Safe: the folder is the user's own and nobody else may change it, and the file
// is missing or a plain file. Unsafe: a link in the file's place, or a folder that
// another user owns or may write, where the file could be put elsewhere or
// replaced. Unusable: anything else that makes the write fail, as it always did.
Place PlaceOf(const QByteArray& file, const QByteArray& folder) {
    struct stat status {};
    if (::stat(folder.constData(), &status) != 0 || !S_ISDIR(status.st_mode))
        return Place::Unusable;
    if (status.st_uid != ::geteuid() || (status.st_mode & (S_IWGRP | S_IWOTH)) != 0)
        return Place::Unsafe;
    if (::lstat(file.constData(), &status) != 0)
        return errno == ENOENT ? Place::Safe : Place::Unusable;
    if (S_ISLNK(status.st_mode))
        return Place::Unsafe;
    return S_ISREG(status.st_mode) ? Place::Safe : Place::Unusable;
}

// The user hears once for each file that its place is unsafe, however many values
// the save refuses; only a program with a window to own the box asks.
void SayUnsafeOnce(const CWinApp& app, const QString& file) {
    static QStringList told;
    if (!app.m_pMainWnd || told.contains(file))
        return;
    told.append(file);
    CString format;
    format.LoadString(AFX_IDP_SETTINGS_UNSAFE);
    const QByteArray text =
        QString::fromUtf8(format.View().data(), static_cast<qsizetype>(format.View().size()))
            .replace(QStringLiteral("%1"), file)
            .toUtf8();
    AfxMessageBox(text.constData(), MB_ICONEXCLAMATION);
}

// Closes the descriptor and removes the temporary unless it was renamed into place.
class Temporary {
public:
    explicit Temporary(QByteArray path) : m_path(std::move(path)) {
        m_fd = ::mkostemp(m_path.data(), O_CLOEXEC); // 0600
    }
    Temporary(const Temporary&) = delete;
    Temporary& operator=(const Temporary&) = delete;
    ~Temporary() {
        if (m_fd >= 0)
            ::close(m_fd);
        if (!m_kept)
            ::unlink(m_path.constData());
    }
    int Fd() const { return m_fd; }
    const QByteArray& Path() const { return m_path; }
    void Keep() { m_kept = true; }

private:
    QByteArray m_path;
    int m_fd = -1;
    bool m_kept = false;
};

bool WriteAll(int fd, const QByteArray& bytes) {
    for (qsizetype done = 0; done < bytes.size();) {
        const ssize_t written =
            ::write(fd, bytes.constData() + done, static_cast<std::size_t>(bytes.size() - done));
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        done += written;
    }
    return true;
}

// The file as it is now, and its mode; nothing stored when it is missing.
bool ReadCurrent(const QByteArray& file, QByteArray& bytes, mode_t& mode) {
    const int fd = ::open(file.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return errno == ENOENT;
    struct stat status {};
    bool ok = ::fstat(fd, &status) == 0 && S_ISREG(status.st_mode);
    if (ok)
        mode = status.st_mode & 07777;
    char buffer[8192];
    while (ok) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0) {
            ok = got == 0;
            break;
        }
        bytes.append(buffer, got);
    }
    ::close(fd);
    return ok;
}

bool Synced(const QByteArray& path, int flags) {
    const int fd = ::open(path.constData(), flags | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool synced = ::fsync(fd) == 0;
    ::close(fd);
    return synced;
}

// The value written into a copy of the file beside it, which QSettings changes and
// which then replaces the file at once (renamed over it, synced first): the file is
// never written through a link nor seen half written, and keeps the mode it had
// (0600 when new).
BOOL Write(const CWinApp& app, LPCTSTR section, LPCTSTR entry, const QVariant& stored) {
    const auto file = SettingsFile(app);
    if (!file || !section || !entry)
        return FALSE;
    const QByteArray path = QFile::encodeName(*file);
    const QByteArray folder = path.left(path.lastIndexOf('/'));
    CreateFolders(path);
    switch (PlaceOf(path, folder)) {
    case Place::Safe:
        break;
    case Place::Unsafe:
        SayUnsafeOnce(app, *file);
        return FALSE;
    case Place::Unusable:
        return FALSE;
    }
    QByteArray current;
    mode_t mode = 0600;
    if (!ReadCurrent(path, current, mode))
        return FALSE;
    Temporary temporary(path + ".XXXXXX");
    if (temporary.Fd() < 0 || ::fchmod(temporary.Fd(), mode) != 0 ||
        !WriteAll(temporary.Fd(), current))
        return FALSE;
    QSettings::Status status = QSettings::NoError;
    {
        QSettings settings(QFile::decodeName(temporary.Path()), QSettings::IniFormat);
        settings.setValue(KeyOf(section, entry), stored);
        settings.sync();
        status = settings.status();
    }
    // A file that did not parse (FormatError) is written anew with the value, as
    // QSettings does; the write still reports the failure.
    if (status == QSettings::AccessError || !Synced(temporary.Path(), O_RDONLY) ||
        ::rename(temporary.Path().constData(), path.constData()) != 0)
        return FALSE;
    temporary.Keep();
    Synced(folder, O_RDONLY | O_DIRECTORY); // the rename itself on disk
    return status == QSettings::NoError ? TRUE : FALSE;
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
