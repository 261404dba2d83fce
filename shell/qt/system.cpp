// What the backend asks of the system beyond the window: the program's own path, the
// terminal it was started from, the desktop's program for a file, and the user's data
// folder for the guide.
#include "shell/qt/backend.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <QUrl>

#include <cstdio>
#include <cstring>

bool executablePath(char* buffer, int capacity)
{
    const QByteArray path = QFile::encodeName(QCoreApplication::applicationFilePath());
    if (path.isEmpty() || path.size() >= capacity)
        return false;
    std::memcpy(buffer, path.constData(), static_cast<std::size_t>(path.size()) + 1);
    return true;
}

void reportOnTerminal(const char* line)
{
    std::fprintf(stderr, "quorvanteline: %s\n", line);
}

void openWithDesktop(const char* path)
{
    QDesktopServices::openUrl(QUrl::fromLocalFile(QFile::decodeName(path)));
}

namespace {

// The user's data folder: $XDG_DATA_HOME, or ~/.local/share when that is unset or not an
// absolute path, as the XDG base directory rules say.
QString userDataFolder()
{
    const QString configured = qEnvironmentVariable("XDG_DATA_HOME");
    if (QDir::isAbsolutePath(configured))
        return configured;
    return QDir::homePath() + QStringLiteral("/.local/share");
}

// Makes each missing folder of the absolute `path`, open to its owner alone as the XDG
// rules ask. False when one cannot be made or something other than a folder stands there.
bool makeFolders(const QString& path)
{
    QString prefix;
    for (const QString& name : path.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        prefix += QLatin1Char('/') + name;
        if (QFileInfo(prefix).isDir())
            continue;
        if (!QDir().mkdir(prefix, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner))
            return false;
    }
    return true;
}

}  // namespace

bool fallbackHelpFolder(char* buffer, int capacity)
{
    const QString folder = userDataFolder() + QStringLiteral("/quorvanteline");
    const QByteArray encoded = QFile::encodeName(folder);
    if (encoded.size() >= capacity || !makeFolders(folder))
        return false;
    std::memcpy(buffer, encoded.constData(), static_cast<std::size_t>(encoded.size()) + 1);
    return true;
}
