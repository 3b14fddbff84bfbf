/*
 * Writes a fontconfig file into a temporary folder that includes the configuration fontconfig
 * would otherwise read and then assigns anti-aliasing on and hinting and autohinting off for every
 * font. The constructor points FONTCONFIG_FILE at that file only once all of it is written, and
 * only then does Ready report true.
 */
#include "FontRendering.h"

#include <QFile>
#include <QString>

namespace {

constexpr const char* KFontConfigVariable = "FONTCONFIG_FILE";

QByteArray Configuration(const QString& Base) {
    // The base path is XML-escaped because it goes inside an include element, and
    // ignore_missing="no" is set so that a missing base configuration is not silently skipped.
    return "<?xml version=\"1.0\"?>\n<!DOCTYPE fontconfig SYSTEM \"fonts.dtd\">\n"
           "<!-- Written by picturegen: the machine's configuration, then its rendering fixed. -->\n"
           "<fontconfig>\n  <include ignore_missing=\"no\">" +
           Base.toHtmlEscaped().toUtf8() +
           "</include>\n"
           "  <match target=\"font\">\n"
           "    <edit name=\"antialias\" mode=\"assign\"><bool>true</bool></edit>\n"
           "    <edit name=\"hinting\" mode=\"assign\"><bool>false</bool></edit>\n"
           "    <edit name=\"autohint\" mode=\"assign\"><bool>false</bool></edit>\n"
           "  </match>\n</fontconfig>\n";
}

} // namespace

TFixedFontRendering::TFixedFontRendering() {
    if (!FDir.isValid()) {
        return;
    }
    // Without FONTCONFIG_FILE fontconfig reads "fonts.conf" from its own folder; a relative include does too.
    const QByteArray previous = qgetenv(KFontConfigVariable);
    const QString base = previous.isEmpty() ? QStringLiteral("fonts.conf") : QFile::decodeName(previous);
    QFile file(FDir.filePath(QStringLiteral("fonts.conf")));
    const QByteArray text = Configuration(base);
    // On a failed open or a short write the variable keeps its old value and FReady stays false.
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size()) {
        return;
    }
    file.close();
    qputenv(KFontConfigVariable, QFile::encodeName(file.fileName()));
    FReady = true;
}
