/*
 * Measures how a drawn picture differs from its committed copy, pixel by pixel in premultiplied
 * ARGB. ComparePictures counts the pixels that differ. It marks those beyond KNoiseLevels in a
 * mask and tests each of them with NeighbourSpan in both pictures to count the ones on flat
 * ground. LargestGroup then sizes the largest touching group in that mask. OnlyAntiAliasing judges
 * the resulting counts against the limits, and Describe puts them into one line.
 */
#include "PictureCompare.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace picturecheck {

namespace {

// The largest absolute difference of any one channel. For example, ARGB (255,10,20,30) against
// (255,12,20,27) gives 3.
int ChannelDelta(QRgb A, QRgb B) {
    return std::max({std::abs(qAlpha(A) - qAlpha(B)), std::abs(qRed(A) - qRed(B)),
                     std::abs(qGreen(A) - qGreen(B)), std::abs(qBlue(A) - qBlue(B))});
}

// The size of the largest 8-connected group of set cells of a Width-wide mask (cleared on the way).
int LargestGroup(std::vector<char>& Mask, int Width) {
    const int height = Width > 0 ? static_cast<int>(Mask.size()) / Width : 0;
    int largest = 0;
    std::vector<int> stack;
    // An explicit stack is used instead of recursion, so a picture-sized group cannot overflow the
    // call stack. An empty mask, or one with no set cells, gives 0.
    for (std::size_t start = 0; start < Mask.size(); ++start) {
        if (!Mask[start]) {
            continue;
        }
        int size = 0;
        // Each cell is cleared when it is pushed rather than when it is popped, so two neighbours
        // cannot push it twice and size counts it once. The centre cell, already cleared, is
        // skipped by the inner loops.
        Mask[start] = 0;
        stack.push_back(static_cast<int>(start));
        while (!stack.empty()) {
            const int at = stack.back();
            stack.pop_back();
            ++size;
            const int ax = at % Width;
            const int ay = at / Width;
            for (int y = std::max(ay - 1, 0); y <= std::min(ay + 1, height - 1); ++y) {
                for (int x = std::max(ax - 1, 0); x <= std::min(ax + 1, Width - 1); ++x) {
                    const int next = y * Width + x;
                    if (Mask[next]) {
                        Mask[next] = 0;
                        stack.push_back(next);
                    }
                }
            }
        }
        largest = std::max(largest, size);
    }
    return largest;
}

} // namespace

int NeighbourSpan(const QImage& Premultiplied, int X, int Y) {
    // Low starts at 255 and high at 0, so the first neighbour sets both. At a corner only three
    // neighbours take part.
    int low[4] = {255, 255, 255, 255};
    int high[4] = {0, 0, 0, 0};
    for (int y = std::max(Y - 1, 0); y <= std::min(Y + 1, Premultiplied.height() - 1); ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(Premultiplied.constScanLine(y));
        for (int x = std::max(X - 1, 0); x <= std::min(X + 1, Premultiplied.width() - 1); ++x) {
            // The centre is left out so that the pixel under test cannot make its own edge. For
            // example, neighbours with red from 10 to 40 span 30, which is more than 8, so the
            // pixel is on an edge.
            if (x == X && y == Y) {
                continue;
            }
            const int channels[4] = {qAlpha(line[x]), qRed(line[x]), qGreen(line[x]), qBlue(line[x])};
            for (int c = 0; c < 4; ++c) {
                low[c] = std::min(low[c], channels[c]);
                high[c] = std::max(high[c], channels[c]);
            }
        }
    }
    int span = 0;
    for (int c = 0; c < 4; ++c) {
        span = std::max(span, high[c] - low[c]);
    }
    return span;
}

TPictureDifference ComparePictures(const QImage& Committed, const QImage& Drawn) {
    TPictureDifference difference;
    // Pictures of different sizes return at once, with every count left at zero.
    if (Committed.size() != Drawn.size()) {
        difference.SameSize = false;
        return difference;
    }
    const QImage committed = Committed.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QImage drawn = Drawn.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const int width = committed.width();
    std::vector<char> beyond(static_cast<std::size_t>(width) * committed.height(), 0);
    for (int y = 0; y < committed.height(); ++y) {
        const QRgb* a = reinterpret_cast<const QRgb*>(committed.constScanLine(y));
        const QRgb* b = reinterpret_cast<const QRgb*>(drawn.constScanLine(y));
        for (int x = 0; x < width; ++x) {
            const int delta = ChannelDelta(a[x], b[x]);
            if (delta == 0) {
                continue;
            }
            ++difference.Differing;
            difference.LargestDelta = std::max(difference.LargestDelta, delta);
            if (delta <= KNoiseLevels) {
                continue;
            }
            ++difference.BeyondNoise;
            beyond[static_cast<std::size_t>(y) * width + x] = 1;
            // A pixel counts as off an edge when it is flat in either picture. Moved coverage is
            // therefore tolerated only where both pictures have an edge.
            if (NeighbourSpan(committed, x, y) <= KEdgeSpanLevels ||
                NeighbourSpan(drawn, x, y) <= KEdgeSpanLevels) {
                ++difference.OffEdge;
            }
        }
    }
    // The mask is walked only when at least one pixel is beyond the noise.
    if (difference.BeyondNoise > 0) {
        difference.LargestGroup = LargestGroup(beyond, width);
    }
    return difference;
}

// For example, 6 pixels beyond the noise, none off an edge and a largest group of 2 pass. A group
// of 3 touching pixels fails.
bool OnlyAntiAliasing(const TPictureDifference& Difference) {
    return Difference.SameSize && Difference.BeyondNoise <= KMaxEdgePixels && Difference.OffEdge == 0 &&
           Difference.LargestGroup <= KMaxGroupPixels;
}

QString Describe(const TPictureDifference& Difference) {
    if (!Difference.SameSize) {
        return QStringLiteral("another size");
    }
    return QStringLiteral("%1 pixel(s) differ, by up to %2 levels; %3 by more than %4 (at most %5 allowed), "
                          "%6 of them off an edge, the largest group %7 (at most %8)")
        .arg(Difference.Differing)
        .arg(Difference.LargestDelta)
        .arg(Difference.BeyondNoise)
        .arg(KNoiseLevels)
        .arg(KMaxEdgePixels)
        .arg(Difference.OffEdge)
        .arg(Difference.LargestGroup)
        .arg(KMaxGroupPixels);
}

} // namespace picturecheck
