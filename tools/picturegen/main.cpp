// picturegen: draws every picture of the windows.
//
//   picturegen OUTDIR          writes the PNG files (each at 1x and as name@2x.png at 2x) and their resource
//                              list pictures.qrc into OUTDIR
//   picturegen --check DIR     fails unless DIR holds what the program draws (up to another processor's
//                              rounding and anti-aliasing: PictureCompare.h) and the resource list
//   picturegen --sheet FILE    writes a contact sheet of all pictures at 1:1, for looking at them
//   picturegen --icon SIZE FILE  draws the program's icon at SIZE x SIZE pixels into FILE (the build does)
#include <algorithm>
#include <cstdio>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QPainter>

#include "AppIcon.h"
#include "FontRendering.h"
#include "PictureCompare.h"
#include "PictureStyle.h"
#include "Pictures.h"

namespace {

// The drawing with straight alpha, as a PNG file holds it, each colour rounded to the nearest level. The
// raster engine's own conversion picks its vector code by the processor, and its paths round differently:
// this one writes the same file on every machine.
QImage Straight(const QImage& Drawing) {
    const QImage premultiplied = Drawing.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QImage straight(premultiplied.size(), QImage::Format_ARGB32);
    straight.setDevicePixelRatio(premultiplied.devicePixelRatio());
    for (int y = 0; y < premultiplied.height(); ++y) {
        const QRgb* from = reinterpret_cast<const QRgb*>(premultiplied.constScanLine(y));
        QRgb* to = reinterpret_cast<QRgb*>(straight.scanLine(y));
        for (int x = 0; x < premultiplied.width(); ++x) {
            const int a = qAlpha(from[x]);
            auto level = [a](int c) { return a == 0 ? 0 : std::min(255, (c * 255 + a / 2) / a); };
            to[x] = qRgba(level(qRed(from[x])), level(qGreen(from[x])), level(qBlue(from[x])), a);
        }
    }
    return straight;
}

QByteArray EncodePng(const QImage& Image) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    Straight(Image).save(&buffer, "PNG");
    return bytes;
}

// One drawing of one picture: the file it goes to and what was drawn.
struct TDrawing {
    QString FileName;
    QImage Image;
};

QByteArray ResourceList(const std::vector<TDrawing>& Drawings) {
    QByteArray text = "<!DOCTYPE RCC>\n<!-- Written by tools/picturegen; lists every picture it draws. -->\n"
                      "<RCC version=\"1.0\">\n<qresource prefix=\"/pictures\">\n";
    for (const TDrawing& drawing : Drawings) {
        text += "    <file>" + drawing.FileName.toUtf8() + "</file>\n";
    }
    text += "</qresource>\n</RCC>\n";
    return text;
}

// Draws every picture at every scale and checks that each drawing has its stated size.
bool DrawAll(std::vector<TPicture>& Pictures, std::vector<TDrawing>& Drawings, std::vector<QImage>& Images) {
    Pictures = AllPictures();
    for (const TPicture& picture : Pictures) {
        for (const int scale : KScales) {
            QImage image = picture.Draw(scale);
            const QSize expected(picture.Width * scale, picture.Height * scale);
            const QString name = ScaledFileName(picture.FileName, scale);
            if (image.size() != expected) {
                std::fprintf(stderr, "%s: drawn %dx%d, expected %dx%d\n", qPrintable(name), image.width(),
                             image.height(), expected.width(), expected.height());
                return false;
            }
            if (scale == 1) {
                Images.push_back(image);
            }
            Drawings.push_back({name, std::move(image)});
        }
    }
    return true;
}

int Write(const QString& Dir, const std::vector<TDrawing>& Drawings) {
    if (!QDir().mkpath(Dir)) {
        std::fprintf(stderr, "cannot create %s\n", qPrintable(Dir));
        return 1;
    }
    auto save = [&](const QString& name, const QByteArray& bytes) {
        QFile file(QDir(Dir).filePath(name));
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size()) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(file.fileName()));
            return false;
        }
        return true;
    };
    for (const TDrawing& drawing : Drawings) {
        if (!save(drawing.FileName, EncodePng(drawing.Image))) {
            return 1;
        }
    }
    return save(QStringLiteral("pictures.qrc"), ResourceList(Drawings)) ? 0 : 1;
}

// Each picture in Dir must be what the program draws, up to the rounding and anti-aliasing of another
// processor (PictureCompare.h); the resource list must be the same text.
int Check(const QString& Dir, const std::vector<TDrawing>& Drawings) {
    int faults = 0;
    int tolerated = 0;
    auto read = [&](const QString& name, QByteArray& bytes) {
        QFile file(QDir(Dir).filePath(name));
        if (!file.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "missing: %s\n", qPrintable(name));
            ++faults;
            return false;
        }
        bytes = file.readAll();
        return true;
    };
    QStringList known;
    for (const TDrawing& drawing : Drawings) {
        known << drawing.FileName;
        QByteArray bytes;
        if (!read(drawing.FileName, bytes)) {
            continue;
        }
        const QImage committed = QImage::fromData(bytes, "PNG");
        if (committed.isNull()) {
            std::fprintf(stderr, "not a PNG picture: %s\n", qPrintable(drawing.FileName));
            ++faults;
            continue;
        }
        const picturecheck::TPictureDifference difference =
            picturecheck::ComparePictures(committed, drawing.Image);
        if (!picturecheck::OnlyAntiAliasing(difference)) {
            std::fprintf(stderr, "differs from what picturegen draws: %s: %s\n", qPrintable(drawing.FileName),
                         qPrintable(picturecheck::Describe(difference)));
            ++faults;
        } else if (difference.Differing > 0) {
            std::printf("within the anti-aliasing tolerance: %s: %s\n", qPrintable(drawing.FileName),
                        qPrintable(picturecheck::Describe(difference)));
            ++tolerated;
        }
    }
    QByteArray list;
    if (read(QStringLiteral("pictures.qrc"), list) && list != ResourceList(Drawings)) {
        std::fprintf(stderr, "differs from what picturegen draws: pictures.qrc\n");
        ++faults;
    }
    for (const QString& name : QDir(Dir).entryList({QStringLiteral("*.png")}, QDir::Files)) {
        if (!known.contains(name)) {
            std::fprintf(stderr, "not drawn by picturegen: %s\n", qPrintable(name));
            ++faults;
        }
    }
    if (faults > 0) {
        std::fprintf(stderr, "%d fault(s); run \"picturegen %s\" and commit the result\n", faults,
                     qPrintable(Dir));
        return 1;
    }
    std::printf("%zu drawings and the resource list match (%d within the anti-aliasing tolerance)\n",
                Drawings.size(), tolerated);
    return 0;
}

void Checkerboard(QPainter& P, const QRect& Area) {
    P.save();
    P.setClipRect(Area);
    for (int y = Area.top(); y < Area.bottom() + 1; y += 8) {
        for (int x = Area.left(); x < Area.right() + 1; x += 8) {
            const bool dark = ((x - Area.left()) / 8 + (y - Area.top()) / 8) % 2 == 1;
            P.fillRect(QRect(x, y, 8, 8), dark ? QColor(196, 196, 196) : QColor(232, 232, 232));
        }
    }
    P.restore();
}

int Sheet(const QString& File, const std::vector<TPicture>& Pictures, const std::vector<QImage>& Images) {
    const int width = 1320;
    const int margin = 16;
    // Lay the tiles out in rows first, to know the height.
    struct TTile {
        QPoint At;
        std::size_t Index;
    };
    std::vector<TTile> tiles;
    int x = margin;
    int y = margin;
    int rowHeight = 0;
    for (std::size_t i = 0; i < Pictures.size(); ++i) {
        const QSize size = Images[i].size();
        if (x + std::max(size.width(), 120) + margin > width) {
            x = margin;
            y += rowHeight + 22;
            rowHeight = 0;
        }
        tiles.push_back({QPoint(x, y), i});
        x += std::max(size.width(), 120) + margin;
        rowHeight = std::max(rowHeight, size.height());
    }
    const int composedTop = y + rowHeight + 40;
    QImage sheet(width, composedTop + 241 + 180 + margin, QImage::Format_ARGB32_Premultiplied);
    sheet.fill(QColor(250, 250, 250));
    QPainter p(&sheet);
    p.setFont(style::CjkFont(11));
    for (const TTile& tile : tiles) {
        const QImage& image = Images[tile.Index];
        Checkerboard(p, QRect(tile.At, image.size()));
        p.drawImage(tile.At, image);
        p.setPen(Qt::black);
        p.drawText(tile.At + QPoint(0, image.height() + 14), QStringLiteral("%1 %2x%3")
                                                                 .arg(Pictures[tile.Index].FileName)
                                                                 .arg(image.width())
                                                                 .arg(image.height()));
    }

    // The pictures where the windows put them: banner with its title buttons, the bar half full.
    auto find = [&](const char* name) -> const QImage& {
        for (std::size_t i = 0; i < Pictures.size(); ++i) {
            if (Pictures[i].FileName == QLatin1String(name)) {
                return Images[i];
            }
        }
        std::fprintf(stderr, "no picture %s\n", name);
        std::abort();
    };
    const QPoint form(margin, composedTop);
    p.fillRect(QRect(form, QSize(620, 416)), Qt::white);
    p.drawImage(form, find("banner.png"));
    p.drawImage(form + QPoint(539, 0), find("min_normal.png"));
    p.drawImage(form + QPoint(569, 0), find("close_hover.png"));
    p.drawImage(form + QPoint(199, 241 + 42), find("download_now.png"));
    p.drawImage(form + QPoint(31, 241 + 120), find("progress_track.png"));
    p.drawImage(form + QPoint(31, 241 + 120), find("progress_fill.png"), QRect(0, 0, 275, 19));

    const QPoint prompt(form.x() + 640, composedTop);
    p.fillRect(QRect(prompt, QSize(413, 161)), Qt::white);
    p.drawImage(prompt, find("info_titlebar.png"));
    p.drawImage(prompt + QPoint(383, 0), find("close_normal.png"));
    p.setFont(style::CjkFont(15, true));
    p.setPen(Qt::white);
    p.drawText(prompt + QPoint(17, 24), QStringLiteral("提示信息"));
    p.drawImage(prompt + QPoint(13, 49), find("info_icon.png"));
    p.fillRect(QRect(prompt + QPoint(0, 120), QSize(413, 41)), style::kBar);
    p.drawImage(prompt + QPoint(331, 128), find("redownload.png"));
    p.drawImage(prompt + QPoint(19, 135), find("browser_link.png"));

    const QPoint box(prompt.x(), composedTop + 180);
    p.drawImage(QRect(box, QSize(300, 183)), find("msg_frame.png"));
    p.drawImage(QRect(box + QPoint(1, 1), QSize(298, 35)), find("msg_titlebar.png"));
    p.fillRect(QRect(box + QPoint(1, 36), QSize(298, 101)), Qt::white);
    p.drawImage(QRect(box + QPoint(1, 136), QSize(298, 46)), find("msg_buttonbar.png"));
    p.drawImage(box + QPoint(1 + 270, 1 + 4), find("msg_close.png"));
    p.drawImage(box + QPoint(12, 40), find("msg_question.png"));
    p.setFont(style::CjkFont(15));
    p.drawText(box + QPoint(23, 25), QStringLiteral("确认信息"));
    p.setPen(Qt::black);
    p.drawText(box + QPoint(68, 68), QStringLiteral("文件已存在，需要重新下载吗？"));
    p.end();
    return sheet.save(File) ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
    const TFixedFontRendering fontRendering; // before the application reads the font configuration
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.size() == 3 && args[0] == QLatin1String("--icon")) {
        return WriteAppIcon(args[1].toInt(), args[2]); // the icon has no text: no font needed
    }
    const bool check = args.size() == 2 && args[0] == QLatin1String("--check");
    const bool sheet = args.size() == 2 && args[0] == QLatin1String("--sheet");
    if (!(args.size() == 1 || check || sheet) || args.last().startsWith(QLatin1Char('-'))) {
        std::fprintf(stderr, "usage: picturegen OUTDIR | --check DIR | --sheet FILE\n");
        return 2;
    }
    QString problem;
    if (!fontRendering.Ready()) {
        std::fprintf(stderr, "picturegen: cannot write a font configuration into the temporary folder\n");
        return 1;
    }
    if (!style::CjkFontAvailable(problem)) {
        std::fprintf(stderr, "picturegen: %s\n", qPrintable(problem));
        return 1;
    }
    std::vector<TPicture> pictures;
    std::vector<TDrawing> drawings;
    std::vector<QImage> images; // the drawings at scale 1, in the order of the pictures
    if (!DrawAll(pictures, drawings, images)) {
        return 1;
    }
    if (check) {
        return Check(args[1], drawings);
    }
    if (sheet) {
        return Sheet(args[1], pictures, images);
    }
    return Write(args[0], drawings);
}
