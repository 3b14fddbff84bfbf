// The picture check's tolerance: what another processor may change in a committed picture passes, a real
// change fails. Every changed picture is made here from a committed one.
#include "PictureCompare.h"

#include <functional>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

using namespace picturecheck;

namespace {

const QString KPictures = QStringLiteral(KELTRIMA_PICTURES_DIR);

QImage Committed(const QString& Name) {
    return QImage(QDir(KPictures).filePath(Name)).convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

QRgb* Line(QImage& Picture, int Y) {
    return reinterpret_cast<QRgb*>(Picture.scanLine(Y));
}

// Columns [First, Last] that hold ink in the rows [Top, Bottom], separated by at least one column without.
struct TRun {
    int First;
    int Last;
};
std::vector<TRun> InkRuns(const QImage& Picture, int Top, int Bottom, const std::function<bool(QRgb)>& Ink) {
    std::vector<TRun> runs;
    for (int x = 0; x < Picture.width(); ++x) {
        bool inked = false;
        for (int y = Top; y <= Bottom && !inked; ++y) {
            inked = Ink(Picture.pixel(x, y));
        }
        if (inked && !runs.empty() && runs.back().Last == x - 1) {
            runs.back().Last = x;
        } else if (inked) {
            runs.push_back({x, x});
        }
    }
    return runs;
}

// The white ink of a button's glyph and caption: the runs are the glyph, then the characters.
bool WhiteInk(QRgb Pixel) {
    return qAlpha(Pixel) == 255 && qRed(Pixel) > 220 && qGreen(Pixel) > 220 && qBlue(Pixel) > 220;
}
// The link's text, above its underline.
bool LinkInk(QRgb Pixel) {
    return qAlpha(Pixel) > 128;
}
constexpr int KLinkTextBottom = 13;

// Opaque pixels on a strong edge (their neighbours span 64 levels or more), at least Apart pixels from
// each other in both directions.
std::vector<QPoint> EdgePixels(const QImage& Picture, int Count, int Apart) {
    std::vector<QPoint> found;
    for (int y = 1; y < Picture.height() - 1 && static_cast<int>(found.size()) < Count; ++y) {
        for (int x = 1; x < Picture.width() - 1 && static_cast<int>(found.size()) < Count; ++x) {
            const bool far = std::all_of(found.begin(), found.end(), [&](const QPoint& p) {
                return std::abs(p.x() - x) >= Apart || std::abs(p.y() - y) >= Apart;
            });
            if (far && qAlpha(Picture.pixel(x, y)) == 255 && NeighbourSpan(Picture, x, y) >= 64) {
                found.push_back(QPoint(x, y));
            }
        }
    }
    return found;
}

// Moves the green of an opaque pixel by Levels towards the far end of its range (by at least 128 levels
// when Levels is more).
void Nudge(QImage& Picture, QPoint At, int Levels) {
    QRgb& p = Line(Picture, At.y())[At.x()];
    const int green = qGreen(p) < 128 ? std::min(qGreen(p) + Levels, 255) : std::max(qGreen(p) - Levels, 0);
    p = qRgba(qRed(p), green, qBlue(p), qAlpha(p));
}

// What another processor does: a few anti-aliased edge pixels moved by a lot.
void NudgeEdges(QImage& Picture, int Count, int Apart) {
    const std::vector<QPoint> edges = EdgePixels(Picture, Count, Apart);
    QCOMPARE(static_cast<int>(edges.size()), Count);
    for (const QPoint& at : edges) {
        Nudge(Picture, at, 159);
    }
}

// Another processor's rounding of the straight colours written to the PNG file: each by one level.
void RoundStraightColoursUp(QImage& Picture) {
    QImage straight = Picture.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < straight.height(); ++y) {
        for (QRgb* p = Line(straight, y); p != Line(straight, y) + straight.width(); ++p) {
            if (qAlpha(*p) > 0 && qAlpha(*p) < 255) {
                *p = qRgba(std::min(qRed(*p) + 1, 255), std::min(qGreen(*p) + 1, 255),
                           std::min(qBlue(*p) + 1, 255), qAlpha(*p));
            }
        }
    }
    Picture = straight.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// Moves the content of Area by Offset, repeating what the move uncovers.
void Move(QImage& Picture, QRect Area, QPoint Offset) {
    const QImage before = Picture.copy();
    for (int y = Area.top(); y <= Area.bottom(); ++y) {
        for (int x = Area.left(); x <= Area.right(); ++x) {
            const QPoint from = QPoint(x, y) - Offset;
            if (Area.contains(from)) {
                Line(Picture, y)[x] = before.pixel(from);
            }
        }
    }
}

// The glyph left of a button's caption moved one pixel to the right.
void MoveButtonGlyph(QImage& Picture) {
    const std::vector<TRun> runs = InkRuns(Picture, 0, Picture.height() - 1, WhiteInk);
    QVERIFY(runs.size() >= 3);
    const QRect glyph(runs.front().First - 2, 6, runs.front().Last - runs.front().First + 5,
                      Picture.height() - 16);
    Move(Picture, glyph, QPoint(1, 0));
}

// The last character of a button's caption painted over with the face beside it, line by line.
void EraseLastCharacter(QImage& Picture) {
    const std::vector<TRun> runs = InkRuns(Picture, 0, Picture.height() - 1, WhiteInk);
    QVERIFY(runs.size() >= 3);
    const TRun last = runs.back();
    QVERIFY2(last.Last - last.First >= 8, "the last run of ink is no whole character");
    for (int y = 0; y < Picture.height(); ++y) {
        QRgb* line = Line(Picture, y);
        std::fill(line + last.First - 1, line + last.Last + 2, line[last.Last + 4]);
    }
}

// The fourth character of the link cleared above the underline.
void EraseLinkCharacter(QImage& Picture) {
    const std::vector<TRun> runs = InkRuns(Picture, 0, KLinkTextBottom, LinkInk);
    QVERIFY(runs.size() >= 5);
    for (int y = 0; y <= KLinkTextBottom; ++y) {
        std::fill(Line(Picture, y) + runs[3].First, Line(Picture, y) + runs[3].Last + 1, qRgba(0, 0, 0, 0));
    }
}

void SwapRedAndBlue(QImage& Picture) {
    Picture = Picture.rgbSwapped();
}

// Every opaque pixel a little bluer: just beyond the noise.
void SlightlyBluer(QImage& Picture) {
    const int levels = KNoiseLevels + 1;
    for (int y = 0; y < Picture.height(); ++y) {
        for (QRgb* p = Line(Picture, y); p != Line(Picture, y) + Picture.width(); ++p) {
            if (qAlpha(*p) == 255 && qBlue(*p) + levels <= 255) {
                *p = qRgba(qRed(*p), qGreen(*p), qBlue(*p) + levels, 255);
            }
        }
    }
}

// One pixel in the middle of a flat area (its neighbours within two levels) changed.
void Speck(QImage& Picture) {
    for (int y = Picture.height() / 2; y < Picture.height() - 1; ++y) {
        for (int x = Picture.width() / 2; x < Picture.width() - 1; ++x) {
            if (qAlpha(Picture.pixel(x, y)) == 255 && NeighbourSpan(Picture, x, y) <= 2) {
                Nudge(Picture, QPoint(x, y), 159);
                return;
            }
        }
    }
    QFAIL("no flat pixel");
}

// Count touching pixels along an edge (in one line, each with strong neighbours), each moved as an
// anti-aliased one may be.
void TouchingEdgePixels(QImage& Picture, int Count) {
    for (int y = 1; y < Picture.height() - 1; ++y) {
        for (int x = 1; x < Picture.width() - Count; ++x) {
            bool edge = true;
            for (int i = 0; i < Count && edge; ++i) {
                edge = qAlpha(Picture.pixel(x + i, y)) == 255 && NeighbourSpan(Picture, x + i, y) >= 64;
            }
            if (edge) {
                for (int i = 0; i < Count; ++i) {
                    Nudge(Picture, QPoint(x + i, y), 159);
                }
                return;
            }
        }
    }
    QFAIL("no edge of touching pixels");
}

} // namespace

// A change made to a committed picture.
using TChange = std::function<void(QImage&)>;
Q_DECLARE_METATYPE(TChange)

class TestPictureCheck : public QObject {
    Q_OBJECT
private slots:
    // Each change made to a committed picture either is what another processor may do (passes) or a real
    // change (fails).
    void changedPicture_data() {
        QTest::addColumn<QString>("picture");
        QTest::addColumn<TChange>("change");
        QTest::addColumn<bool>("passes");
        const bool passes = true;
        const bool fails = false;
        QTest::newRow("the same picture") << "download.png" << TChange([](QImage&) {}) << passes;
        QTest::newRow("straight colours rounded up")
            << "browser_link@2x.png" << TChange(RoundStraightColoursUp) << passes;
        QTest::newRow("two edge pixels by 159")
            << "download.png" << TChange([](QImage& p) { NudgeEdges(p, 2, 3); }) << passes;
        QTest::newRow("two touching edge pixels")
            << "msg_question@2x.png" << TChange([](QImage& p) { TouchingEdgePixels(p, KMaxGroupPixels); })
            << passes;
        QTest::newRow("the most edge pixels allowed")
            << "install@2x.png" << TChange([](QImage& p) { NudgeEdges(p, KMaxEdgePixels, 3); }) << passes;

        QTest::newRow("moved: the download glyph, one pixel right")
            << "download.png" << TChange(MoveButtonGlyph) << fails;
        QTest::newRow("moved: the install glyph at 2x, one pixel right")
            << "install@2x.png" << TChange(MoveButtonGlyph) << fails;
        QTest::newRow("moved: the close cross, one pixel down")
            << "msg_close.png" << TChange([](QImage& p) { Move(p, p.rect(), QPoint(0, 1)); }) << fails;
        QTest::newRow("another colour: red and blue swapped")
            << "install.png" << TChange(SwapRedAndBlue) << fails;
        QTest::newRow("another colour: three levels bluer")
            << "download_now.png" << TChange(SlightlyBluer) << fails;
        QTest::newRow("missing glyph: a button's last character")
            << "download.png" << TChange(EraseLastCharacter) << fails;
        QTest::newRow("missing glyph: a character of the link")
            << "browser_link.png" << TChange(EraseLinkCharacter) << fails;
        QTest::newRow("a speck on flat ground") << "download_now.png" << TChange(Speck) << fails;
        QTest::newRow("three touching edge pixels")
            << "download.png" << TChange([](QImage& p) { TouchingEdgePixels(p, KMaxGroupPixels + 1); })
            << fails;
        QTest::newRow("one edge pixel more than allowed")
            << "install@2x.png" << TChange([](QImage& p) { NudgeEdges(p, KMaxEdgePixels + 1, 3); }) << fails;
        QTest::newRow("another size")
            << "msg_close.png" << TChange([](QImage& p) { p = p.copy(0, 0, 26, 25); }) << fails;
    }
    void changedPicture() {
        QFETCH(QString, picture);
        QFETCH(TChange, change);
        QFETCH(bool, passes);
        const QImage committed = Committed(picture);
        QVERIFY(!committed.isNull());
        QImage drawn = committed;
        change(drawn);
        if (QTest::currentTestFailed()) {
            return;
        }
        const TPictureDifference difference = ComparePictures(committed, drawn);
        qInfo("%s", qPrintable(Describe(difference)));
        QVERIFY2(OnlyAntiAliasing(difference) == passes, qPrintable(Describe(difference)));
    }

    // What picturegen writes is what it drew, pixel for pixel: its straight colours round back to the
    // drawing's premultiplied ones.
    void writtenPicturesAreWhatWasDrawn() {
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        QCOMPARE(QProcess::execute(QStringLiteral(KELTRIMA_PICTUREGEN), {folder.path()}), 0);
        QProcess check;
        check.start(QStringLiteral(KELTRIMA_PICTUREGEN), {QStringLiteral("--check"), folder.path()});
        QVERIFY(check.waitForFinished(120000));
        const QByteArray output = check.readAllStandardOutput();
        QCOMPARE(check.exitCode(), 0);
        QVERIFY2(output.contains("(0 within the anti-aliasing tolerance)"), output.constData());
    }

    // The command over a folder: a picture with an erased character is named and fails the check, a
    // picture with two moved edge pixels passes it and is reported as tolerated.
    void checkCommandNamesTheChangedPicture() {
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        for (const QString& name : QDir(KPictures).entryList(QDir::Files)) {
            QVERIFY(QFile::copy(QDir(KPictures).filePath(name), folder.filePath(name)));
        }
        auto rewrite = [&](const QString& name, const TChange& change) {
            QImage picture = Committed(name);
            change(picture);
            QVERIFY(picture.save(folder.filePath(name)));
        };
        rewrite(QStringLiteral("download_hover.png"), [](QImage& p) { NudgeEdges(p, 2, 3); });
        auto check = [&]() {
            QProcess picturegen;
            picturegen.start(QStringLiteral(KELTRIMA_PICTUREGEN), {QStringLiteral("--check"), folder.path()});
            picturegen.waitForFinished(120000);
            return std::make_pair(picturegen.exitCode(),
                                  picturegen.readAllStandardOutput() + picturegen.readAllStandardError());
        };
        auto [passed, passOutput] = check();
        QCOMPARE(passed, 0);
        QVERIFY2(passOutput.contains("within the anti-aliasing tolerance: download_hover.png"),
                 passOutput.constData());

        rewrite(QStringLiteral("install.png"), EraseLastCharacter);
        auto [failed, failOutput] = check();
        QCOMPARE(failed, 1);
        QVERIFY2(failOutput.contains("differs from what picturegen draws: install.png"),
                 failOutput.constData());
        QVERIFY2(!failOutput.contains("draws: download_hover.png"), failOutput.constData());
        QVERIFY2(failOutput.contains("1 fault(s)"), failOutput.constData());
    }
};

QTEST_GUILESS_MAIN(TestPictureCheck)
#include "tst_PictureCheck.moc"
