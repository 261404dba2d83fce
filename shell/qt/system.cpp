// What the backend asks of the system beyond the window: the program's own path, and the
// desktop's program for a file.
#include "shell/qt/backend.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QFile>
#include <QUrl>

#include <cstring>

bool executablePath(char* buffer, int capacity)
{
    const QByteArray path = QFile::encodeName(QCoreApplication::applicationFilePath());
    if (path.isEmpty() || path.size() >= capacity)
        return false;
    std::memcpy(buffer, path.constData(), static_cast<std::size_t>(path.size()) + 1);
    return true;
}

void openWithDesktop(const char* path)
{
    QDesktopServices::openUrl(QUrl::fromLocalFile(QFile::decodeName(path)));
}
