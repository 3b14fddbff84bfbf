#include "forms/f_MainSeams.h"

#include <QDesktopServices>
#include <QFileInfo>
#include <QString>
#include <QUrl>

TMainEffects DesktopEffects(const std::string& MirrorDX, const std::string& MirrorLT) {
    TMainEffects effects = SystemEffects(MirrorDX, MirrorLT);
    effects.OpenFile = [](const std::string& Path) {
        // The desktop's opener starts detached and reports only that it started, so a file that is gone
        // would count as opened: test for it first.
        const QString file = QString::fromStdString(Path);
        return QFileInfo(file).isFile() && QDesktopServices::openUrl(QUrl::fromLocalFile(file));
    };
    effects.OpenAddress = [](const std::string& Address) {
        return QDesktopServices::openUrl(QUrl(QString::fromStdString(Address)));
    };
    return effects;
}
